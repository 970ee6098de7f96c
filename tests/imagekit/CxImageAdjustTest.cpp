// Brightness/contrast, gamma, saturation, grey conversion and the channel split.
#include "TestPictures.h"
#include "platform/imagekit/SaturateRow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace {

using imagekit_test::MakeColourPicture;
using imagekit_test::MakePalettePicture;

// One grey level through a 1 x 1 picture.
int Through(int value, const std::function<void(CxImage&)>& op)
{
    // Filling all three bytes with one value makes the pixel grey, so the first byte read back
    // after op stands for the grey level the operation produced.
    CxImage image;
    image.Create(1, 1, 24);
    std::fill_n(image.GetRow(0), 3, std::uint8_t(value));
    op(image);
    return image.GetRow(0)[0];
}

TEST(CxImageLightTest, FollowsTheBrightnessContrastFormula)
{
    const struct
    {
        // Each row gives the Light arguments, an input grey level and the expected output. For
        // example, {0, 100, 100, 72} gives 128 + 2 × (100 − 128) + 0.5 = 72.5, truncated to 72.
        int brightness, contrast, in, out;
    } cases[] = {
        {50, 0, 0, 50},
        {50, 0, 200, 250},
        {50, 0, 220, 255},
        {-30, 0, 20, 0},
        {-30, 0, 100, 70},
        {0, -100, 0, 128},
        {0, -100, 255, 128},
        {0, 100, 100, 72},
        {0, 100, 160, 192},
        {0, 100, 250, 255},
        {0, 100, 10, 0},
        {0, -50, 0, 64},
        {0, 0, 77, 77},
        {10, 20, 100, 104},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Through(c.in, [&](CxImage& i) { i.Light(c.brightness, c.contrast); }), c.out)
            << c.brightness << "/" << c.contrast << " v=" << c.in;
    // The whole table against the formula, for the slider's range corners.
    for (int b : {-255, -7, 0, 33, 255}) {
        for (int c : {-80, -13, 0, 41, 80}) {
            for (int v = 0; v < 256; ++v) {
                // Adding 0.5 and truncating rounds halves up for positive sums. A negative sum
                // truncates toward zero, but the clamp takes it to 0 anyway. For example, b =
                // −255, c = −80, v = 0 gives −152.6, which becomes 0.
                const double exact = std::trunc(b + 128 + (c + 100) * 0.01 * (v - 128) + 0.5);
                ASSERT_EQ(Through(v, [&](CxImage& i) { i.Light(b, c); }),
                    int(std::clamp(exact, 0.0, 255.0)))
                    << b << "/" << c << " v=" << v;
            }
        }
    }
}

TEST(CxImageGammaTest, FollowsThePowerFormulaAndIgnoresNonPositiveValues)
{
    // The output is 255 × (v / 255)^(1 / g), truncated, so a gamma above 1 brightens: 255 × √(64 /
    // 255) ≈ 127.75 gives 127.
    EXPECT_EQ(Through(64, [](CxImage& i) { i.Gamma(2.0f); }), 127);
    EXPECT_EQ(Through(64, [](CxImage& i) { i.Gamma(1.0f); }), 64);
    EXPECT_EQ(Through(128, [](CxImage& i) { i.Gamma(0.5f); }), 64); // 255 * (128/255)^2
    for (int percent = 1; percent <= 200; ++percent) {
        // The reference below is computed from this same float, so it sees exactly the value Gamma
        // receives rather than the double percent × 0.01.
        const float x = float(percent * 0.01);
        // 0 and 255 map to 0^k and 1^k, so they stay fixed for every gamma.
        EXPECT_EQ(Through(0, [&](CxImage& i) { i.Gamma(x); }), 0) << percent;
        EXPECT_EQ(Through(255, [&](CxImage& i) { i.Gamma(x); }), 255) << percent;
        // Against 255 * (v / 255)^(1/x) truncated, in long double.
        for (int v : {1, 17, 64, 128, 200, 254})
            ASSERT_EQ(Through(v, [&](CxImage& i) { i.Gamma(x); }),
                int(truncl(255.0L * powl(v / 255.0L, 1.0L / x))))
                << percent << " v=" << v;
    }
    CxImage image = MakeColourPicture(4, 4);
    const CxImage before = image;
    // A gamma of zero or below is refused, and the check that follows shows the pixels are left
    // untouched.
    EXPECT_FALSE(image.Gamma(0.0f));
    EXPECT_FALSE(image.Gamma(-1.0f));
    EXPECT_TRUE(imagekit_test::SamePixels(image, before));
}

