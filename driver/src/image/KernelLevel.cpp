// Which build of the driver's pixel kernels runs.
#include "image/KernelLevel.h"

namespace ostrelin {

KernelLevel BestKernelLevel()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    // The processor is probed once, on the first call; every later call reads the stored level.
    static const KernelLevel best = [] {
        // Wide needs all five features together; lacking any one falls through to the AVX2 test.
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
            && __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi")
            && __builtin_cpu_supports("bmi2"))
            return KernelLevel::Wide;
        if (__builtin_cpu_supports("avx2"))
            return KernelLevel::Avx2;
        return KernelLevel::Sse2;
    }();
    return best;
#else
    return KernelLevel::Portable;
#endif
}

KernelLevel UsableKernelLevel(KernelLevel wanted)
{
    const KernelLevel best = BestKernelLevel();
    // Levels rank by their declaration order, so the lower one wins: Wide wanted on an AVX2-only
    // processor gives Avx2.
    return wanted < best ? wanted : best;
}

} // namespace ostrelin
