// Flip, crop, resize, shift, histogram, channel means, flat field and cell intensity.
#include "image/ImageBuffer.h"
#include "image/ImageGeometry.h"
#include "image/ImagePixelOperations.h"
#include "image/ImageStatistics.h"
#include "image/LookupTables.h"

#include "HostImage.h"
#include "ResizeReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <functional>
#include <numeric>

namespace ostrelin {
namespace {

using test::HostImage;

std::vector<uint8_t> Pixels(HostImage& image)
{
    const HdImageHeader* h = image.header();
    // Only the pixel area is taken, stride × height bytes, with head and statistics left out.
    return {image.pixels(), image.pixels() + std::size_t {h->stride} * h->height};
}

TEST(FlipImage, FlagsSelectVerticalFlipAndMirror)
{
    struct Case
    {
        int flags;
        std::vector<uint8_t> expected;
    } cases[] = {
        {0, {4, 5, 6, 1, 2, 3}}, // rows exchanged
        {2, {1, 2, 3, 4, 5, 6}}, // rows kept
        {1, {6, 5, 4, 3, 2, 1}}, // rows exchanged and mirrored
        {3, {3, 2, 1, 6, 5, 4}}, // mirror only
    };
    // Bit 0 mirrors each row, and a clear bit 1 exchanges the rows top to bottom, as the four
    // cases show.
    for (const Case& c : cases) {
        HostImage image(3, 2, 1, 8);
        // The values 1 to 6 are laid out row-major, so row 0 holds 1 2 3 and row 1 holds 4 5 6.
        std::iota(image.pixels(), image.pixels() + 6, 1);
        FlipImage(*image.header(), c.flags);
        EXPECT_EQ(c.expected, Pixels(image)) << "flags " << c.flags;
    }
}

TEST(FlipImage, MirrorMovesWholePixels)
{
    HostImage image(3, 3, 3, 16); // odd height: the middle row stays
    for (std::size_t i = 0; i < 27; ++i)
        image.set16(i, static_cast<uint16_t>(i * 1000));
    FlipImage(*image.header(), 1);
    // Row 0 now holds old row 2 mirrored: pixel 0 is old pixel (2, 2).
    for (int k = 0; k < 3; ++k) {
        // Each pixel keeps its channel order. Row 0's first pixel is old pixel 8 (samples 24 to
        // 26), and its last is old pixel 6 (samples 18 to 20).
        EXPECT_EQ((24 + k) * 1000, image.get16(k));
        EXPECT_EQ((18 + k) * 1000, image.get16(6 + k));
        // Row 1 pixel 0 is old row 1 pixel 2, which is samples 15 to 17.
        EXPECT_EQ((15 + k) * 1000, image.get16(9 + k)) << "middle row only mirrored";
    }
}

TEST(CropImage, PacksTheRectangleAndDescribesIt)
{
    HostImage image(4, 3, 3, 8);
    for (int i = 0; i < 36; ++i)
        image.pixels()[i] = static_cast<uint8_t>(i);
    const std::vector<uint8_t> before = Pixels(image);

    // A crop equal to the full 4 × 3 size leaves every pixel byte in place, even though x is 4.
    CropImage(*image.header(), 4, 0, 4, 3);
    EXPECT_EQ(before, Pixels(image)) << "the full size is no crop, whatever x says";

    image.header()->bayerCode = 5;
    // The crop takes pixels 1 and 2 of rows 1 and 2. Row 1 starts at byte 12, so the crop reads
    // bytes 15 to 20 there, and bytes 27 to 32 from row 2. The new stride is 2 × 3 = 6, and the
    // statistics pointer moves to 6 × 2 = 12 bytes past the pixels.
    CropImage(*image.header(), 1, 1, 2, 2);
    const HdImageHeader* h = image.header();
    EXPECT_EQ(2, h->width);
    EXPECT_EQ(2, h->height);
    EXPECT_EQ(6, h->stride);
    EXPECT_EQ(image.pixels() + 12, h->statistics);
    EXPECT_EQ(5, h->bayerCode);
    const std::vector<uint8_t> expected {15, 16, 17, 18, 19, 20, 27, 28, 29, 30, 31, 32};
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), image.pixels()));
}

