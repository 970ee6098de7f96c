// The HSL saturation change over a run of BGR pixels: the picture object's Saturate and the
// picture engine's one-pass render share it, so both give the same bytes.
#pragma once

#include "platform/imagekit/SimdLevel.h"

#include <cstdint>

namespace imagekit {

// Adds s to the HSL saturation (0..255 scale) of count BGR pixels at bgr, in place. Every
// level gives the same bytes; the default is the best the processor runs.
void SaturateRow(std::uint8_t* bgr, int count, float s, SimdLevel level = BestSimdLevel());

// One pixel, the arithmetic every level follows (for palettes and single colours).
void SaturatePixel(std::uint8_t* bgr, float s);

} // namespace imagekit
