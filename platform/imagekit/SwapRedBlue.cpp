// The red/blue swap one pixel at a time, or 21 pixels (63 bytes) a step with one byte permute
// in a 512-bit register; the 64th byte maps to itself and is never stored.
#include "platform/imagekit/SwapRedBlue.h"

#include <array>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace imagekit {
namespace {

void SwapBytes(std::uint8_t* p, int count)
{
    for (int x = 0; x < count; ++x, p += 3)
        std::swap(p[0], p[2]);
}

#if defined(__x86_64__)
constexpr std::array<std::uint8_t, 64> SwapIndexes()
{
    std::array<std::uint8_t, 64> index {};
    for (int i = 0; i < 63; ++i)
        index[std::size_t(i)] = std::uint8_t(i - i % 3 + (2 - i % 3));
    index[63] = 63;
    return index;
}

alignas(64) constexpr std::array<std::uint8_t, 64> kSwap = SwapIndexes();

__attribute__((target("avx512f,avx512bw,avx512vbmi,bmi2"))) void SwapWide(
    std::uint8_t* p, int count)
{
    const __m512i index = _mm512_load_si512(kSwap.data());
    constexpr __mmask64 kStep = (1ull << 63) - 1;
    int x = 0;
    for (; x + 21 <= count; x += 21) {
        std::uint8_t* at = p + 3 * x;
        const __m512i in = _mm512_maskz_loadu_epi8(kStep, at);
        _mm512_mask_storeu_epi8(at, kStep, _mm512_mask_permutexvar_epi8(in, kStep, index, in));
    }
    if (x < count) {
        std::uint8_t* at = p + 3 * x;
        const __mmask64 mask = _bzhi_u64(~0ull, unsigned(3 * (count - x)));
        const __m512i in = _mm512_maskz_loadu_epi8(mask, at);
        _mm512_mask_storeu_epi8(at, mask, _mm512_mask_permutexvar_epi8(in, mask, index, in));
    }
}
#endif

} // namespace

void SwapRedBlue(std::uint8_t* p, int count, SimdLevel level)
{
#if defined(__x86_64__)
    if (UsableSimdLevel(level) == SimdLevel::Wide) {
        SwapWide(p, count);
        return;
    }
#endif
    (void)level;
    SwapBytes(p, count);
}

} // namespace imagekit
