// Synthetic focus stacks and the naive per-pixel choice they are fused against, for the
// fusion tests and benchmark.
#pragma once

#include <opencv2/core.hpp>

#include <vector>

namespace fusion_test {

// `sharp` seen at `blurs.size()` focus settings: picture k is sharp in the k-th of as
// many vertical strips and blurred elsewhere by a Gaussian of blurs[k] pixels.
std::vector<cv::Mat> MakeFocusStack(const cv::Mat& sharp, const std::vector<double>& blurs);

// The strip of the picture that picture k is sharp in.
cv::Rect SharpStrip(cv::Size size, int k, int count);

// Pictures and maps a fusion keeps between calls, so a benchmark measures the work and
// not the first touch of fresh memory.
struct Workspace
{
    cv::Mat fused, focus, offered, blurred;
    cv::Mat grey, laplacian, magnitude, best, take;
};

// The per-pixel sharpest choice written with OpenCV calls: at each pixel the picture
// whose grey-level Laplacian is largest in magnitude (ties to the later picture).
cv::Mat NaiveSharpestChoice(const std::vector<cv::Mat>& stack, Workspace& work);

// The fusion as the program runs it: the focus map of each picture in turn, the
// per-pixel choice against the fused picture so far, then (with `finish`) a 3 x 3
// Gaussian blur and the unsharp mask.
cv::Mat FuseStack(const std::vector<cv::Mat>& stack, bool finish, Workspace& work);

inline cv::Mat NaiveSharpestChoice(const std::vector<cv::Mat>& stack)
{
    Workspace work;
    return NaiveSharpestChoice(stack, work);
}
inline cv::Mat FuseStack(const std::vector<cv::Mat>& stack, bool finish)
{
    Workspace work;
    return FuseStack(stack, finish, work);
}

} // namespace fusion_test
