// Packed 4:2:2 YUV (YUY2 or UYVY) to 24-bit BGR, bottom row first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace ostrelin {

enum class YuvLayout
{
    Yuy2, // {Y0, U, Y1, V}
    Uyvy, // {U, Y0, V, Y1}
};

// Bytes a packed 4:2:2 frame of width x height pixels takes: whole groups of two pixels.
std::size_t YuvFrameBytes(std::int32_t width, std::int32_t height);

// Converts width x height pixels, read as one run of two-pixel groups, top row first, into
// packed BGR rows of width x 3 bytes, bottom row first, with the studio-range BT.601 integer
// formula. False, with the destination untouched, when a size is not positive or either
// buffer is too small.
bool ConvertYuvToRgb24(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination,
    std::int32_t width, std::int32_t height, YuvLayout layout);

} // namespace ostrelin
