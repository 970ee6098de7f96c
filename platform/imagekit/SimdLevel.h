// Which build of a pixel kernel runs: what the processor offers, or a lower one the tests
// choose so that every build is held to the same results.
#pragma once

namespace imagekit {

enum class SimdLevel
{
    Portable, // the baseline instruction set of the build
    Avx2, // 256-bit registers
    Wide, // 512-bit registers with byte permutes (AVX-512 BW, VL, VBMI and BMI2)
};

// The highest level this processor runs.
SimdLevel BestSimdLevel();

// The level a kernel asked for `requested` runs: never above what the processor runs.
inline SimdLevel UsableSimdLevel(SimdLevel requested)
{
    const SimdLevel best = BestSimdLevel();
    return requested < best ? requested : best;
}

} // namespace imagekit
