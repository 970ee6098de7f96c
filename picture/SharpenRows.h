// The unsharp mask's two row steps built for 512-bit registers: the blur sums are whole
// numbers below 2^24, so float lanes carry them exactly and the divisions by 1000 come out
// as the integer ones would.
#pragma once

#include <array>
#include <cstdint>

namespace picture {

// The centre weight and those at distance 1..radius; radius 0..5.
struct SharpenTaps
{
    std::array<int, 6> weights {};
    int radius = 0;
};

// out[j] = floor((w0 in[j] + sum_i w_i (in[j - i step] + in[j + i step])) / 1000), j < count;
// in must reach radius * step bytes either side of the run.
void BlurRowWide(const std::uint8_t* in, float* out, int count, int step, const SharpenTaps& taps);

// With the vertical blur b = min(floor((w0 rows[R][j] + sum_i w_i (rows[R - i][j]
// + rows[R + i][j])) / 1000), 255) over the 2R + 1 horizontally blurred rows, and v = before[j]:
// out[j] = clamp(trunc(strength (v - b) + v), 0, 255) in single precision, j < count.
void SharpenRowWide(const float* const* rows, const std::uint8_t* before, std::uint8_t* out,
    int count, float strength, const SharpenTaps& taps);

} // namespace picture
