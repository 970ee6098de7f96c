// Packed 4:2:2 YUV (YUY2 or UYVY) to 24-bit BGR, and the row flip to bottom-up order.
#pragma once

#include <cstdint>
#include <span>

namespace ostrelin {

enum class YuvLayout
{
    Yuy2, // {Y0, U, Y1, V}
    Uyvy, // {U, Y0, V, Y1}
};

// Converts width x height pixels (2 bytes each in the source, top row first) into packed
// BGR rows of width x 3 bytes, bottom row first, with the studio-range BT.601 integer
// formula. The source must hold width x height x 2 bytes and the destination width x
// height x 3; the caller checks both.
void ConvertYuvToRgb24(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination,
    std::int32_t width, std::int32_t height, YuvLayout layout);

// Reverses the order of `rows` packed rows of width x 3 bytes in place. Returns 1.
int FlipRows(std::span<std::uint8_t> buffer, std::int32_t width, std::int32_t rows);

} // namespace ostrelin
