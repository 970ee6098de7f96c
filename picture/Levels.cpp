// Levels table, appliers and range finders.
#include "picture/Levels.h"

#include <algorithm>
#include <cmath>

namespace picture {

// Example: low 50 and high 100 map 0..50 to 0, 75 to floor(25/50*255+0.5)=128, and 100..255 to
// 255. When hi is at most lo the middle loop is empty and the last loop overwrites from hi upward.
LevelsTable MakeLevelsTable(std::uint16_t low, std::uint16_t high)
{
    const int lo = low < 253 ? low : 253;
    const int hi = high < 2 ? 2 : (high >= 255 ? 255 : high);
    LevelsTable table {};
    for (int i = 0; i <= lo; ++i)
        table[std::size_t(i)] = 0;
    for (int i = lo + 1; i < hi; ++i)
        table[std::size_t(i)]
            = std::uint8_t(std::floor(double(i - lo) / double(hi - lo) * 255.0 + 0.5));
    for (int i = hi; i < 256; ++i)
        table[std::size_t(i)] = 255;
    return table;
}

// Example: width 5 at 24 bits is 120 bits, (120+31)/32 gives 4 words, so a row is 16 bytes of
// which 15 hold pixels.
std::size_t PaddedRowBytes(int width, int bitsPerPixel)
{
    return ((std::size_t(width) * std::size_t(bitsPerPixel) + 31) / 32) * 4;
}

void ApplyTable(
    const LevelsTable& table, std::uint8_t* rows, int width, int height, int bitsPerPixel)
{
    const std::size_t stride = PaddedRowBytes(width, bitsPerPixel);
    // This gives 1 or 3 bytes per pixel for 8 and 24 bits, so the padding bytes at the end of each
    // row are never changed.
    const std::size_t used = std::size_t(width) * std::size_t(bitsPerPixel / 8);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = rows + std::size_t(y) * stride;
        for (std::size_t i = 0; i < used; ++i)
            p[i] = table[p[i]];
    }
}

// Each pixel's bytes go through the table at the same index: byte 0 (blue) through tables[0], and
// so on.
void ApplyChannelTables(const LevelsTable tables[3], std::uint8_t* rows, int width, int height)
{
    const std::size_t stride = PaddedRowBytes(width, 24);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = rows + std::size_t(y) * stride;
        for (int x = 0; x < width; ++x, p += 3) {
            p[0] = tables[0][p[0]];
            p[1] = tables[1][p[1]];
            p[2] = tables[2][p[2]];
        }
    }
}

namespace {

LevelRange RangeOf(const std::array<int, 256>& counts)
{
    LevelRange range;
    const auto first = std::find_if(counts.begin(), counts.end(), [](int c) { return c > 0; });
    if (first == counts.end())
        range.low = 0;
    else
        range.low = std::uint16_t(first - counts.begin());
    const auto last = std::find_if(counts.rbegin(), counts.rend(), [](int c) { return c > 0; });
    // The reverse offset counts down from 255, so a last occurring level of 200 gives an offset of
    // 55.
    range.high = last == counts.rend() ? 255 : std::uint16_t(255 - (last - counts.rbegin()));
    // Example: only level 100 occurs, so low and high are both 100 and the range widens to
    // 99..101; only level 0 gives 0..1. An empty histogram keeps 0..255 and is not widened.
    if (range.low + 1 >= range.high) {
        range.high = std::uint16_t(std::min(range.high + 1, 255));
        range.low = std::uint16_t(std::max(range.low - 1, 0));
    }
    return range;
}

} // namespace

LevelRange FindLevelRange(const std::uint8_t* rows, int width, int height)
{
    std::array<int, 256> counts {};
    // The rows are read as 8-bit data, one byte per pixel.
    const std::size_t stride = PaddedRowBytes(width, 8);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* p = rows + std::size_t(y) * stride;
        for (int x = 0; x < width; ++x)
            ++counts[p[x]];
    }
    return RangeOf(counts);
}

std::array<LevelRange, 3> FindChannelLevelRanges(const std::uint8_t* rows, int width, int height)
{
    std::array<std::array<int, 256>, 3> counts {};
    const std::size_t stride = PaddedRowBytes(width, 24);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* p = rows + std::size_t(y) * stride;
        for (int x = 0; x < width; ++x, p += 3) {
            ++counts[0][p[0]];
            ++counts[1][p[1]];
            ++counts[2][p[2]];
        }
    }
    return {RangeOf(counts[0]), RangeOf(counts[1]), RangeOf(counts[2])};
}

int AutoLevelThreshold(int width, int height)
{
    // The factor is a float (slightly below 0.0001) multiplied in double precision.
    const double pixels = double(width) * double(height);
    // Example: 1000000 pixels times the float factor (about 9.99999975e-05) gives 99.9999975,
    // which is truncated to 99.
    return int(std::trunc(pixels * double(0.0001f)));
}

// A threshold of 0 or less lets level 0 and level 255 qualify at once, so the result is always
// 0..255.
LevelRange AutoLevels(const std::array<int, 256>& histogram, int threshold)
{
    LevelRange range;
    for (int i = 0; i < 256; ++i) {
        if (histogram[std::size_t(i)] >= threshold) {
            range.low = std::uint16_t(i);
            break;
        }
    }
    for (int i = 255; i >= 0; --i) {
        if (histogram[std::size_t(i)] >= threshold) {
            range.high = std::uint16_t(i);
            break;
        }
    }
    return range;
}

} // namespace picture