TEST(ResizeImage, MatchesTheFormulaAtEverySample)
{
    struct Case
    {
        int sw, sh, dw, dh, channels, bits;
    } cases[] = {
        {1280, 720, 3264, 1836, 3, 8}, // would read one pixel past the source's end
        {640, 480, 3264, 1836, 1, 8},
        {97, 61, 40, 29, 3, 16},
        {5, 3, 2, 2, 3, 8}, // every destination row uses the upper neighbours
        {1, 1, 4, 4, 1, 16},
        {7, 1, 3, 5, 1, 8},
    };
    for (const Case& c : cases) {
        HostImage source(c.sw, c.sh, c.channels, c.bits);
        const std::size_t samples = std::size_t(c.sw) * c.sh * c.channels;
        for (std::size_t i = 0; i < samples; ++i) {
            // A multiply-and-shift fill gives neighbouring samples differing values, so a wrong
            // neighbour shows up in the result.
            if (c.bits == 16)
                source.set16(i, static_cast<uint16_t>(i * 2654435761u >> 7));
            else
                source.pixels()[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
        }
        HostImage destination(c.dw, c.dh, c.channels, c.bits);
        ResizeImage(*source.header(), *destination.header());
        HostImage reference(c.dw, c.dh, c.channels, c.bits);
        // ResizeImage and test::ReferenceResize run on identical sources, and every sample of
        // their outputs must agree.
        test::ReferenceResize(*source.header(), *reference.header());

        int mismatches = 0;
        // At most five mismatches are reported per case, so a broken resize does not flood the
        // log.
        for (int j = 0; j < c.dh && mismatches < 5; ++j)
            for (int k = 0; k < c.dw; ++k)
                for (int ch = 0; ch < c.channels; ++ch) {
                    const std::size_t index = (std::size_t(j) * c.dw + k) * c.channels + ch;
                    const int actual
                        = c.bits == 16 ? destination.get16(index) : destination.pixels()[index];
                    const int expected
                        = c.bits == 16 ? reference.get16(index) : reference.pixels()[index];
                    if (actual != expected && ++mismatches <= 5)
                        ADD_FAILURE()
                            << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh << " at row "
                            << j << " column " << k << ": " << actual << " instead of " << expected;
                }
    }
}

TEST(ResizeImage, NeighboursFollowTheRowMajorArea)
{
    // Source 2 x 8, values 10 x (index + 1); destination 4 x 8: rx = 0.5, ry = 1.
    HostImage source(2, 8, 1, 8);
    for (int i = 0; i < 16; ++i)
        source.pixels()[i] = static_cast<uint8_t>(10 * (i + 1));
    HostImage destination(4, 8, 1, 8);
    ResizeImage(*source.header(), *destination.header());
    // Row 0: halfway between a pixel and its right neighbour, which for the last
    // column is the next row's first pixel (30).
    EXPECT_EQ(10, destination.row(0)[0]);
    // 15 is halfway between 10 and its right neighbour 20.
    EXPECT_EQ(15, destination.row(0)[1]);
    EXPECT_EQ(20, destination.row(0)[2]);
    // 25 is halfway between 20 and the next row's first pixel, 30.
    EXPECT_EQ(25, destination.row(0)[3]);
    // Row 7 (one of the last three): halfway between a pixel and its left neighbour,
    // which for the first column is the previous row's last pixel (140).
    EXPECT_EQ(150, destination.row(7)[0]);
    // 145 is halfway between 150 and the previous row's 140, and 155 below is halfway between 160
    // and 150.
    EXPECT_EQ(145, destination.row(7)[1]);
    EXPECT_EQ(160, destination.row(7)[2]);
    EXPECT_EQ(155, destination.row(7)[3]);
}

TEST(ShiftImageBits, SaturatesLeftTruncatesRightRefusesWideShifts)
{
    struct Case
    {
        int bits, shift, value, result, status;
    } cases[] = {
        {8, 2, 100, 255, 0}, {8, 1, 100, 200, 0}, {8, -3, 100, 12, 0}, {8, 0, 100, 100, 0},
        {8, 9, 100, 100, -2}, {8, -9, 100, 100, -2}, {16, 2, 20000, 65535, 0},
        {16, -8, 0x1234, 0x12, 0},
        {12, 1, 100, 100, -2}, // walked as 16-bit it would run past the pixel area
    };
    for (const Case& c : cases) {
        // The 12-bit case gets an 8-bit buffer while its header claims 12 bits, so only a refusal
        // keeps the routine inside the pixel area.
        HostImage image(3, 1, 1, c.bits == 16 ? 16 : 8);
        image.header()->bitsPerSample = static_cast<uint8_t>(c.bits);
        for (int i = 0; i < 3; ++i) {
            if (c.bits == 16)
                image.set16(i, static_cast<uint16_t>(c.value));
            else
                image.pixels()[i] = static_cast<uint8_t>(c.value);
        }
        EXPECT_EQ(c.status, ShiftImageBits(*image.header(), c.shift)) << c.bits << " " << c.shift;
        const int last = c.bits == 16 ? image.get16(2) : image.pixels()[2];
        EXPECT_EQ(c.result, last) << c.bits << " " << c.shift;
    }
}

TEST(CalcHistogram, ColourBlocksAndTheirCombination)
{
    // Two pixels of 10, 20 and 30 go into a colour image with the four-block statistics area.
    HostImage image(2, 1, 3, 8, 512, true);
    const uint8_t pixels[] = {10, 20, 30, 10, 20, 30};
    std::copy(std::begin(pixels), std::end(pixels), image.pixels());
    ASSERT_EQ(0, CalcHistogram(*image.header()));
    // Blocks 1 to 3 count channels 0 to 2 separately, each seeing its value twice.
    EXPECT_EQ(2, image.statistic(1, 10));
    EXPECT_EQ(2, image.statistic(2, 20));
    EXPECT_EQ(2, image.statistic(3, 30));
    // Block 0 combines the channels with weights of 1, 6 and 3 tenths for channels 0, 1 and 2,
    // truncated. Here 2 × 6 / 10 = 1, and the other two round to 0.
    EXPECT_EQ(0, image.statistic(0, 10)) << "2 / 10";
    EXPECT_EQ(1, image.statistic(0, 20)) << "6 x 2 / 10";
    EXPECT_EQ(0, image.statistic(0, 30)) << "3 x 2 / 10";
    // Entries 256 and 257 hold the lowest and highest occupied bin. Block 0 has only bin 20
    // occupied, so both are 20.
    EXPECT_EQ(20, image.statistic(0, 256));
    EXPECT_EQ(20, image.statistic(0, 257));
    EXPECT_EQ(10, image.statistic(1, 256));
    EXPECT_EQ(10, image.statistic(1, 257));
    EXPECT_EQ(30, image.statistic(3, 257));
}

TEST(CalcHistogram, GreyCountsHighBytesAndFindsTheEnds)
{
    // Seven samples: not a multiple of the four interleaved counters.
    HostImage grey(7, 1, 1, 8, 512, true);
    const uint8_t values[] = {3, 3, 200, 7, 3, 200, 3};
    std::copy(std::begin(values), std::end(values), grey.pixels());
    ASSERT_EQ(0, CalcHistogram(*grey.header()));
    // Counts 4, 2 and 1 show every one of the seven samples counted, including the three past the
    // last group of four.
    EXPECT_EQ(4, grey.statistic(0, 3));
    EXPECT_EQ(2, grey.statistic(0, 200));
    EXPECT_EQ(1, grey.statistic(0, 7));
    // The lowest occupied bin is 3 and the highest is 200.
    EXPECT_EQ(3, grey.statistic(0, 256));
    EXPECT_EQ(200, grey.statistic(0, 257));

    HostImage wide(100, 1, 1, 16, 512, true);
    for (int i = 0; i < 100; ++i)
        wide.set16(i, static_cast<uint16_t>(0x4000 + i));
    ASSERT_EQ(0, CalcHistogram(*wide.header()));
    // 16-bit samples are binned by their high byte: 0x4000 to 0x4063 all fall into bin 0x40.
    EXPECT_EQ(100, wide.statistic(0, 0x40));

    HostImage black(4, 1, 1, 8, 512, true);
    ASSERT_EQ(0, CalcHistogram(*black.header()));
    // An all-zero image fills bin 0 only, and both ends stay 0.
    EXPECT_EQ(4, black.statistic(0, 0));
    EXPECT_EQ(0, black.statistic(0, 256));
    EXPECT_EQ(0, black.statistic(0, 257)) << "bin 0 alone is not searched from the top";

    HdImageHeader none {};
    // A header without pixel or statistics areas is refused with -3.
    EXPECT_EQ(-3, CalcHistogram(none));
}

TEST(CalcChannelMeans, MeansAndRaisedZeros)
{
    HostImage grey(2, 1, 1, 8);
    grey.pixels()[0] = 0;
    grey.pixels()[1] = 4;
    // The mean (0 + 4) / 2 = 2 is taken first, then the zero sample is raised to 1. A grey image
    // writes the same mean into all three slots.
    CalcChannelMeans(*grey.header());
    EXPECT_EQ(1, grey.pixels()[0]);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(2, grey.header()->channelMeans[k]);

    HostImage colour(2, 1, 3, 8);
    const uint8_t pixels[] = {10, 0, 255, 21, 0, 1};
    std::copy(std::begin(pixels), std::end(pixels), colour.pixels());
    CalcChannelMeans(*colour.header());
    // (10 + 21) / 2 = 15 truncated, and (255 + 1) / 2 = 128.
    EXPECT_EQ(15, colour.header()->channelMeans[0]);
    EXPECT_EQ(0, colour.header()->channelMeans[1]) << "summed before the zero is raised";
    EXPECT_EQ(128, colour.header()->channelMeans[2]);
    EXPECT_EQ(1, colour.pixels()[1]);
    EXPECT_EQ(1, colour.pixels()[4]);

    HostImage empty(0, 0, 1, 8);
    CalcChannelMeans(*empty.header());
    // An image with no pixels leaves the means at 0 rather than dividing by zero.
    EXPECT_EQ(0, empty.header()->channelMeans[0]);
}

TEST(ApplyFlatFieldDivide, ScalesByTheReferenceMean)
{
    HostImage image(2, 1, 1, 8);
    image.pixels()[0] = 100;
    image.pixels()[1] = 200;
    HostImage reference(2, 1, 1, 8);
    reference.pixels()[0] = 50;
    reference.pixels()[1] = 100;
    reference.header()->channelMeans[0] = 1; // grey images use mean 1
    reference.header()->channelMeans[1] = 75;
    // The grey image uses channelMeans[1] as the scale: 75 × 100 / 50 = 150 and 75 × 200 / 100 =
    // 150.
    ApplyFlatFieldDivide(*image.header(), *reference.header());
    EXPECT_EQ(150, image.pixels()[0]);
    EXPECT_EQ(150, image.pixels()[1]);

    HostImage colour(1, 1, 3, 8);
    const uint8_t samples[] = {100, 100, 100};
    std::copy(std::begin(samples), std::end(samples), colour.pixels());
    HostImage colourReference(1, 1, 3, 8);
    const uint8_t divisors[] = {10, 100, 0};
    std::copy(std::begin(divisors), std::end(divisors), colourReference.pixels());
    colourReference.header()->channelMeans[0] = 50;
    colourReference.header()->channelMeans[1] = 60;
    colourReference.header()->channelMeans[2] = 2;
    ApplyFlatFieldDivide(*colour.header(), *colourReference.header());
    EXPECT_EQ(255, colour.pixels()[0]) << "50 x 100 / 10 saturates";
    // 60 × 100 / 100 = 60, and the zero divisor of the third channel gives 2 × 100 / 1 = 200.
    EXPECT_EQ(60, colour.pixels()[1]);
    EXPECT_EQ(200, colour.pixels()[2]) << "a zero divisor counts as 1";
}

// The decode multiplies instead of dividing; the gains must give the division's result for
// every mean, reference sample and value, on the wide path and the portable one, and rows of
// any length must be divided to their last sample and no further.
TEST(FlatFieldRow, GivesTheDivisionForEveryMeanReferenceAndValue)
{
    using Row = void (*)(const uint8_t*, const uint8_t*, uint8_t*, std::size_t,
        const ostrelin::ChannelTables&, const ostrelin::FlatFieldGains&);
    const std::pair<const char*, Row> paths[]
        = {{"wide", ostrelin::FlatFieldRow}, {"portable", ostrelin::FlatFieldRowPortable}};
    // The reference row holds the value r in all three channels of pixel r, so every divisor from
    // 0 to 255 occurs.
    HostImage reference(256, 1, 3, 8);
    for (int r = 0; r < 256; ++r)
        for (int c = 0; c < 3; ++c)
            reference.pixels()[3 * r + c] = static_cast<uint8_t>(r);
    ostrelin::ChannelTables gamma {};
    for (int v = 0; v < 256; ++v)
        for (int c = 0; c < 3; ++c)
            gamma[c][v] = static_cast<uint8_t>(255 - v); // the gamma table comes first
    for (const auto& [name, row] : paths) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> values(3 * 256);
        std::vector<uint8_t> divided(3 * 256);
        int mismatches = 0;
        // Stepping the mean by 3 across three channels with means m, m + 1 and m + 2 covers every
        // mean from 0 to 255, and 255 itself is reached since 255 is a multiple of 3.
        for (int mean = 0; mean < 256; mean += 3) {
            const std::array<int, 3> means {mean, std::min(mean + 1, 255), std::min(mean + 2, 255)};
            for (int c = 0; c < 3; ++c)
                reference.header()->channelMeans[c] = static_cast<uint16_t>(means[c]);
            const ostrelin::FlatFieldGains gains
                = ostrelin::MakeFlatFieldGains(*reference.header());
            for (int v = 0; v < 256; ++v) {
                std::fill(values.begin(), values.end(), static_cast<uint8_t>(255 - v));
                row(values.data(), reference.pixels(), divided.data(), 256, gamma, gains);
                for (int r = 0; r < 256; ++r)
                    for (int c = 0; c < 3; ++c) {
                        // The expected value is the plain division, clamped at 255, with a zero
                        // reference counted as 1.
                        const int expected = std::min(255, means[c] * v / std::max(r, 1));
                        mismatches += divided[static_cast<std::size_t>(3 * r + c)] != expected;
                    }
            }
        }
        EXPECT_EQ(0, mismatches);

        // Short rows, each channel in its place, the bytes behind the row left alone, and a
        // row divided in place.
        reference.header()->channelMeans[0] = 10;
        reference.header()->channelMeans[1] = 20;
        reference.header()->channelMeans[2] = 30;
        const ostrelin::FlatFieldGains gains = ostrelin::MakeFlatFieldGains(*reference.header());
        for (std::size_t pixels = 0; pixels < 40; ++pixels) {
            SCOPED_TRACE(pixels);
            // Rows of 0 to 39 pixels exercise row tails of every length. The 16 spare bytes make
            // any write past the row visible.
            std::vector<uint8_t> from(3 * pixels + 16);
            for (std::size_t i = 0; i < from.size(); ++i)
                from[i] = static_cast<uint8_t>(255 - (i * 7) % 256);
            std::vector<uint8_t> to(3 * pixels + 16, 0xA5);
            // The reference starts at sample 30, which is pixel 10, so divisors run from 10
            // upward. The channel means are 10, 20 and 30.
            row(from.data(), reference.pixels() + 30, to.data(), pixels, gamma, gains);
            for (std::size_t i = 0; i < 3 * pixels; ++i) {
                const int v = 255 - from[i];
                const int expected = std::min(
                    255, (10 + 10 * int(i % 3)) * v / std::max<int>(reference.pixels()[30 + i], 1));
                ASSERT_EQ(expected, to[i]) << i;
            }
            for (std::size_t i = 3 * pixels; i < to.size(); ++i)
                ASSERT_EQ(0xA5, to[i]) << i;
            // Dividing with from as both source and destination must give the same bytes as the
            // separate output.
            row(from.data(), reference.pixels() + 30, from.data(), pixels, gamma, gains);
            ASSERT_TRUE(std::equal(from.begin(), from.begin() + 3 * pixels, to.begin()));
        }
    }
}

