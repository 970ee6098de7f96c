// Packed 4:2:2 YUV to BGR: the formula's golden values, row order and guards, checked against a
// plain per-pixel reference.
#include "capture/YuvConversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace ostrelin {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The formula written out once per pixel, without tables: the oracle.
Bytes Reference(const Bytes& source, int width, int height, YuvLayout layout)
{
    // Bytes come in 4-byte groups that hold two pixels: YUY2 orders them Y0 U Y1 V and UYVY orders
    // them U Y0 V Y1. Both pixels of a group share its U and V.
    const bool yuy2 = layout == YuvLayout::Yuy2;
    const std::size_t pixels = static_cast<std::size_t>(width) * height;
    Bytes topDown(pixels * 3);
    for (std::size_t p = 0; p < pixels; ++p) {
        // The group is found from the pixel's index in the whole frame, not its index within the
        // row. With an odd width, a group's second pixel is therefore the first pixel of the next
        // row.
        const std::uint8_t* group = &source[p / 2 * 4];
        const int y = yuy2 ? group[p % 2 * 2] : group[1 + p % 2 * 2];
        const int u = yuy2 ? group[1] : group[0];
        const int v = yuy2 ? group[3] : group[2];
        // This is the integer BT.601 limited-range conversion, with 128 added before the shift by
        // 8 so the result rounds. For example, white (Y=235) gives c=219 and (298*219+128)>>8 =
        // 255, while black (Y=16) gives c=0 and 128>>8 = 0.
        const int c = y - 16, d = u - 128, e = v - 128;
        const auto clamp = [](int x) { return static_cast<std::uint8_t>(std::clamp(x, 0, 255)); };
        // Each pixel is written in the order blue, green, red.
        topDown[p * 3] = clamp((298 * c + 516 * d + 128) >> 8);
        topDown[p * 3 + 1] = clamp((298 * c - 100 * d - 208 * e + 128) >> 8);
        topDown[p * 3 + 2] = clamp((298 * c + 409 * e + 128) >> 8);
    }
    // The rows are then reversed so that the first source row ends up last, as in a bottom-up
    // bitmap.
    Bytes bottomUp(topDown.size());
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    for (int r = 0; r < height; ++r)
        std::copy_n(&topDown[r * row], row, &bottomUp[(height - 1 - r) * row]);
    return bottomUp;
}

Bytes Convert(const Bytes& source, int width, int height, YuvLayout layout)
{
    // Prefilling with 0x5A makes any byte the converter fails to write show up as a mismatch.
    Bytes out(static_cast<std::size_t>(width) * height * 3, 0x5A);
    EXPECT_TRUE(ConvertYuvToRgb24(source, out, width, height, layout));
    return out;
}

TEST(YuvConversion, GoldenPixels)
{
    struct Case
    {
        const char* what;
        YuvLayout layout;
        Bytes group;
        Bytes pixels; // BGR of both pixels
    };
    // For strong red (Y 81, U 90, V 250), c=65, d=-38 and e=122. Blue is (19370-19608+128)>>8 = -1
    // and green comes to -9, so both clamp to 0. Red is 69396>>8 = 271, which clamps to 255.
    const Case cases[] = {
        {"black then white", YuvLayout::Yuy2, {16, 128, 235, 128}, {0, 0, 0, 255, 255, 255}},
        {"black then white", YuvLayout::Uyvy, {128, 16, 128, 235}, {0, 0, 0, 255, 255, 255}},
        {"pure blue", YuvLayout::Yuy2, {16, 255, 16, 128}, {255, 0, 0, 255, 0, 0}},
        {"pure blue", YuvLayout::Uyvy, {255, 16, 128, 16}, {255, 0, 0, 255, 0, 0}},
        // Red saturates and green goes below zero; both clamp.
        {"strong red", YuvLayout::Yuy2, {81, 90, 81, 250}, {0, 0, 255, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.pixels, Convert(c.group, 2, 1, c.layout));
    }
}

TEST(YuvConversion, FirstSourceRowBecomesTheLastDestinationRow)
{
    // Two rows of two pixels: a white row over a black one.
    const Bytes yuy2 = {235, 128, 235, 128, 16, 128, 16, 128};
    const Bytes uyvy = {128, 235, 128, 235, 128, 16, 128, 16};
    // The output starts with the black row, because the white top row of the source is written
    // last.
    const Bytes expected = {0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255};
    EXPECT_EQ(expected, Convert(yuy2, 2, 2, YuvLayout::Yuy2));
    EXPECT_EQ(expected, Convert(uyvy, 2, 2, YuvLayout::Uyvy));
}

TEST(YuvConversion, MatchesThePlainFormulaForEverySizeAndLayout)
{
    // Odd widths make groups span two rows; random bytes reach every clamp.
    std::mt19937 random(7);
    // The fixed seed makes every run convert the same bytes: 2 layouts times 7 widths times 4
    // heights gives 56 frames.
    for (const YuvLayout layout : {YuvLayout::Yuy2, YuvLayout::Uyvy})
        for (int width = 1; width <= 7; ++width)
            for (int height = 1; height <= 4; ++height) {
                Bytes source(YuvFrameBytes(width, height));
                for (auto& byte : source)
                    byte = static_cast<std::uint8_t>(random());
                SCOPED_TRACE(testing::Message() << width << " x " << height);
                EXPECT_EQ(Reference(source, width, height, layout),
                    Convert(source, width, height, layout));
            }
}

TEST(YuvConversion, RefusesShortBuffersAndEmptySizesWithoutWriting)
{
    // For a 4x2 frame, YuvFrameBytes gives 16 bytes, so one byte fewer in either buffer must be
    // refused.
    const Bytes source(YuvFrameBytes(4, 2), 128);
    Bytes out(4 * 2 * 3, 0x5A);
    const Bytes untouched = out;
    EXPECT_FALSE(
        ConvertYuvToRgb24(std::span(source).first(source.size() - 1), out, 4, 2, YuvLayout::Yuy2));
    EXPECT_FALSE(
        ConvertYuvToRgb24(source, std::span(out).first(out.size() - 1), 4, 2, YuvLayout::Yuy2));
    EXPECT_FALSE(ConvertYuvToRgb24(source, out, 0, 2, YuvLayout::Yuy2));
    EXPECT_FALSE(ConvertYuvToRgb24(source, out, 4, -1, YuvLayout::Uyvy));
    // None of the refused calls may have written into out, not even partly.
    EXPECT_EQ(untouched, out);
    EXPECT_EQ(8u, YuvFrameBytes(3, 1)); // a half group is still a whole group of bytes
}

} // namespace
} // namespace ostrelin
