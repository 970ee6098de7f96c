// The five image utilities through the loaded library: magic, bounds, rounding and
// the host buffers they write.
#include "Ostrelin.h"

#include "HostImage.h"
#include "LoadedLibrary.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace ostrelin {
namespace {

using test::HostImage;

class ImageUtilityExports : public ::testing::Test
{
protected:
    // Each test in this fixture uses library_; asserting in SetUp stops the test before its body
    // when the library did not open, and dlerror() gives the loader's reason.
    void SetUp() override { ASSERT_TRUE(library_.IsOpen()) << dlerror(); }
    test::LoadedLibrary library_;
};

TEST_F(ImageUtilityExports, ResizeFillsTheHostDestination)
{
    // Each utility is called as a plain function pointer. Results of 0 mean success, -2 a refused
    // argument and -4 a header whose magic or state is wrong.
    auto* resize = HD_FUNCTION(library_, HdResizeImage);
    // 1280 x 720 to 3264 x 1836 used to read one pixel past the source; the buffers
    // here end exactly at their pixel areas, so such a read would be caught.
    HostImage source(1280, 720, 3, 8, 512);
    // Only the pixel area is filled: the buffer size minus the 512-byte head. A row is 3840 bytes,
    // and 3840 % 251 is 75, so each row's pattern starts 75 values later than the one above.
    for (std::size_t i = 0; i < source.buffer.size() - 512; ++i)
        source.pixels()[i] = static_cast<uint8_t>(i % 251);
    source.header()->pixels = nullptr; // the utility finds the pixels by the head length
    // These two fields are set to values other than the defaults so the checks below show they are
    // copied into the destination header.
    source.header()->resolutionIndex = 3;
    source.header()->decodedFlag = 1;
    HostImage destination(3264, 1836, 3, 8, 512);
    // The destination head is zeroed, so the magic, sizes and flags read afterwards can only have
    // been written by the call.
    std::memset(destination.buffer.data(), 0, 512);

    ASSERT_EQ(0, resize(source.header(), destination.header(), 3264, 1836));
    const HdImageHeader* d = destination.header();
    EXPECT_EQ(0, std::memcmp(d->magic, "VlEZ", 4));
    EXPECT_EQ(3264, d->width);
    EXPECT_EQ(1836, d->height);
    // Destination rows are packed with no padding: 3264 pixels x 3 bytes gives 9792.
    EXPECT_EQ(3264 * 3, d->stride);
    EXPECT_EQ(512, d->headLength);
    EXPECT_EQ(3, d->resolutionIndex);
    EXPECT_EQ(1, d->decodedFlag);
    EXPECT_EQ(destination.buffer.data() + 512, d->pixels);
    // The source's null pixel pointer is written back as its buffer plus the 512-byte head.
    EXPECT_EQ(source.buffer.data() + 512, source.header()->pixels);
    // The first pixel is at the same corner in both images, so its samples 0 and 2 pass through
    // the resize unchanged.
    EXPECT_EQ(source.pixels()[0], d->pixels[0]);
    EXPECT_EQ(source.pixels()[2], d->pixels[2]);
}

TEST_F(ImageUtilityExports, ResizeRefusesWhatAHeaderCannotDescribe)
{
    auto* resize = HD_FUNCTION(library_, HdResizeImage);
    // This is 16-bit colour with a 64-byte head, so each pixel takes 6 bytes of a row.
    HostImage source(4, 4, 3, 16, 64);
    HostImage destination(4, 4, 3, 16, 64);
    EXPECT_EQ(-2, resize(source.header(), destination.header(), 10923, 1))
        << "a 16-bit colour row of 65538 bytes does not fit the stride field";
    // A negative size, a null header on either side, and a 12-bit depth all give the same -2 as
    // the oversized row.
    EXPECT_EQ(-2, resize(source.header(), destination.header(), -1, 4));
    EXPECT_EQ(-2, resize(nullptr, destination.header(), 4, 4));
    EXPECT_EQ(-2, resize(source.header(), nullptr, 4, 4));
    source.header()->bitsPerSample = 12;
    EXPECT_EQ(-2, resize(source.header(), destination.header(), 4, 4));
}

TEST_F(ImageUtilityExports, CalcAverageAndShiftCheckTheMagic)
{
    auto* average = HD_FUNCTION(library_, HdCalcAverage);
    auto* shift = HD_FUNCTION(library_, HdShiftOperation);
    // This is a grey 8-bit image of two pixels, valued 0 and 100.
    HostImage image(2, 1, 1, 8);
    image.pixels()[0] = 0;
    image.pixels()[1] = 100;

    // The mean of 0 and 100 is 50. For this one-channel image it is stored in channelMeans[1].
    ASSERT_EQ(0, average(image.header()));
    EXPECT_EQ(50, image.header()->channelMeans[1]);
    EXPECT_EQ(1, image.pixels()[0]) << "zero samples become 1";

    // Shifting by 2 turns 100 into 400, which is clamped to 255. The shift of -3 below takes 255
    // down to 255 >> 3 = 31.
    EXPECT_EQ(0, shift(image.header(), 2));
    EXPECT_EQ(255, image.pixels()[1]);
    EXPECT_EQ(0, shift(image.header(), -3));
    EXPECT_EQ(31, image.pixels()[1]);
    // A shift of 9 is refused with -2.
    EXPECT_EQ(-2, shift(image.header(), 9));

    // Spoiling one magic byte gives -4, which stays distinct from the -2 for a null header.
    image.header()->magic[3] = 'z';
    EXPECT_EQ(-4, average(image.header()));
    EXPECT_EQ(-4, shift(image.header(), 1));
    EXPECT_EQ(-2, average(nullptr));
    EXPECT_EQ(-2, shift(nullptr, 1));
}

TEST_F(ImageUtilityExports, PointIntensity)
{
    auto* point = HD_FUNCTION(library_, HdGetPointIntensity);
    HostImage colour(3, 2, 3, 8);
    // Samples 3, 4 and 5 of row 1 are the three samples of pixel x = 1, stored in channel order 0,
    // 1, 2.
    colour.row(1)[3] = 10;
    colour.row(1)[4] = 20;
    colour.row(1)[5] = 30;
    // The weights 1, 6 and 3 out of 10 apply to samples 0, 1 and 2 of the pixel.
    EXPECT_EQ(22, point(1, 1, colour.header())) << "(10 + 6 x 20 + 3 x 30) / 10";

    // In 16-bit colour, samples 6, 7 and 8 belong to pixel x = 2: (1000 + 6 x 2000 + 3 x 3000) /
    // 10 = 2200.
    HostImage wide(3, 1, 3, 16);
    wide.set16(6, 1000);
    wide.set16(7, 2000);
    wide.set16(8, 3000);
    EXPECT_EQ(2200, point(2, 0, wide.header()));

    // With one channel the stored sample comes back unweighted, even above 32767.
    HostImage grey(4, 1, 1, 16);
    grey.set16(3, 54321);
    EXPECT_EQ(54321, point(3, 0, grey.header()));

    struct Case
    {
        int x, y, result;
    } outside[] = {{-1, 0, -2}, {0, -1, -2}, {3, 0, -2}, {0, 2, -2}, {2, 1, -4}};
    colour.header()->magic[0] = 'x';
    for (const Case& c : outside)
        EXPECT_EQ(c.result, point(c.x, c.y, colour.header()))
            << c.x << "," << c.y << ": the position is checked before the magic";
    colour.header()->magic[0] = 'V';
    // Once the magic is restored, a depth of 12 alone is refused.
    colour.header()->bitsPerSample = 12;
    EXPECT_EQ(-2, point(0, 0, colour.header()));
    EXPECT_EQ(-2, point(0, 0, nullptr));
}

// A raw 16 x 8 mosaic whose value tells its position: x + 16 y.
HostImage PositionMosaic()
{
    // The values run 0 ... 127 and equal x + 16y, so a mean over any rectangle equals the position
    // of its mean point.
    HostImage image(16, 8, 1, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            image.row(y)[x] = static_cast<uint8_t>(x + 16 * y);
    return image;
}

TEST_F(ImageUtilityExports, ImageIntensityRoundsTheRectangleToWholeCells)
{
    auto* intensity = HD_FUNCTION(library_, HdGetImageIntensity);
    HostImage image = PositionMosaic();
    // This copy of the whole buffer, head included, is compared after the call.
    const std::vector<uint8_t> before = image.buffer;
    // Starting from -1 makes any output the call leaves unwritten show up.
    float average = -1, m0 = -1, m1 = -1, m2 = -1, m3 = -1;
    // x 3 and w 10 become 2 and 8 (columns 2 ... 9); y 4 with h 8 runs past the
    // bottom and becomes h 4 (rows 4 ... 7).
    ASSERT_EQ(0, intensity(image.header(), 3, 4, 10, 8, &average, &m0, &m1, &m2, &m3));
    // Columns 2 ... 9 and rows 4 ... 7 split into 2 x 2 cells. m0 averages even columns (mean x 5)
    // in even rows (mean y 5), m1 odd columns (6) in even rows, m2 even columns in odd rows (6),
    // and m3 odd in both.
    EXPECT_FLOAT_EQ(5 + 16 * 5, m0);
    EXPECT_FLOAT_EQ(6 + 16 * 5, m1);
    EXPECT_FLOAT_EQ(5 + 16 * 6, m2);
    EXPECT_FLOAT_EQ(6 + 16 * 6, m3);
    // The overall mean position is x 5.5 and y 5.5, giving 5.5 + 16 x 5.5 = 93.5.
    EXPECT_FLOAT_EQ(93.5f, average);
    EXPECT_EQ(before, image.buffer) << "the host's image is measured on a copy";
}

TEST_F(ImageUtilityExports, ImageIntensityRefusals)
{
    auto* intensity = HD_FUNCTION(library_, HdGetImageIntensity);
    float a, b, c, d, e;
    struct Case
    {
        int x, y, w, h, result;
    } cases[] = {
        {0, 0, 3, 8, -2}, // width rounds to 0
        {0, 0, 8, 2, -2},
        {-2, 0, 8, 8, -2},
        {18, 0, 4, 4, -2}, // beyond the width
        {16, 0, 4, 4, -2}, // on the right edge: nothing left to measure
        {0, 8, 4, 4, -2},
    };
    HostImage image = PositionMosaic();
    // Every case here is expected to return -2; the streamed rectangle names the one that fails.
    for (const Case& k : cases)
        EXPECT_EQ(k.result, intensity(image.header(), k.x, k.y, k.w, k.h, &a, &b, &c, &d, &e))
            << k.x << "," << k.y << " " << k.w << "x" << k.h;

    // A set decodedFlag is refused with -4, like a spoiled magic. This call measures only images
    // with the flag clear.
    image.header()->decodedFlag = 1;
    EXPECT_EQ(-4, intensity(image.header(), 0, 0, 4, 4, &a, &b, &c, &d, &e));
    image.header()->decodedFlag = 0;
    image.header()->magic[1] = 0;
    EXPECT_EQ(-4, intensity(image.header(), 0, 0, 4, 4, &a, &b, &c, &d, &e));
    EXPECT_EQ(-2, intensity(nullptr, 0, 0, 4, 4, &a, &b, &c, &d, &e));
    image.header()->magic[1] = 'l';
    // A null output pointer is refused with -2, even though every other argument is valid.
    EXPECT_EQ(-2, intensity(image.header(), 0, 0, 4, 4, &a, nullptr, &c, &d, &e));
}

// A host that means "to the edge" passes INT_MAX; every sum of a position and a size must
// hold then, and the rectangle be clamped to the image or the call refused.
TEST_F(ImageUtilityExports, SizesNearIntMaxAreClampedOrRefused)
{
    auto* resize = HD_FUNCTION(library_, HdResizeImage);
    auto* shift = HD_FUNCTION(library_, HdShiftOperation);
    auto* point = HD_FUNCTION(library_, HdGetPointIntensity);
    auto* intensity = HD_FUNCTION(library_, HdGetImageIntensity);
    // This is a 16 x 12 mosaic valued x + 16y, as in PositionMosaic but four rows taller.
    HostImage mosaic(16, 12, 1, 8);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            mosaic.row(y)[x] = static_cast<uint8_t>(x + 16 * y);
    HostImage source(4, 4, 3, 8, 64);
    HostImage destination(4, 4, 3, 8, 64);
    float average = 0, m[4] = {0, 0, 0, 0};
    // Every intensity case measures the same mosaic and writes into the same five outputs.
    const auto measure = [&](int x, int y, int w, int h) {
        return intensity(mosaic.header(), x, y, w, h, &average, &m[0], &m[1], &m[2], &m[3]);
    };

    constexpr int kMax = INT_MAX;
    constexpr int kMin = INT_MIN;
    struct Case
    {
        const char* what;
        // Wrapping each call in std::function defers it, so it runs inside the loop after
        // SCOPED_TRACE has named the case.
        std::function<int()> call;
        int result;
    };
    const Case cases[] = {
        {"intensity, width to the edge", [&] { return measure(4, 0, 0x7FFFFFFC, 4); }, 0},
        {"intensity, both to the edge", [&] { return measure(0, 0, kMax, kMax); }, 0},
        {"intensity, corner and size at INT_MAX", [&] { return measure(kMax, kMax, kMax, kMax); },
            -2},
        {"intensity, height to the edge from below", [&] { return measure(0, 8, 4, kMax - 1); }, 0},
        {"intensity, INT_MIN corner", [&] { return measure(kMin, kMin, 4, 4); }, -2},
        {"intensity, INT_MIN size", [&] { return measure(0, 0, kMin, kMin); }, -2},
        {"point at INT_MAX", [&] { return point(kMax, 0, mosaic.header()); }, -2},
        {"point at INT_MIN", [&] { return point(kMin, kMin, mosaic.header()); }, -2},
        {"resize to INT_MAX wide",
            [&] { return resize(source.header(), destination.header(), kMax, 1); }, -2},
        {"resize to INT_MAX high",
            [&] { return resize(source.header(), destination.header(), 1, kMax); }, -2},
        {"resize to INT_MIN",
            [&] { return resize(source.header(), destination.header(), kMin, kMin); }, -2},
        {"shift by INT_MAX", [&] { return shift(mosaic.header(), kMax); }, -2},
        {"shift by INT_MIN", [&] { return shift(mosaic.header(), kMin); }, -2},
    };
    const std::vector<uint8_t> before = mosaic.buffer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.result, c.call());
    }
    // None of the cases, whether they succeed or are refused, may change the mosaic.
    EXPECT_EQ(before, mosaic.buffer);

    // Clamped to the edge, the rectangle is the one that ends at the image's edge.
    ASSERT_EQ(0, measure(4, 0, 0x7FFFFFFC, 4));
    const std::vector<float> clamped {average, m[0], m[1], m[2], m[3]};
    // 4 + 12 = 16 is the image width, so this explicit rectangle is the clamped one.
    ASSERT_EQ(0, measure(4, 0, 12, 4));
    EXPECT_EQ(clamped, (std::vector<float> {average, m[0], m[1], m[2], m[3]}));
}

} // namespace
} // namespace ostrelin
