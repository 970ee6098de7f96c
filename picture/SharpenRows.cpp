// Unsharp-mask row steps in 512-bit registers, 16 samples a lane group. The quotient by 1000
// is taken by a multiply by 0.001, floored, and corrected by one either way from the exact
// remainder, so it equals the integer division for every sum the blur can reach. The last
// step keeps the plain code's separate multiply and add (this file is built without fused
// multiply-add contraction), so it rounds as the plain code does.
#include "picture/SharpenRows.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace picture {

#if defined(__x86_64__)
// Functions with this target attribute may use AVX-512 intrinsics even though the rest of the file
// is built without them. Such functions may only run on a processor that has these extensions.
#define QM_WIDE_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,bmi2")))

namespace {

// If the float product falls just below a whole number, for example floor gives 2 for a sum of
// 3000, the remainder is 1000 and q is raised to 3. If it lands on 3 for a sum of 2999, the
// remainder is -1 and q is lowered to 2.
QM_WIDE_TARGET inline __m512 Over1000(__m512 sum)
{
    const __m512 thousand = _mm512_set1_ps(1000.0f), one = _mm512_set1_ps(1.0f);
    __m512 q = _mm512_roundscale_ps(
        _mm512_mul_ps(sum, _mm512_set1_ps(0.001f)), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    const __m512 rest = _mm512_fnmadd_ps(q, thousand, sum); // exact: whole numbers < 2^24
    // A remainder of 1000 or more means the floored product was one too low.
    q = _mm512_mask_add_ps(q, _mm512_cmp_ps_mask(rest, thousand, _CMP_GE_OQ), q, one);
    // A negative remainder means the product was rounded up past the true quotient, so q is one
    // too high.
    return _mm512_mask_sub_ps(q, _mm512_cmp_ps_mask(rest, _mm512_setzero_ps(), _CMP_LT_OQ), q, one);
}

// Only the masked bytes are loaded and the other lanes are zero, so a tail of fewer than 16
// samples reads nothing past its end. The bytes are widened as unsigned to 32-bit integers, then
// converted to float.
QM_WIDE_TARGET inline __m512 Bytes(const std::uint8_t* p, __mmask16 mask)
{
    return _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(_mm_maskz_loadu_epi8(mask, p)));
}

template <int R>
QM_WIDE_TARGET void BlurRow(
    const std::uint8_t* in, float* out, int count, int step, const SharpenTaps& taps)
{
    // The weights are broadcast once per row, with w[0] as the centre tap. The template parameter
    // R fixes both the array size and the loop bound.
    __m512 w[R + 1];
    for (int i = 0; i <= R; ++i)
        w[i] = _mm512_set1_ps(float(taps.weights[std::size_t(i)]));
    for (int j = 0; j < count; j += 16) {
        // Whole groups use all 16 lanes. For the last group, _bzhi keeps only the low count - j
        // bits; for example, count 37 at j 32 gives 5 lanes, mask 0x1f.
        const __mmask16 mask
            = count - j >= 16 ? __mmask16(0xffff) : __mmask16(_bzhi_u32(~0u, unsigned(count - j)));
        __m512 sum = _mm512_mul_ps(w[0], Bytes(in + j, mask));
        for (int i = 1; i <= R; ++i)
            sum = _mm512_fmadd_ps(w[i],
                _mm512_add_ps(Bytes(in + j - i * step, mask), Bytes(in + j + i * step, mask)), sum);
        _mm512_mask_storeu_ps(out + j, mask, Over1000(sum));
    }
}

template <int R>
QM_WIDE_TARGET void SharpenRow(const float* const* rows, const std::uint8_t* before,
    std::uint8_t* out, int count, float strength, const SharpenTaps& taps)
{
    __m512 w[R + 1];
    for (int i = 0; i <= R; ++i)
        w[i] = _mm512_set1_ps(float(taps.weights[std::size_t(i)]));
    const __m512 s = _mm512_set1_ps(strength), top = _mm512_set1_ps(255.0f);
    for (int j = 0; j < count; j += 16) {
        const __mmask16 mask
            = count - j >= 16 ? __mmask16(0xffff) : __mmask16(_bzhi_u32(~0u, unsigned(count - j)));
        // rows[R] is the centre row, and rows[R - i] and rows[R + i] are weighted together. This
        // is the vertical pass over the float rows from the horizontal pass.
        __m512 sum = _mm512_mul_ps(w[0], _mm512_maskz_loadu_ps(mask, rows[R] + j));
        for (int i = 1; i <= R; ++i)
            sum = _mm512_fmadd_ps(w[i],
                _mm512_add_ps(_mm512_maskz_loadu_ps(mask, rows[R - i] + j),
                    _mm512_maskz_loadu_ps(mask, rows[R + i] + j)),
                sum);
        // The blur is capped at 255 before it is compared with the byte.
        const __m512 blur = _mm512_min_ps(Over1000(sum), top);
        const __m512 value = Bytes(before + j, mask);
        // A value above its blur is pushed further up and one below it further down. For example,
        // v 100, b 90 and strength 0.5 give 105.
        const __m512 sharpened = _mm512_add_ps(_mm512_mul_ps(s, _mm512_sub_ps(value, blur)), value);
        // The conversion truncates toward zero, negatives are clamped to 0, and the unsigned
        // saturating pack caps the result at 255. For example, 300.7 becomes 255 and -4.2 becomes
        // 0.
        const __m512i whole
            = _mm512_max_epi32(_mm512_cvttps_epi32(sharpened), _mm512_setzero_si512());
        _mm_mask_storeu_epi8(out + j, mask, _mm512_cvtusepi32_epi8(whole));
    }
}

} // namespace

void BlurRowWide(const std::uint8_t* in, float* out, int count, int step, const SharpenTaps& taps)
{
    // Each radius has its own compiled instance. Any radius other than 0..4, negatives included,
    // runs as radius 5.
    switch (taps.radius) {
    case 0:
        return BlurRow<0>(in, out, count, step, taps);
    case 1:
        return BlurRow<1>(in, out, count, step, taps);
    case 2:
        return BlurRow<2>(in, out, count, step, taps);
    case 3:
        return BlurRow<3>(in, out, count, step, taps);
    case 4:
        return BlurRow<4>(in, out, count, step, taps);
    default:
        return BlurRow<5>(in, out, count, step, taps);
    }
}

void SharpenRowWide(const float* const* rows, const std::uint8_t* before, std::uint8_t* out,
    int count, float strength, const SharpenTaps& taps)
{
    // Radii map to instances the same way as for the blur, with anything outside 0..4 run as
    // radius 5.
    switch (taps.radius) {
    case 0:
        return SharpenRow<0>(rows, before, out, count, strength, taps);
    case 1:
        return SharpenRow<1>(rows, before, out, count, strength, taps);
    case 2:
        return SharpenRow<2>(rows, before, out, count, strength, taps);
    case 3:
        return SharpenRow<3>(rows, before, out, count, strength, taps);
    case 4:
        return SharpenRow<4>(rows, before, out, count, strength, taps);
    default:
        return SharpenRow<5>(rows, before, out, count, strength, taps);
    }
}
#endif

} // namespace picture
