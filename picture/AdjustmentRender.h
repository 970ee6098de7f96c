// The live adjustments rendered in one pass over the picture: brightness, contrast, gamma,
// saturation, unsharp mask and levels, in that order, from a source into a target.
#pragma once

#include "platform/imagekit/SimdLevel.h"

#include <array>
#include <cstdint>

class CxImage;

namespace picture {

// One set of requested adjustments; each field at its neutral value leaves the samples.
struct AdjustmentSettings
{
    int brightness = 0; // added to every sample
    int contrast = 0; // percent added to the slope around 128
    int gamma = 100; // percent, 100 = 1.0
    int saturation = 0; // added to the HSL saturation (0..255 scale)
    int sharpen = 0; // unsharp-mask strength in tenths
    int levelsLow = 0;
    int levelsHigh = 255;

    bool IsNeutral() const;
    friend bool operator==(const AdjustmentSettings&, const AdjustmentSettings&) = default;
};

// The eleven weights of the unsharp mask's blur for strength s (sigma and amount), each
// trunc(1000 sqrt(N / pi) e^(-N i^2)) with N = 1 / (2 s^2); not normalised. Index 5 is the
// centre. s <= 0 gives all zeros.
std::array<int, 11> SharpenWeights(float strength);

// Renders `source` with `settings` into `target` (resized and re-typed as needed, its
// buffer reused when the size fits). Grey 8-bit pictures stay 8-bit; pictures with a
// colour palette are rendered as 24-bit colour. Alpha and selection planes are copied
// from the source. Up to `threads` threads render bands of rows at once (at least 1).
// False only when the target cannot be allocated or the source is empty.
bool RenderAdjustments(
    const CxImage& source, CxImage& target, const AdjustmentSettings& settings, int threads);
// The same with the pixel kernels built for `level` or the best below it the processor runs;
// every level gives the same bytes.
bool RenderAdjustments(const CxImage& source, CxImage& target, const AdjustmentSettings& settings,
    int threads, imagekit::SimdLevel level);

} // namespace picture
