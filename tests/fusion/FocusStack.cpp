// Focus stacks, the naive choice and the program's fusion, for tests and benchmarks.
#include "FocusStack.h"

#include "platform/fusion/FocusSelect.h"
#include "platform/fusion/Fuselib.h"

#include <opencv2/imgproc.hpp>

namespace fusion_test {

// Integer division makes strip k run from k*w/count up to (k+1)*w/count, so the strips cover the
// width without gaps; for a width of 100 and 3 strips the widths are 33, 33 and 34.
cv::Rect SharpStrip(cv::Size size, int k, int count)
{
    const int left = size.width * k / count;
    return cv::Rect(left, 0, size.width * (k + 1) / count - left, size.height);
}

std::vector<cv::Mat> MakeFocusStack(const cv::Mat& sharp, const std::vector<double>& blurs)
{
    std::vector<cv::Mat> stack;
    for (std::size_t k = 0; k < blurs.size(); ++k) {
        cv::Mat picture;
        // An empty cv::Size lets the kernel size follow from the sigma.
        cv::GaussianBlur(sharp, picture, cv::Size(), blurs[k]);
        const cv::Rect strip = SharpStrip(sharp.size(), int(k), int(blurs.size()));
        // The sharp strip is pasted over the blurred copy, so picture k is exact inside its own
        // strip.
        sharp(strip).copyTo(picture(strip));
        stack.push_back(picture);
    }
    return stack;
}

cv::Mat NaiveSharpestChoice(const std::vector<cv::Mat>& stack, Workspace& work)
{
    stack.front().copyTo(work.fused);
    for (std::size_t i = 0; i < stack.size(); ++i) {
        cv::cvtColor(stack[i], work.grey, cv::COLOR_BGR2GRAY);
        cv::Laplacian(work.grey, work.laplacian, CV_16S, 1);
        cv::absdiff(work.laplacian, cv::Scalar::all(0), work.magnitude);
        // The first picture starts as both the fused picture and the best magnitude, so later
        // pictures have something to beat.
        if (i == 0) {
            work.magnitude.copyTo(work.best);
            continue;
        }
        // CMP_GE, not CMP_GT, gives ties to the later picture.
        cv::compare(work.magnitude, work.best, work.take, cv::CMP_GE);
        stack[i].copyTo(work.fused, work.take);
        // best is raised only after the copy, so each picture is compared against the largest
        // magnitude of the pictures before it.
        cv::max(work.best, work.magnitude, work.best);
    }
    // The returned Mat shares its pixels with work.fused, so the next call with the same workspace
    // overwrites it.
    return work.fused;
}

cv::Mat FuseStack(const std::vector<cv::Mat>& stack, bool finish, Workspace& work)
{
    stack.front().copyTo(work.fused);
    // work.focus holds the focus map of the fused picture so far; KeepSharper updates it in place
    // together with work.fused.
    ExtendDeepOfField(work.fused, work.focus);
    for (std::size_t i = 1; i < stack.size(); ++i) {
        ExtendDeepOfField(stack[i], work.offered);
        fusion::KeepSharper(work.fused, work.focus, stack[i], work.offered);
    }
    if (finish) {
        cv::GaussianBlur(work.fused, work.blurred, cv::Size(3, 3), 0);
        // usm writes into its second argument, so the fused picture is sharpened against its own
        // blurred copy.
        usm(work.blurred, work.fused);
    }
    return work.fused;
}

} // namespace fusion_test