TEST(MeasureCellIntensity, BayerCodesReorderTheFourPositions)
{
    struct Case
    {
        int bayerCode;
        float m0, m1, m2, m3;
    } cases[] = {
        {5, 10, 20, 30, 40},
        {0, 10, 20, 30, 40},
        {2, 20, 10, 40, 30},
        {3, 40, 20, 30, 10},
        {4, 30, 10, 40, 20},
    };
    for (const Case& c : cases) {
        for (int bits : {8, 16}) {
            // Two cells side by side, two row pairs; cell values 10/20/30/40 plus 0 or 2.
            HostImage image(4, 4, 1, bits);
            image.header()->bayerCode = static_cast<uint8_t>(c.bayerCode);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x) {
                    // Within each 2 × 2 cell the positions hold 10, 20, 30 and 40. The right-hand
                    // cell adds 2, so each position's mean over both cells is its value + 1.
                    const int value = 10 * (1 + x % 2 + 2 * (y % 2)) + (x / 2 == 0 ? 0 : 2);
                    if (bits == 16)
                        image.set16(std::size_t(y) * 4 + x, static_cast<uint16_t>(value));
                    else
                        image.row(y)[x] = static_cast<uint8_t>(value);
                }
            CellIntensity result;
            ASSERT_EQ(0, MeasureCellIntensity(*image.header(), result));
            EXPECT_FLOAT_EQ(c.m0 + 1, result.means[0]) << c.bayerCode << " " << bits;
            EXPECT_FLOAT_EQ(c.m1 + 1, result.means[1]) << c.bayerCode << " " << bits;
            EXPECT_FLOAT_EQ(c.m2 + 1, result.means[2]) << c.bayerCode << " " << bits;
            EXPECT_FLOAT_EQ(c.m3 + 1, result.means[3]) << c.bayerCode << " " << bits;
            // The average of all four means is (11 + 21 + 31 + 41) / 4 = 26, whatever their order.
            EXPECT_FLOAT_EQ(26, result.average);
        }
    }
}

