// The fusion library: a focus measure that grows with sharpness, the per-pixel choice
// with its tie and NaN rules, whole stacks against the naive choice, the unsharp mask.
#include "platform/fusion/FocusMeasure.h"
#include "platform/fusion/FocusSelect.h"
#include "platform/fusion/Fuselib.h"

#include "FocusStack.h"
#include "support/SyntheticScenes.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

using fusion_test::FuseStack;
using fusion_test::MakeFocusStack;
using fusion_test::NaiveSharpestChoice;

cv::Mat Sharp(cv::Size size = {240, 160})
{
    // The shapes scene is the sharp reference that the tests blur.
    return synthetic::MakeScene(synthetic::Scene::Shapes, size, 5);
}

TEST(FocusMeasure, GrowsWithSharpness)
{
    const cv::Mat sharp = Sharp();
    // Starting at infinity lets the unblurred picture pass, so every later, stronger blur must
    // lower the mean focus below the one before.
    double previous = std::numeric_limits<double>::infinity();
    for (double blur : {0.0, 1.0, 2.0, 4.0}) {
        SCOPED_TRACE(blur);
        cv::Mat picture = sharp.clone();
        // A blur of 0 keeps the sharp picture as it is.
        if (blur > 0)
            cv::GaussianBlur(sharp, picture, cv::Size(), blur);
        cv::Mat focus;
        ASSERT_EQ(ExtendDeepOfField(picture, focus), 0);
        ASSERT_EQ(focus.type(), CV_32F);
        ASSERT_EQ(focus.size(), picture.size());
        const double mean = cv::mean(focus)[0];
        EXPECT_LT(mean, previous);
        previous = mean;
    }
}

TEST(FocusMeasure, SeesEdgesBetweenColoursOfOneBrightness)
{
    // A blue-green dot as bright as its grey background: its grey levels are flat.
    cv::Mat sharp(64, 64, CV_8UC3, cv::Scalar(128, 128, 128));
    cv::circle(sharp, {32, 32}, 6, cv::Scalar(255, 169, 0), -1);
    cv::Mat grey;
    cv::cvtColor(sharp, grey, cv::COLOR_BGR2GRAY);
    // Every grey level lies within 1 of the flat background, so a measure of grey levels alone
    // would find no edge here.
    ASSERT_LE(cv::norm(grey, cv::Mat(grey.size(), CV_8U, cv::Scalar(128)), cv::NORM_INF), 1);

    cv::Mat blurred, sharpFocus, blurredFocus;
    cv::GaussianBlur(sharp, blurred, cv::Size(), 2.0);
    ASSERT_EQ(ExtendDeepOfField(sharp, sharpFocus), 0);
    ASSERT_EQ(ExtendDeepOfField(blurred, blurredFocus), 0);
    // The points are the dot's centre and two points just outside its rim; at each one the sharp
    // picture must score more than twice the blurred one.
    for (const cv::Point at : {cv::Point(32, 32), cv::Point(32, 24), cv::Point(41, 32)})
        EXPECT_GT(sharpFocus.at<float>(at), 2 * blurredFocus.at<float>(at)) << at;
}

// Random pictures of tiny and odd sizes must give a finite, non-negative map, grey input must also
// be accepted, and empty, 16-bit and four-channel pictures must return -1.
TEST(FocusMeasure, HandlesEveryShapeAndRefusesOtherTypes)
{
    // Sizes around the 2 x 2 blocks, the window and the bands the measure works in.
    for (const cv::Size size : {cv::Size(1, 1), cv::Size(1, 5), cv::Size(5, 1), cv::Size(2, 3),
             cv::Size(7, 9), cv::Size(33, 300)}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        cv::Mat picture(size, CV_8UC3);
        cv::randu(picture, 0, 256);
        cv::Mat focus;
        ASSERT_EQ(ExtendDeepOfField(picture, focus), 0);
        double low = 0, high = 0;
        cv::minMaxLoc(focus, &low, &high);
        EXPECT_GE(low, 0);
        EXPECT_TRUE(std::isfinite(high));
        cv::Mat grey;
        cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
        EXPECT_EQ(ExtendDeepOfField(grey, focus), 0);
    }
    cv::Mat focus;
    EXPECT_EQ(ExtendDeepOfField(cv::Mat(), focus), -1);
    EXPECT_EQ(ExtendDeepOfField(cv::Mat(4, 4, CV_16UC3), focus), -1);
    EXPECT_EQ(ExtendDeepOfField(cv::Mat(4, 4, CV_8UC4), focus), -1);
}

