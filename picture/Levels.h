// The levels look-up table, its appliers and the range finders, over pixel rows of 8-bit
// or 24-bit (blue, green, red) data padded to a multiple of 4 bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace picture {

using LevelsTable = std::array<std::uint8_t, 256>;

// Stretches low..high to 0..255. low is capped at 253 and high kept within 2..255; when
// high <= low the 255 part starts at high.
LevelsTable MakeLevelsTable(std::uint16_t low, std::uint16_t high);

// Bytes per row of a picture of that width and depth, padded to a multiple of 4.
std::size_t PaddedRowBytes(int width, int bitsPerPixel);

// Every pixel byte (padding excluded) through its table: one table for all bytes, or one
// per channel (blue, green, red) for 24-bit rows.
void ApplyTable(
    const LevelsTable& table, std::uint8_t* rows, int width, int height, int bitsPerPixel);
void ApplyChannelTables(const LevelsTable tables[3], std::uint8_t* rows, int width, int height);

// The first and last level that occurs, widened by one each way when they lie closer than
// two apart, so the range is never empty. 0 and 255 when nothing occurs.
struct LevelRange
{
    std::uint16_t low = 0;
    std::uint16_t high = 255;
};
LevelRange FindLevelRange(const std::uint8_t* rows, int width, int height);
// The same for each channel of 24-bit rows: blue, green, red.
std::array<LevelRange, 3> FindChannelLevelRanges(const std::uint8_t* rows, int width, int height);

// The smallest count a level needs to become an automatic level: 0.01 % of the pixels,
// taken with the single-precision factor (so 10000 pixels still give 0).
int AutoLevelThreshold(int width, int height);

// The first and the last level of `histogram` whose count reaches `threshold`; 0 and 255
// when none does.
LevelRange AutoLevels(const std::array<int, 256>& histogram, int threshold);

} // namespace picture
