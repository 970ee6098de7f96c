// Which build of the driver's pixel kernels runs: what the processor offers, or a lower one the
// tests choose so that every build is held to the same results.
#pragma once

namespace ostrelin {

enum class KernelLevel
{
    Portable, // plain C++, sample by sample
    Sse2, // 128-bit registers, the baseline of every x86-64 processor
    Avx2, // 256-bit registers
    Wide, // 512-bit registers with byte permutes (AVX-512 F, BW, VL, VBMI and BMI2)
};

// The highest level this processor runs.
KernelLevel BestKernelLevel();

// `wanted`, lowered to what the processor runs.
KernelLevel UsableKernelLevel(KernelLevel wanted);

} // namespace ostrelin