TEST(MeasureCellIntensity, RefusesDecodedImagesAndOtherDepths)
{
    HostImage image(4, 4, 1, 8);
    image.header()->decodedFlag = 1;
    CellIntensity result;
    // An image marked decoded is refused with -4.
    EXPECT_EQ(-4, MeasureCellIntensity(*image.header(), result));
    image.header()->decodedFlag = 0;
    image.header()->bitsPerSample = 12;
    result.means[0] = 99;
    // 12-bit samples are refused with -2, and the means are still reset to 0.
    EXPECT_EQ(-2, MeasureCellIntensity(*image.header(), result));
    EXPECT_EQ(0, result.means[0]);

    HostImage narrow(1, 4, 1, 8); // no whole cell: means stay 0 rather than 0 / 0
    // Width 1 holds no whole 2 × 2 cell, so the call succeeds with average 0.
    EXPECT_EQ(0, MeasureCellIntensity(*narrow.header(), result));
    EXPECT_EQ(0, result.average);
}

// Every routine that takes a position or a size meets values near INT_MAX and INT_MIN:
// each refuses them or clamps them, and none computes a sum that overflows.
TEST(ImageRoutines, SizesNearIntMaxAreRefusedOrClamped)
{
    constexpr int kMax = INT_MAX;
    constexpr int kMin = INT_MIN;
    HostImage image(16, 12, 3, 8);
    // The fill wraps modulo 256, and before keeps the whole buffer so any write shows up.
    std::iota(image.pixels(), image.pixels() + 16 * 12 * 3, 0);
    const std::vector<uint8_t> before = image.buffer;
    std::array<uint8_t, 256> table {};

    struct Case
    {
        const char* what;
        std::function<bool()> holds;
    };
    const Case cases[] = {
        {"crop to the edge from x 4",
            [&] {
                // 4 + 0x7FFFFFFC passes INT_MAX, so nothing may be written.
                CropImage(*image.header(), 4, 0, 0x7FFFFFFC, 4);
                return image.buffer == before;
            }},
        {"crop from INT_MAX",
            [&] {
                CropImage(*image.header(), kMax, kMax, 4, 4);
                return image.buffer == before;
            }},
        {"crop of INT_MIN size",
            [&] {
                CropImage(*image.header(), 0, 0, kMin, kMin);
                return image.buffer == before;
            }},
        {"stride of INT_MAX pixels", [] { return ImageStride(kMax, 3, 16) == -1; }},
        {"stride of INT_MAX channels", [] { return ImageStride(1, kMax, 16) == -1; }},
        {"stride of INT_MAX bits", [] { return ImageStride(1, 1, kMax) == -1; }},
        {"buffer of INT_MAX rows", [] { return DecodedImageBufferSize(4, kMax, 3, 8, 512) == 0; }},
        {"buffer of INT_MAX head",
            [] {
                // The head length is not bounded here: INT_MAX + 4 × 4 × 3 bytes of pixels + 4128
                // of statistics.
                return DecodedImageBufferSize(4, 4, 3, 8, kMax) == std::size_t {kMax} + 48 + 4128;
            }},
        {"image of INT_MAX x INT_MAX",
            [] { return CreateImage(kMax, kMax, 8, 3, 48, 0) == nullptr; }},
        {"image of INT_MIN rows", [] { return CreateImage(4, kMin, 8, 3, 48, 0) == nullptr; }},
        {"header of INT_MAX rows",
            [] {
                HdImageHeader header {};
                return !InitImageHeader(header, 4, kMax, 3, 8, 48, nullptr, 0, 0);
            }},
        {"header of INT_MAX head",
            [] {
                HdImageHeader header {};
                return !InitImageHeader(header, 4, 4, 3, 8, kMax, nullptr, 0, 0);
            }},
        {"levels from INT_MIN to INT_MAX",
            [&] {
                MakeStretchLut(kMin, kMax, table);
                // Over the full int range the table stays close to linear: 128 maps to 127 and 255
                // maps to 254.
                return table[0] == 0 && table[128] == 127 && table[255] == 254;
            }},
        {"levels from INT_MAX",
            [&] {
                // A range that starts and ends at INT_MAX maps every level to 0.
                MakeStretchLut(kMax, kMax, table);
                return std::all_of(table.begin(), table.end(), [](uint8_t v) { return v == 0; });
            }},
        {"gamma INT_MAX",
            [&] {
                MakeGammaLut(kMax, table);
                return table[255] >= 254 && table[1] >= 254;
            }},
        {"gamma INT_MIN",
            [&] {
                MakeGammaLut(kMin, table);
                // Gamma INT_MIN sends 0 and 128 to 0 and keeps 255 near the top.
                return table[0] == 0 && table[128] == 0 && table[255] >= 254;
            }},
        {"shift by INT_MAX", [&] { return ShiftImageBits(*image.header(), kMax) == -2; }},
        {"shift by INT_MIN", [&] { return ShiftImageBits(*image.header(), kMin) == -2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.holds());
    }
    // Every case above refuses or works on the tables alone, so the image buffer must still match
    // its copy.
    EXPECT_EQ(before, image.buffer);

    // The edge-clamped crop of the cell measurement works on the same rectangle as the
    // exact one: crop never refuses a rectangle that ends at the image's edge.
    CropImage(*image.header(), 4, 0, 12, 4);
    EXPECT_EQ(12, image.header()->width);
    EXPECT_EQ(4, image.header()->height);
    EXPECT_EQ(12, image.pixels()[0]);
}

} // namespace
} // namespace ostrelin
