// The one-pass render against the plain steps, and the numbers the formulas promise.
#include "picture/AdjustmentRender.h"
#include "PictureTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using picture::AdjustmentSettings;
using picture::RenderAdjustments;
using namespace picture_test;

int RenderOne(int value, const AdjustmentSettings& settings)
{
    const CxImage source = FlatPicture(1, 1, std::uint8_t(value));
    CxImage out;
    EXPECT_TRUE(RenderAdjustments(source, out, settings, 1));
    return out.GetRow(0)[0];
}

TEST(AdjustmentRenderTest, FollowsTheFormulas)
{
    auto with = [](auto change) {
        AdjustmentSettings s;
        change(s);
        return s;
    };
    const struct
    {
        const char* what;
        AdjustmentSettings settings;
        int in, out;
    } cases[] = {
        {"contrast -100 flattens to 128", with([](auto& s) { s.contrast = -100; }), 0, 128},
        {"contrast -100 at 255", with([](auto& s) { s.contrast = -100; }), 255, 128},
        {"contrast 100 doubles the distance", with([](auto& s) { s.contrast = 100; }), 100, 72},
        {"brightness adds", with([](auto& s) { s.brightness = 50; }), 200, 250},
        {"brightness clamps", with([](auto& s) { s.brightness = 50; }), 220, 255},
        {"gamma 2 maps 64 to 127", with([](auto& s) { s.gamma = 200; }), 64, 127},
        {"gamma 0 changes nothing", with([](auto& s) { s.gamma = 0; }), 64, 64},
        {"levels 50..200 at 125", with([](auto& s) { s.levelsLow = 50, s.levelsHigh = 200; }), 125,
            128},
        {"sharpen 1.0 on flat 200", with([](auto& s) { s.sharpen = 10; }), 200, 204},
        {"sharpen 1.0 on flat 100", with([](auto& s) { s.sharpen = 10; }), 100, 102},
        {"sharpen 1.0 on flat 255", with([](auto& s) { s.sharpen = 10; }), 255, 255},
        {"brightness then gamma", with([](auto& s) { s.brightness = -64, s.gamma = 200; }), 128,
            127},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RenderOne(c.in, c.settings), c.out) << c.what;
}

TEST(AdjustmentRenderTest, SharpenWeightsFollowTheGaussian)
{
    EXPECT_EQ(picture::SharpenWeights(1.0f),
        (std::array<int, 11> {0, 0, 4, 53, 241, 398, 241, 53, 4, 0, 0}));
    EXPECT_EQ(picture::SharpenWeights(0.5f),
        (std::array<int, 11> {0, 0, 0, 0, 107, 797, 107, 0, 0, 0, 0}));
    // Strength 0 would divide by zero; it is no sharpening at all.
    EXPECT_EQ(picture::SharpenWeights(0.0f), (std::array<int, 11> {}));
}

TEST(AdjustmentRenderTest, NeutralSharpenAndSaturationLeaveEverySample)
{
    const CxImage source = RandomColourPicture(37, 23);
    for (const auto& settings : {AdjustmentSettings {}, AdjustmentSettings {.sharpen = 0},
             AdjustmentSettings {.saturation = 0}, AdjustmentSettings {.sharpen = -3}}) {
        CxImage out;
        ASSERT_TRUE(RenderAdjustments(source, out, settings, 2));
        EXPECT_TRUE(SamePixels(out, source));
    }
}

// Every path of the one-pass render (single table, per-pixel saturation, sharpened bands of
// every kernel reach) against the plain steps, over widths that pad their rows, pictures
// smaller than the kernel, all three kinds of picture and several thread counts.
TEST(AdjustmentRenderTest, MatchesThePlainStepsOnEveryPath)
{
    const AdjustmentSettings settings[] = {
        {.brightness = 40},
        {.contrast = -30, .gamma = 150},
        {.brightness = -20, .contrast = 25, .gamma = 80, .levelsLow = 20, .levelsHigh = 200},
        {.saturation = 90},
        {.saturation = -120, .levelsLow = 10, .levelsHigh = 240},
        {.sharpen = 10},
        {.sharpen = 1}, // the kernel's centre only
        {.sharpen = 3},
        {.sharpen = 5},
        {.sharpen = 30},
        {.brightness = 15,
            .contrast = 10,
            .gamma = 120,
            .saturation = 60,
            .sharpen = 12,
            .levelsLow = 30,
            .levelsHigh = 220},
    };
    const struct
    {
        const char* kind;
        CxImage picture;
    } pictures[] = {
        {"colour 41x37", RandomColourPicture(41, 37)},
        {"colour 3x2", RandomColourPicture(3, 2)},
        {"colour 1x7", RandomColourPicture(1, 7)},
        {"grey 30x70", RandomGreyPicture(30, 70)},
        {"grey 2x2", RandomGreyPicture(2, 2)},
        {"palette 19x45", RandomPalettePicture(19, 45)},
    };
    for (const auto& p : pictures) {
        for (const auto& s : settings) {
            const CxImage expected = ReferenceRender(p.picture, s);
            for (int threads : {1, 3}) {
                SCOPED_TRACE(testing::Message()
                    << p.kind << ", threads " << threads << ", b " << s.brightness << " c "
                    << s.contrast << " g " << s.gamma << " s " << s.saturation << " sh "
                    << s.sharpen << " l " << s.levelsLow << ".." << s.levelsHigh);
                CxImage out;
                ASSERT_TRUE(RenderAdjustments(p.picture, out, s, threads));
                EXPECT_TRUE(SamePixels(out, expected));
            }
        }
    }
}