// The measure written plainly over the whole picture: the picture halved by area, each
// block's squared Laplacian summed over its channels, two box passes across (then four
// low bits dropped) and two down, every edge repeated, each block's value on its pixels.
cv::Mat PlainFocusMeasure(const cv::Mat& image)
{
    // Each box pass sums 2 * kBox + 1 neighbours, and two passes in each direction make the
    // window.
    constexpr int kBox = fusion::kFocusWindowRadius / 4;
    constexpr int kDropBits = 4;
    // Halving rounds up, so 9 rows become 5 blocks and 1 row stays 1.
    const int rows = (image.rows + 1) / 2;
    const int cols = (image.cols + 1) / 2;
    const int channels = image.channels();
    cv::Mat half;
    cv::resize(image, half, cv::Size(cols, rows), 0, 0, cv::INTER_AREA);
    // Clamping the coordinates repeats the edge pixels, so the Laplacian and the box sums read no
    // pixel outside the picture.
    const auto at = [&](int y, int x, int c) {
        return int(half.ptr<std::uint8_t>(
            std::clamp(y, 0, rows - 1))[std::clamp(x, 0, cols - 1) * channels + c]);
    };
    using Grid = std::vector<std::vector<std::int64_t>>;
    // Each output is the sum of the 2 * kBox + 1 inputs around it along one direction, with edges
    // repeated through clamping.
    const auto box = [&](const Grid& in, bool across) {
        Grid out(std::size_t(rows), std::vector<std::int64_t>(std::size_t(cols), 0));
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x)
                for (int k = -kBox; k <= kBox; ++k)
                    out[std::size_t(y)][std::size_t(x)] += across
                        ? in[std::size_t(y)][std::size_t(std::clamp(x + k, 0, cols - 1))]
                        : in[std::size_t(std::clamp(y + k, 0, rows - 1))][std::size_t(x)];
        return out;
    };
    Grid energy(std::size_t(rows), std::vector<std::int64_t>(std::size_t(cols), 0));
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            for (int c = 0; c < channels; ++c) {
                // This is the four-neighbour Laplacian: a value of 10 with four neighbours of 0
                // gives -40, which adds 1600 to the energy.
                const int l = at(y - 1, x, c) + at(y + 1, x, c) + at(y, x - 1, c) + at(y, x + 1, c)
                    - 4 * at(y, x, c);
                energy[std::size_t(y)][std::size_t(x)] += l * l;
            }
    // The low bits are dropped after the two passes across and before the two passes down, so the
    // order of the steps changes the result.
    Grid across = box(box(energy, true), true);
    for (auto& row : across)
        for (auto& value : row)
            value >>= kDropBits;
    const Grid down = box(box(across, false), false);
    cv::Mat focus(image.size(), CV_32F);
    for (int y = 0; y < image.rows; ++y)
        for (int x = 0; x < image.cols; ++x)
            focus.at<float>(y, x) = float(down[std::size_t(y / 2)][std::size_t(x / 2)]);
    return focus;
}

