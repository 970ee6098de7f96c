// The processor's vector level, asked once.
#include "platform/imagekit/SimdLevel.h"

namespace imagekit {

SimdLevel BestSimdLevel()
{
#if defined(__x86_64__)
    // The static is set on the first call only, so the processor is asked once; Wide needs all
    // four features, otherwise AVX2 or else Portable.
    static const SimdLevel level = __builtin_cpu_supports("avx512bw")
            && __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi")
            && __builtin_cpu_supports("bmi2")
        ? SimdLevel::Wide
        : (__builtin_cpu_supports("avx2") ? SimdLevel::Avx2 : SimdLevel::Portable);
    return level;
#else
    // Builds for other processors always report Portable, so every kernel takes its portable path
    // there.
    return SimdLevel::Portable;
#endif
}

} // namespace imagekit