// Each build of the pixel kernels the processor runs, on pictures wide enough for their
// blocks of 64 pixels and with tails after them, and on enough rows that the pool hands
// out several bands per thread.
TEST(AdjustmentRenderTest, EveryKernelLevelMatchesThePlainSteps)
{
    const AdjustmentSettings settings[] = {
        {.saturation = 70, .levelsLow = 5, .levelsHigh = 250},
        {.saturation = -200},
        {.sharpen = 1},
        {.sharpen = 7},
        {.brightness = -10, .saturation = 45, .sharpen = 15},
        {.gamma = 90, .sharpen = 30, .levelsLow = 20, .levelsHigh = 230},
    };
    const struct
    {
        const char* kind;
        CxImage picture;
    } pictures[] = {
        {"colour 150x300", RandomColourPicture(150, 300)},
        {"colour 64x40", RandomColourPicture(64, 40)},
        {"grey 133x90", RandomGreyPicture(133, 90)},
        {"palette 70x33", RandomPalettePicture(70, 33)},
    };
    const imagekit::SimdLevel levels[]
        = {imagekit::SimdLevel::Portable, imagekit::SimdLevel::Avx2, imagekit::SimdLevel::Wide};
    for (const auto& p : pictures) {
        for (const auto& s : settings) {
            const CxImage expected = ReferenceRender(p.picture, s);
            for (imagekit::SimdLevel level : levels) {
                if (level > imagekit::BestSimdLevel())
                    continue;
                for (int threads : {1, 4}) {
                    SCOPED_TRACE(testing::Message()
                        << p.kind << ", level " << int(level) << ", threads " << threads << ", s "
                        << s.saturation << " sh " << s.sharpen);
                    CxImage out;
                    ASSERT_TRUE(picture::RenderAdjustments(p.picture, out, s, threads, level));
                    EXPECT_TRUE(SamePixels(out, expected));
                }
            }
        }
    }
}

// An optimiser may fuse the multiply and add of the sharpen step's last operation in one
// kernel build only; every build must round as the plain steps do. The flat cases sit where
// fusing rounds the other way (25) or where exact arithmetic would (145).
TEST(AdjustmentRenderTest, EveryKernelLevelSharpensFlatPicturesAlike)
{
    const struct
    {
        int value, sharpen, expected;
    } flat[] = {{25, 1, 2}, {145, 1, 134}, {200, 10, 204}};
    for (imagekit::SimdLevel level :
        {imagekit::SimdLevel::Portable, imagekit::SimdLevel::Avx2, imagekit::SimdLevel::Wide}) {
        if (level > imagekit::BestSimdLevel())
            continue;
        for (const auto& c : flat) {
            const CxImage source = FlatPicture(40, 3, std::uint8_t(c.value));
            CxImage out;
            ASSERT_TRUE(picture::RenderAdjustments(source, out, {.sharpen = c.sharpen}, 1, level));
            for (int x = 0; x < 3 * 40; ++x)
                ASSERT_EQ(out.GetRow(1)[x], c.expected)
                    << c.value << " at " << x << ", level " << int(level);
        }
    }
}

TEST(AdjustmentRenderTest, GreyStaysGreyAndPaletteBecomesColour)
{
    const AdjustmentSettings sharpen {.sharpen = 10};
    CxImage out;
    ASSERT_TRUE(RenderAdjustments(RandomGreyPicture(20, 20), out, sharpen, 1));
    EXPECT_EQ(out.GetBpp(), 8);
    EXPECT_TRUE(out.IsGrayScale());

    const CxImage palette = RandomPalettePicture(20, 20);
    ASSERT_TRUE(RenderAdjustments(palette, out, sharpen, 1));
    EXPECT_EQ(out.GetBpp(), 24);
    // Neutral settings keep the picture as it is, palette and all.
    ASSERT_TRUE(RenderAdjustments(palette, out, {}, 1));
    EXPECT_EQ(out.GetBpp(), 8);
    EXPECT_FALSE(out.IsGrayScale());
}

TEST(AdjustmentRenderTest, CarriesThePlanesAndReusesTheTarget)
{
    CxImage source = RandomColourPicture(16, 9);
    source.AlphaCreate();
    source.AlphaGetPointer()[5] = 17;
    source.SelectionAddRect({2, 6, 8, 1});
    CxImage target;
    ASSERT_TRUE(RenderAdjustments(source, target, {.brightness = 5}, 2));
    ASSERT_TRUE(target.AlphaIsValid());
    EXPECT_EQ(target.AlphaGetPointer()[5], 17);
    EXPECT_TRUE(target.SelectionIsValid());
    const std::uint8_t* buffer = target.GetBits();

    source.AlphaDelete();
    source.SelectionDelete();
    ASSERT_TRUE(RenderAdjustments(source, target, {.brightness = 6}, 2));
    EXPECT_FALSE(target.AlphaIsValid());
    EXPECT_FALSE(target.SelectionIsValid());
    EXPECT_EQ(target.GetBits(), buffer); // same size: no new buffer per render
}

} // namespace