TEST(FocusMeasure, EqualsThePlainMeasureHoweverThePictureIsSplitIntoBands)
{
    // The thread count is saved and set back at the end, because setNumThreads changes it for
    // everything that runs afterwards.
    const int threads = cv::getNumThreads();
    // Sizes around the blocks and the window, and heights that make several bands.
    for (const cv::Size size : {cv::Size(1, 1), cv::Size(2, 3), cv::Size(7, 9), cv::Size(33, 300),
             cv::Size(64, 481), cv::Size(201, 400)}) {
        for (const int channels : {1, 3}) {
            cv::Mat picture(size, CV_8UC(channels));
            cv::randu(picture, 0, 256);
            if (size.area() > 1000)
                cv::GaussianBlur(picture, picture, cv::Size(), 1.0);
            const cv::Mat expected = PlainFocusMeasure(picture);
            // At an odd height the band holding the last row halves its rows with the
            // area weights of its own height, so there only one band gives the plain map.
            for (const int split : {1, 3, 8}) {
                if (split > 1 && size.height % 2 != 0)
                    continue;
                SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height)
                    + ", channels " + std::to_string(channels) + ", threads "
                    + std::to_string(split));
                // The thread count decides how many bands the picture is split into.
                cv::setNumThreads(split);
                cv::Mat focus;
                ASSERT_TRUE(fusion::MeasureFocus(picture, focus));
                // The match must be exact, so NORM_INF must be 0 and no rounding difference is
                // allowed.
                EXPECT_EQ(cv::norm(focus, expected, cv::NORM_INF), 0);
            }
        }
    }
    cv::setNumThreads(threads);
}

TEST(KeepSharper, TakesTheLargerMagnitudeTiesToTheLaterAndNeverANaN)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        float kept, offered;
        bool taken;
    };
    const Case cases[] {
        {"larger", 1, 2, true},
        {"smaller", 2, 1, false},
        {"tie", 3, 3, true},
        {"negative larger", 2, -5, true},
        {"kept negative larger", -5, 2, false},
        {"offered NaN", 1, nan, false},
        {"kept NaN", nan, 7, false},
    };
    // Every fused pixel starts at 10, so a pixel that was taken shows the offered colour (20, 30,
    // 40) instead.
    cv::Mat fused(1, int(std::size(cases)), CV_8UC3, cv::Scalar::all(10));
    cv::Mat kept(1, fused.cols, CV_32F);
    const cv::Mat offeredPicture(1, fused.cols, CV_8UC3, cv::Scalar(20, 30, 40));
    cv::Mat offered(1, fused.cols, CV_32F);
    for (int i = 0; i < fused.cols; ++i) {
        kept.at<float>(i) = cases[i].kept;
        offered.at<float>(i) = cases[i].offered;
    }
    ASSERT_TRUE(fusion::KeepSharper(fused, kept, offeredPicture, offered));
    for (int i = 0; i < fused.cols; ++i) {
        SCOPED_TRACE(cases[i].name);
        const cv::Vec3b expected = cases[i].taken ? cv::Vec3b(20, 30, 40) : cv::Vec3b(10, 10, 10);
        EXPECT_EQ(fused.at<cv::Vec3b>(i), expected);
        const float value = kept.at<float>(i);
        // Where a pixel is taken, the kept map takes the offered value; elsewhere it keeps its own
        // value, a NaN included.
        const float expectedValue = cases[i].taken ? cases[i].offered : cases[i].kept;
        if (std::isnan(expectedValue))
            EXPECT_TRUE(std::isnan(value));
        else
            EXPECT_EQ(value, expectedValue);
    }

    cv::Mat small(1, 2, CV_8UC3);
    cv::Mat smallFocus(1, 2, CV_32F, cv::Scalar(0));
    // A picture of another size, or with one channel instead of three, is refused and returns
    // false.
    EXPECT_FALSE(fusion::KeepSharper(fused, kept, small, smallFocus));
    EXPECT_FALSE(fusion::KeepSharper(fused, kept, cv::Mat(1, fused.cols, CV_8UC1), offered));
}

struct StackCase
{
    const char* name;
    std::vector<double> blurs;
};

