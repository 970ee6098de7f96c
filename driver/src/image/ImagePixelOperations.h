// Per-sample operations on an image's pixels: bit shift and flat-field division.
#pragma once

#include "Ostrelin.h"

namespace ostrelin {

// Shifts every sample left (saturating) or right by bits, -8 ... 8. Returns 0, or -2 for
// a shift outside that range or a depth other than 8 or 16 bits.
int ShiftImageBits(HdImageHeader& image, int bits);

// Divides an 8-bit image by its flat-field reference (same size, 8-bit, no zero samples,
// channel means computed) and scales by the reference's mean: v = min(255, mean * v / r).
void ApplyFlatFieldDivide(HdImageHeader& image, const HdImageHeader& reference);

} // namespace ostrelin