TEST(CxImageAdjustTest, PalettePicturesChangeTheirPaletteNotTheirIndices)
{
    CxImage image = MakePalettePicture(6, 6);
    const CxImage before = image;
    // With contrast 0 the formula is v + 40 + 0.5, truncated and clamped, so each palette red
    // becomes min(255, red + 40).
    ASSERT_TRUE(image.Light(40, 0));
    EXPECT_EQ(image.GetBpp(), 8);
    // The index bytes are compared with the copy taken before the change, so only the palette may
    // differ.
    EXPECT_EQ(std::memcmp(image.GetBits(), before.GetBits(), before.GetSize()), 0);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(image.GetPalette()[i].red, std::min(255, before.GetPalette()[i].red + 40));
    // Full desaturation turns every palette entry grey, allowing one level of rounding between
    // channels.
    ASSERT_TRUE(image.Saturate(-255));
    for (const auto& c : image.GetPalette())
        EXPECT_TRUE(std::abs(c.red - c.green) <= 1 && std::abs(c.green - c.blue) <= 1);
}

// Reference: the textbook RGB -> HSL -> RGB round trip in double precision.
void ReferenceSaturate(std::uint8_t* bgr, int s)
{
    // The bytes are in blue, green, red order, so red is the third byte.
    const double r = bgr[2] / 255.0, g = bgr[1] / 255.0, b = bgr[0] / 255.0;
    const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
    const double l = (hi + lo) / 2;
    // With equal channels there is no hue and the saturation is 0, so the pixel is left as it is.
    if (hi == lo)
        return;
    const double d = hi - lo;
    double sat = l <= 0.5 ? d / (hi + lo) : d / (2 - hi - lo);
    double h;
    // The hue comes from whichever channel is largest. Adding 6 when green is below blue keeps the
    // red sextant in [0, 6) before the division by 6.
    if (hi == r)
        h = (g - b) / d + (g < b ? 6 : 0);
    else if (hi == g)
        h = (b - r) / d + 2;
    else
        h = (r - g) / d + 4;
    h /= 6;
    // The shift s is added on a 0–255 scale and then clamped. For example, a saturation of 0.5
    // with s = 60 gives 127.5 + 60 = 187.5, which is 0.735 after dividing by 255.
    sat = std::clamp(sat * 255 + s, 0.0, 255.0) / 255;
    const double q = l < 0.5 ? l * (1 + sat) : l + sat - l * sat;
    const double p = 2 * l - q;
    auto hue = [&](double t) {
        // The shifted hue may fall outside [0, 1] by up to a third, so it is wrapped by one turn.
        t = t < 0 ? t + 1 : (t > 1 ? t - 1 : t);
        if (t < 1.0 / 6)
            return p + (q - p) * 6 * t;
        if (t < 0.5)
            return q;
        if (t < 2.0 / 3)
            return p + (q - p) * (2.0 / 3 - t) * 6;
        return p;
    };
    bgr[2] = std::uint8_t(std::lround(hue(h + 1.0 / 3) * 255));
    bgr[1] = std::uint8_t(std::lround(hue(h) * 255));
    bgr[0] = std::uint8_t(std::lround(hue(h - 1.0 / 3) * 255));
}

TEST(CxImageSaturateTest, MatchesTheTextbookHslRoundTrip)
{
    // A fixed seed makes the random pixels the same on every run.
    std::mt19937 random(7);
    CxImage image;
    image.Create(64, 64, 24);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64 * 3; ++x)
            image.GetRow(y)[x] = std::uint8_t(random());
    for (int s : {-255, -180, -40, 0, 1, 60, 180, 255}) {
        CxImage adjusted = image;
        // Model 1 is the HSL model. The next test shows that model 0 is refused.
        ASSERT_TRUE(adjusted.Saturate(s, 1));
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                std::uint8_t expected[3];
                std::memcpy(expected, image.GetRow(y) + 3 * x, 3);
                ReferenceSaturate(expected, s);
                const std::uint8_t* got = adjusted.GetRow(y) + 3 * x;
                // Each channel may differ from the double-precision reference by one level.
                for (int c = 0; c < 3; ++c)
                    ASSERT_LE(std::abs(got[c] - expected[c]), 1)
                        << "s=" << s << " at " << x << "," << y;
            }
        }
        // A shift of 0 must give exactly the input, not just a result within one level.
        if (s == 0) {
            EXPECT_TRUE(imagekit_test::SamePixels(adjusted, image));
        }
    }
}

TEST(CxImageSaturateTest, GreysStayGreyAndOnlyTheHslModelIsOffered)
{
    CxImage image;
    image.Create(3, 1, 24);
    std::fill_n(image.GetRow(0), 9, std::uint8_t(90));
    // Grey pixels have no hue, so even a large positive shift leaves them at 90.
    ASSERT_TRUE(image.Saturate(200));
    EXPECT_EQ(image.GetPixelColor(1, 0), (CxRgbQuad {90, 90, 90, 0}));
    // Any model other than HSL fails with an error text.
    EXPECT_FALSE(image.Saturate(10, 0));
    EXPECT_FALSE(image.GetLastError().empty());
}