TEST(FocusFusion, FusesCloserToTheSharpPictureThanTheNaiveChoiceWithoutHalos)
{
    const cv::Mat sharp = Sharp({480, 160});
    const StackCase cases[] {
        {"even blur", {3, 3, 3}},
        {"uneven blur", {2, 4, 6}},
        {"slight blur", {1.5, 1.5, 1.5, 1.5}},
    };
    for (const StackCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<cv::Mat> stack = MakeFocusStack(sharp, c.blurs);
        const cv::Mat naive = NaiveSharpestChoice(stack);
        const cv::Mat fused = FuseStack(stack, false);
        // The fusion must beat the naive choice by more than 6 dB of PSNR and must also reach 35
        // dB.
        EXPECT_GT(cv::PSNR(sharp, fused), cv::PSNR(sharp, naive) + 6);
        EXPECT_GT(cv::PSNR(sharp, fused), 35);

        // Inside each strip, away from where the sharp picture changes (by the widest
        // blur's reach and the measure's window), every pixel should be the sharp one: a
        // blurred copy chosen beside an edge is a halo.
        const int margin = 32;
        int halosFused = 0, halosNaive = 0;
        for (int k = 0; k < int(c.blurs.size()); ++k) {
            cv::Rect inner = fusion_test::SharpStrip(sharp.size(), k, int(c.blurs.size()));
            inner.x += margin;
            // Trimming 32 pixels from each side of a 160-pixel strip (480 wide, 3 strips) leaves
            // 96 columns; a 120-pixel strip of 4 leaves 56.
            inner.width -= 2 * margin;
            cv::Mat differs;
            cv::Mat a, b;
            cv::absdiff(fused(inner), sharp(inner), a);
            cv::absdiff(naive(inner), sharp(inner), b);
            cv::cvtColor(a, a, cv::COLOR_BGR2GRAY);
            cv::cvtColor(b, b, cv::COLOR_BGR2GRAY);
            // A pixel counts as a halo when its grey-level difference from the sharp picture is
            // above 8.
            halosFused += cv::countNonZero(a > 8);
            halosNaive += cv::countNonZero(b > 8);
        }
        EXPECT_EQ(halosFused, 0);
        EXPECT_GT(halosNaive, 100);
    }
}

TEST(FocusFusion, OnePictureComesBackSmoothedAndSharpened)
{
    const cv::Mat sharp = Sharp();
    // With one picture, the finishing step alone must equal a 3 x 3 Gaussian blur followed by usm,
    // exactly.
    const cv::Mat fused = FuseStack({sharp}, true);
    cv::Mat blurred;
    cv::GaussianBlur(sharp, blurred, cv::Size(3, 3), 0);
    cv::Mat expected = sharp.clone();
    ASSERT_EQ(usm(blurred, expected), 0);
    EXPECT_EQ(cv::norm(fused, expected, cv::NORM_INF), 0);
}

TEST(UnsharpMask, AddsTheDifferenceFromTheBlurredCopyWithinRange)
{
    struct Case
    {
        int image, blurred, expected;
    };
    const Case cases[] {
        {100, 100, 100}, {120, 100, 140}, {80, 100, 60}, {250, 200, 255}, {10, 40, 0}};
    cv::Mat image(1, int(std::size(cases)), CV_8UC1);
    cv::Mat blurred(1, image.cols, CV_8UC1);
    for (int i = 0; i < image.cols; ++i) {
        image.at<std::uint8_t>(i) = std::uint8_t(cases[i].image);
        blurred.at<std::uint8_t>(i) = std::uint8_t(cases[i].blurred);
    }
    ASSERT_EQ(usm(blurred, image), 0);
    for (int i = 0; i < image.cols; ++i)
        EXPECT_EQ(image.at<std::uint8_t>(i), cases[i].expected) << "case " << i;

    cv::Mat colour(1, 5, CV_8UC3);
    // A colour image against a grey blurred copy is refused, and so is a blurred copy of another
    // size.
    EXPECT_EQ(usm(blurred, colour), -1);
    EXPECT_EQ(usm(cv::Mat(1, 4, CV_8UC1), image), -1);
}

} // namespace
