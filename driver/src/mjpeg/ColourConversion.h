// The colour conversion of one MCU: luminance and chroma samples to BGR pixels, with the
// system's own fixed-point coefficients, sample by sample or eight pixels at a time.
#pragma once

#include "image/KernelLevel.h"

#include <array>
#include <cstddef>
#include <cstdint>

// Samples of one plane of an MCU, 8 x (horizontal factor) wide, up to 16 x 16. The transform
// clips its samples to -256..255 before the level shift, so 16 bits hold them, and the
// conversion reads them as they lie, without packing them first.
inline constexpr int kMcuPlaneSamples = 256;
using McuPlane = std::array<std::int16_t, kMcuPlaneSamples>;

class McuColourConverter
{
public:
    // Per frame: the component count (1 or 3), the sampling factors of luminance, Cb and Cr
    // (horizontal, vertical; the chroma factors divide the luminance ones), and the highest
    // kernel level that may serve (lowered to what the processor runs): Portable is the
    // sample-by-sample reference, Sse2 and Avx2 take eight pixels at a time, Wide sixteen.
    void Prepare(int components, int lumaH, int lumaV, int cbH, int cbV, int crH, int crV,
        ostrelin::KernelLevel level);

    // Converts `rows` x `columns` pixels of the MCU's planes (luminance, Cb, Cr, each
    // 8 x lumaH samples a row). Row i goes to firstRow - i x rowStride: the picture is built
    // bottom row first. The eight-pixel path writes up to 8 bytes past a row's last pixel.
    // `flatChroma`: every Cb and every Cr sample of the MCU equals its first one (its chroma
    // blocks had DC coefficients only), so one set of terms serves the whole MCU.
    void Convert(const std::array<McuPlane, 3>& planes, int rows, int columns,
        std::uint8_t* firstRow, std::size_t rowStride, bool flatChroma);

private:
    void ConvertWide(const std::array<McuPlane, 3>& planes, int rows, std::uint8_t* firstRow,
        std::size_t rowStride, bool flatChroma);

    int components_ = 3;
    int planeWidth_ = 8;
    int cbRatio_ = 1;
    int crRatio_ = 1;
    int chromaRows_ = 8;
    int chromaColumns_ = 8;
    bool halfWidth_ = false;
    bool wide_ = false;
    // Where the processor has byte permutes, the wide conversion writes sixteen pixels at once.
    bool permutes_ = false;
    // Chroma sample index for each MCU row and column, from the sampling ratios.
    std::array<std::uint8_t, 32> cbRowOf_ {}, cbColumnOf_ {}, crRowOf_ {}, crColumnOf_ {};
    // Chroma terms of one MCU's chroma samples for the wide conversion, in the planes' layout.
    std::array<std::int16_t, kMcuPlaneSamples> blueTerms_ {}, greenTerms_ {}, redTerms_ {};
};
