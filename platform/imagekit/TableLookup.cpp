// Table look-up over byte runs: four-way unrolled bytes everywhere, and where the processor
// has byte permutes over 128 entries, the whole table held in four registers so a 64-byte
// block costs two permutes and a blend.
#include "platform/imagekit/TableLookup.h"

#include <immintrin.h>

namespace imagekit {
namespace {

void LookUpBytes(
    const std::uint8_t* in, std::uint8_t* out, std::size_t count, const std::uint8_t* table)
{
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const std::uint8_t a = table[in[i]], b = table[in[i + 1]], c = table[in[i + 2]],
                           d = table[in[i + 3]];
        out[i] = a;
        out[i + 1] = b;
        out[i + 2] = c;
        out[i + 3] = d;
    }
    for (; i < count; ++i)
        out[i] = table[in[i]];
}

#if defined(__x86_64__)
#define QM_BYTE_PERMUTES __attribute__((target("avx512f,avx512bw,avx512vbmi,bmi2")))

QM_BYTE_PERMUTES inline __m512i Permute(
    __m512i index, __m512i t0, __m512i t1, __m512i t2, __m512i t3)
{
    // Bits 0..6 pick among 128 entries; bit 7 picks the half of the table.
    const __m512i low = _mm512_permutex2var_epi8(t0, index, t1);
    const __m512i high = _mm512_permutex2var_epi8(t2, index, t3);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(index), low, high);
}

QM_BYTE_PERMUTES void LookUpPermute(
    const std::uint8_t* in, std::uint8_t* out, std::size_t count, const std::uint8_t* table)
{
    const __m512i t0 = _mm512_loadu_si512(table);
    const __m512i t1 = _mm512_loadu_si512(table + 64);
    const __m512i t2 = _mm512_loadu_si512(table + 128);
    const __m512i t3 = _mm512_loadu_si512(table + 192);
    std::size_t i = 0;
    for (; i + 64 <= count; i += 64)
        _mm512_storeu_si512(out + i, Permute(_mm512_loadu_si512(in + i), t0, t1, t2, t3));
    if (i < count) {
        // The tail through masked loads and stores: nothing outside the run is touched.
        const __mmask64 mask = _bzhi_u64(~0ull, unsigned(count - i));
        _mm512_mask_storeu_epi8(
            out + i, mask, Permute(_mm512_maskz_loadu_epi8(mask, in + i), t0, t1, t2, t3));
    }
}

#endif

} // namespace

void LookUp(const std::uint8_t* in, std::uint8_t* out, std::size_t count, const std::uint8_t* table,
    SimdLevel level)
{
#if defined(__x86_64__)
    if (UsableSimdLevel(level) == SimdLevel::Wide) {
        LookUpPermute(in, out, count, table);
        return;
    }
#endif
    LookUpBytes(in, out, count, table);
}

} // namespace imagekit