TEST(CxImageGreyTest, GrayScaleAndSplitRgbGiveGreyPalettePictures)
{
    CxImage image;
    image.Create(3, 1, 24);
    std::uint8_t* row = image.GetRow(0);
    const std::uint8_t pixels[9] = {0, 0, 255, 0, 255, 0, 255, 0, 0}; // red, green, blue
    std::memcpy(row, pixels, 9);
    // The alpha plane is created here so that the check after GrayScale shows it survives the
    // conversion.
    image.AlphaCreate();

    CxImage red, green, blue;
    // Each plane is an 8-bit grey picture holding one channel, so the pure red pixel gives 255 in
    // the red plane and 0 in the others.
    ASSERT_TRUE(image.SplitRGB(&red, &green, &blue));
    for (CxImage* plane : {&red, &green, &blue}) {
        EXPECT_EQ(plane->GetBpp(), 8);
        EXPECT_TRUE(plane->IsGrayScale());
    }
    EXPECT_EQ(red.GetRow(0)[0], 255);
    EXPECT_EQ(red.GetRow(0)[1], 0);
    EXPECT_EQ(green.GetRow(0)[1], 255);
    EXPECT_EQ(blue.GetRow(0)[2], 255);
    // Null pointers are accepted for the planes that are not wanted.
    ASSERT_TRUE(image.SplitRGB(nullptr, &green, nullptr));

    ASSERT_TRUE(image.GrayScale());
    EXPECT_TRUE(image.IsGrayScale());
    EXPECT_TRUE(image.AlphaIsValid());
    EXPECT_EQ(image.GetRow(0)[0], 76); // 0.299 * 255
    // This value is rounded rather than truncated: 0.587 × 255 = 149.685 gives 150.
    EXPECT_EQ(image.GetRow(0)[1], 150); // 0.587 * 255
    EXPECT_EQ(image.GetRow(0)[2], 29); // 0.114 * 255

    // A palette picture is made grey through its palette, and the check compares one pixel against
    // the rounded luma of its original colour.
    CxImage palette = MakePalettePicture(4, 4);
    ASSERT_TRUE(palette.GrayScale());
    const CxRgbQuad c = MakePalettePicture(4, 4).GetPixelColor(1, 1);
    EXPECT_EQ(palette.GetPixelColor(1, 1).red,
        std::lround(0.299 * c.red + 0.587 * c.green + 0.114 * c.blue));
}

} // namespace

namespace {

// Every build of the row kernel against the one-pixel code, over lengths that end inside
// and after a block of 64 pixels, with the extreme colours mixed into random ones.
TEST(SaturateRowTest, EveryLevelGivesTheBytesOfTheOnePixelCode)
{
    std::mt19937 random(11);
    // The buffer holds 300 pixels plus one guard byte.
    std::vector<std::uint8_t> pixels(3 * 300 + 1);
    for (auto& v : pixels)
        v = std::uint8_t(random());
    const std::uint8_t extremes[][3] = {{0, 0, 0}, {255, 255, 255}, {0, 0, 255}, {255, 0, 255},
        {1, 0, 0}, {128, 127, 128}, {254, 255, 255}, {200, 200, 201}};
    // The extreme colours go at pixels 60, 67, …, 109, so some lie before the 64-pixel block
    // boundary and some after it.
    for (std::size_t i = 0; i < std::size(extremes); ++i)
        std::memcpy(pixels.data() + 3 * (60 + 7 * i), extremes[i], 3);

    const imagekit::SimdLevel levels[]
        = {imagekit::SimdLevel::Portable, imagekit::SimdLevel::Avx2, imagekit::SimdLevel::Wide};
    for (int count : {0, 1, 15, 63, 64, 65, 128, 191, 300}) {
        for (float s : {-255.0f, -90.0f, -1.0f, 1.0f, 37.0f, 180.0f, 255.0f}) {
            std::vector<std::uint8_t> expected(pixels.begin(), pixels.begin() + 3 * count);
            for (int x = 0; x < count; ++x)
                imagekit::SaturatePixel(expected.data() + 3 * x, s);
            for (imagekit::SimdLevel level : levels) {
                // Levels above what this CPU offers are skipped. This relies on the levels being
                // ordered Portable, Avx2, Wide.
                if (level > imagekit::BestSimdLevel())
                    continue;
                // One byte past the run shows a kernel that writes beyond it.
                std::vector<std::uint8_t> row(pixels.begin(), pixels.begin() + 3 * count + 1);
                imagekit::SaturateRow(row.data(), count, s, level);
                ASSERT_TRUE(std::equal(expected.begin(), expected.end(), row.begin()))
                    << "count " << count << " s " << s << " level " << int(level);
                // The guard byte is compared with the source byte at the same offset. When count
                // is 0, the guard byte is the only byte in the row.
                EXPECT_EQ(row.back(), pixels[std::size_t(3 * count)]);
            }
        }
    }
}

} // namespace
