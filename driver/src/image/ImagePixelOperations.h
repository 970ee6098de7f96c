// Per-sample operations on an image's pixels: bit shift and flat-field division.
#pragma once

#include "Ostrelin.h"
#include "image/PixelLookup.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace ostrelin {

// Shifts every sample left (saturating) or right by bits, -8 ... 8. Returns 0, or -2 for
// a shift outside that range or a depth other than 8 or 16 bits.
int ShiftImageBits(HdImageHeader& image, int bits);

// Divides an 8-bit image by its flat-field reference (same size, 8-bit, no zero samples,
// channel means computed) and scales by the reference's mean: v = min(255, mean * v / r).
void ApplyFlatFieldDivide(HdImageHeader& image, const HdImageHeader& reference);

// The division of ApplyFlatFieldDivide as a multiplication: per channel k and reference sample
// r, ceil(mean_k x 65536 / max(r, 1)). For means and values up to 255,
// (value x gain) >> 16 is exactly floor(mean x value / max(r, 1)): the rounding up adds less
// than 255 / 65536 < 1 / r to a quotient whose fraction is at most (r - 1) / r.
// The wide path needs only the means (clamped to 255 like the gains' own).
struct FlatFieldGains
{
    std::array<std::uint32_t, 3> means {};
    std::array<std::array<std::uint32_t, 256>, 3> gains {};
};
FlatFieldGains MakeFlatFieldGains(const HdImageHeader& reference);

// One BGR row of `pixels` pixels: to[3x + k] = min(255, floor(mean_k x v / max(r, 1))) with
// v = gamma[k][from[3x + k]] and r = reference[3x + k]; the gamma copy and the flat-field
// division of a row in one pass. `to` may be `from`. Divides sixteen samples at a time in
// single-precision lanes where the processor can (exactness argued beside the kernel).
void FlatFieldRow(const std::uint8_t* from, const std::uint8_t* reference, std::uint8_t* to,
    std::size_t pixels, const ChannelTables& gamma, const FlatFieldGains& gains);

// The same sample by sample, whatever the processor has.
void FlatFieldRowPortable(const std::uint8_t* from, const std::uint8_t* reference, std::uint8_t* to,
    std::size_t pixels, const ChannelTables& gamma, const FlatFieldGains& gains);

} // namespace ostrelin
