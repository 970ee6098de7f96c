// The block inverse transform eight lanes at a time, for blocks whose values keep 32-bit lanes
// exact.
#include "mjpeg/WideIdct.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

namespace {

constexpr int W1 = 2841;
constexpr int W2 = 2676;
constexpr int W3 = 2408;
constexpr int W5 = 1609;
constexpr int W6 = 1108;
constexpr int W7 = 565;

// Coefficients within this bound keep every row-pass intermediate inside 32 bits (the largest,
// 181 x (x4 + x5), stays below 1.95e9). Odd and even row-pass rows have separate bounds for the
// column pass: odd rows feed the 181 products, even rows the (W2 + W6) ones.
constexpr int kCoefficientBound = 1024;
constexpr int kOddRowBound = 8192;
constexpr int kEvenRowBound = 262144;

#define MJPEG_AVX2 __attribute__((target("avx2")))

MJPEG_AVX2 inline __m256i Mul(__m256i v, int factor)
{
    return _mm256_mullo_epi32(v, _mm256_set1_epi32(factor));
}

// Lanes of `low` and `high` within 16 bits, side by side as 16-bit pairs for Dot.
MJPEG_AVX2 inline __m256i Pair(__m256i low, __m256i high)
{
    return _mm256_blend_epi16(low, _mm256_slli_epi32(high, 16), 0xAA);
}

// lowFactor x low + highFactor x high of a Pair in one multiply-add: the butterflies'
// products of the transform, exact in 32 bits.
MJPEG_AVX2 inline __m256i Dot(__m256i pair, int lowFactor, int highFactor)
{
    return _mm256_madd_epi16(pair,
        _mm256_set1_epi32(static_cast<int>(
            static_cast<std::uint32_t>(highFactor) << 16 | static_cast<std::uint16_t>(lowFactor))));
}

MJPEG_AVX2 inline void Transpose(__m256i* r)
{
    const __m256i t0 = _mm256_unpacklo_epi32(r[0], r[1]);
    const __m256i t1 = _mm256_unpackhi_epi32(r[0], r[1]);
    const __m256i t2 = _mm256_unpacklo_epi32(r[2], r[3]);
    const __m256i t3 = _mm256_unpackhi_epi32(r[2], r[3]);
    const __m256i t4 = _mm256_unpacklo_epi32(r[4], r[5]);
    const __m256i t5 = _mm256_unpackhi_epi32(r[4], r[5]);
    const __m256i t6 = _mm256_unpacklo_epi32(r[6], r[7]);
    const __m256i t7 = _mm256_unpackhi_epi32(r[6], r[7]);
    const __m256i u0 = _mm256_unpacklo_epi64(t0, t2);
    const __m256i u1 = _mm256_unpackhi_epi64(t0, t2);
    const __m256i u2 = _mm256_unpacklo_epi64(t1, t3);
    const __m256i u3 = _mm256_unpackhi_epi64(t1, t3);
    const __m256i u4 = _mm256_unpacklo_epi64(t4, t6);
    const __m256i u5 = _mm256_unpackhi_epi64(t4, t6);
    const __m256i u6 = _mm256_unpacklo_epi64(t5, t7);
    const __m256i u7 = _mm256_unpackhi_epi64(t5, t7);
    r[0] = _mm256_permute2x128_si256(u0, u4, 0x20);
    r[1] = _mm256_permute2x128_si256(u1, u5, 0x20);
    r[2] = _mm256_permute2x128_si256(u2, u6, 0x20);
    r[3] = _mm256_permute2x128_si256(u3, u7, 0x20);
    r[4] = _mm256_permute2x128_si256(u0, u4, 0x31);
    r[5] = _mm256_permute2x128_si256(u1, u5, 0x31);
    r[6] = _mm256_permute2x128_si256(u2, u6, 0x31);
    r[7] = _mm256_permute2x128_si256(u3, u7, 0x31);
}

// abs of INT32_MIN stays negative: magnitudes are compared unsigned, so it counts as too large.
MJPEG_AVX2 inline bool AtMost(__m256i largest, int bound)
{
    const __m256i over = _mm256_cmpgt_epi32(_mm256_xor_si256(largest, _mm256_set1_epi32(INT32_MIN)),
        _mm256_set1_epi32(bound ^ INT32_MIN));
    return _mm256_testz_si256(over, over) != 0;
}

MJPEG_AVX2 inline bool Within(const __m256i* v, int first, int step, int bound)
{
    __m256i largest = _mm256_abs_epi32(v[first]);
    for (int i = first + step; i < 8; i += step)
        largest = _mm256_max_epu32(largest, _mm256_abs_epi32(v[i]));
    return AtMost(largest, bound);
}

// The row pass on eight rows at once: s[k] holds value k of every row. The coefficients lie
// within 16 bits, so each butterfly's pair of products is one multiply-add:
// W7 (a + b) + (W1 - W7) a = W1 a + W7 b, and likewise for the others.
MJPEG_AVX2 inline void RowPass(__m256i* s)
{
    __m256i x0 = _mm256_add_epi32(_mm256_slli_epi32(s[0], 11), _mm256_set1_epi32(128));
    __m256i x1 = _mm256_slli_epi32(s[4], 11);
    const __m256i odd17 = Pair(s[1], s[7]);
    const __m256i odd53 = Pair(s[5], s[3]);
    const __m256i even26 = Pair(s[2], s[6]);
    __m256i x4 = Dot(odd17, W1, W7);
    __m256i x5 = Dot(odd17, W7, -W1);
    __m256i x6 = Dot(odd53, W5, W3);
    __m256i x7 = Dot(odd53, W3, -W5);
    __m256i x2 = Dot(even26, W6, -W2);
    __m256i x3 = Dot(even26, W2, W6);

    __m256i x8 = _mm256_add_epi32(x0, x1);
    x0 = _mm256_sub_epi32(x0, x1);
    x1 = _mm256_add_epi32(x4, x6);
    x4 = _mm256_sub_epi32(x4, x6);
    x6 = _mm256_add_epi32(x5, x7);
    x5 = _mm256_sub_epi32(x5, x7);

    x7 = _mm256_add_epi32(x8, x3);
    x8 = _mm256_sub_epi32(x8, x3);
    x3 = _mm256_add_epi32(x0, x2);
    x0 = _mm256_sub_epi32(x0, x2);
    const __m256i round = _mm256_set1_epi32(128);
    x2 = _mm256_srai_epi32(_mm256_add_epi32(Mul(_mm256_add_epi32(x4, x5), 181), round), 8);
    x4 = _mm256_srai_epi32(_mm256_add_epi32(Mul(_mm256_sub_epi32(x4, x5), 181), round), 8);

    s[0] = _mm256_srai_epi32(_mm256_add_epi32(x7, x1), 8);
    s[1] = _mm256_srai_epi32(_mm256_add_epi32(x3, x2), 8);
    s[2] = _mm256_srai_epi32(_mm256_add_epi32(x0, x4), 8);
    s[3] = _mm256_srai_epi32(_mm256_add_epi32(x8, x6), 8);
    s[4] = _mm256_srai_epi32(_mm256_sub_epi32(x8, x6), 8);
    s[5] = _mm256_srai_epi32(_mm256_sub_epi32(x0, x4), 8);
    s[6] = _mm256_srai_epi32(_mm256_sub_epi32(x3, x2), 8);
    s[7] = _mm256_srai_epi32(_mm256_sub_epi32(x7, x1), 8);
}

MJPEG_AVX2 inline void ColumnPass(
    const __m256i* s, std::int16_t* out, int outStride, std::int32_t offset)
{
    const __m256i four = _mm256_set1_epi32(4);
    __m256i x0 = _mm256_add_epi32(_mm256_slli_epi32(s[0], 8), _mm256_set1_epi32(8192));
    __m256i x1 = _mm256_slli_epi32(s[4], 8);
    __m256i x2 = s[6];
    __m256i x3 = s[2];
    __m256i x4 = s[1];
    __m256i x5 = s[7];
    __m256i x6 = s[5];
    __m256i x7 = s[3];

    // The odd rows lie within 8192, so their butterflies are multiply-adds as in the row pass;
    // the even rows may not fit 16 bits and keep 32-bit products.
    const __m256i odd15 = Pair(x4, x5);
    const __m256i odd53 = Pair(x6, x7);
    x4 = _mm256_srai_epi32(_mm256_add_epi32(Dot(odd15, W1, W7), four), 3);
    x5 = _mm256_srai_epi32(_mm256_add_epi32(Dot(odd15, W7, -W1), four), 3);
    x6 = _mm256_srai_epi32(_mm256_add_epi32(Dot(odd53, W5, W3), four), 3);
    x7 = _mm256_srai_epi32(_mm256_add_epi32(Dot(odd53, W3, -W5), four), 3);

    __m256i x8 = _mm256_add_epi32(x0, x1);
    x0 = _mm256_sub_epi32(x0, x1);
    x1 = _mm256_add_epi32(Mul(_mm256_add_epi32(x3, x2), W6), four);
    x2 = _mm256_srai_epi32(_mm256_sub_epi32(x1, Mul(x2, W2 + W6)), 3);
    x3 = _mm256_srai_epi32(_mm256_add_epi32(x1, Mul(x3, W2 - W6)), 3);
    x1 = _mm256_add_epi32(x4, x6);
    x4 = _mm256_sub_epi32(x4, x6);
    x6 = _mm256_add_epi32(x5, x7);
    x5 = _mm256_sub_epi32(x5, x7);

    x7 = _mm256_add_epi32(x8, x3);
    x8 = _mm256_sub_epi32(x8, x3);
    x3 = _mm256_add_epi32(x0, x2);
    x0 = _mm256_sub_epi32(x0, x2);
    const __m256i round = _mm256_set1_epi32(128);
    x2 = _mm256_srai_epi32(_mm256_add_epi32(Mul(_mm256_add_epi32(x4, x5), 181), round), 8);
    x4 = _mm256_srai_epi32(_mm256_add_epi32(Mul(_mm256_sub_epi32(x4, x5), 181), round), 8);

    const __m256i low = _mm256_set1_epi32(-256);
    const __m256i high = _mm256_set1_epi32(255);
    const __m256i raise = _mm256_set1_epi32(offset);
    const __m256i rows[8] = {_mm256_add_epi32(x7, x1), _mm256_add_epi32(x3, x2),
        _mm256_add_epi32(x0, x4), _mm256_add_epi32(x8, x6), _mm256_sub_epi32(x8, x6),
        _mm256_sub_epi32(x0, x4), _mm256_sub_epi32(x3, x2), _mm256_sub_epi32(x7, x1)};
    __m256i samples[8];
    for (int i = 0; i < 8; ++i) {
        const __m256i clipped
            = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(rows[i], 14), low), high);
        samples[i] = _mm256_add_epi32(clipped, raise);
    }
    // Two rows to 16 bits at a time (the samples lie within -256..383, so the pack never
    // saturates): the pack interleaves their halves, the permute puts each row back together.
    for (int i = 0; i < 8; i += 2) {
        const __m256i pair
            = _mm256_permute4x64_epi64(_mm256_packs_epi32(samples[i], samples[i + 1]), 0xD8);
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(out + i * outStride), _mm256_castsi256_si128(pair));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (i + 1) * outStride),
            _mm256_extracti128_si256(pair, 1));
    }
}

} // namespace

MJPEG_AVX2 WideIdctResult IdctBlockWide(std::int32_t* coefficients, std::int32_t* rowPass,
    std::int16_t* out, int outStride, std::int32_t offset)
{
    // The bound is checked as the rows are loaded: a loop of plain loads is taken for a copy
    // and done in 16-byte pieces through the stack, which the wide loads then wait for.
    __m256i v[8];
    v[0] = _mm256_load_si256(reinterpret_cast<const __m256i*>(coefficients));
    __m256i largest = _mm256_abs_epi32(v[0]);
    for (int i = 1; i < 8; ++i) {
        v[i] = _mm256_load_si256(reinterpret_cast<const __m256i*>(coefficients + 8 * i));
        largest = _mm256_max_epu32(largest, _mm256_abs_epi32(v[i]));
    }
    if (!AtMost(largest, kCoefficientBound))
        return WideIdctResult::NotDone;
    // Eight stores written out: as a loop they are taken for a memset of 256 bytes, which
    // becomes a string instruction whose start-up costs more than the stores.
    const __m256i zero = _mm256_setzero_si256();
    auto* rows = reinterpret_cast<__m256i*>(coefficients);
    _mm256_store_si256(rows + 0, zero);
    _mm256_store_si256(rows + 1, zero);
    _mm256_store_si256(rows + 2, zero);
    _mm256_store_si256(rows + 3, zero);
    _mm256_store_si256(rows + 4, zero);
    _mm256_store_si256(rows + 5, zero);
    _mm256_store_si256(rows + 6, zero);
    _mm256_store_si256(rows + 7, zero);
    Transpose(v); // v[k]: value k of every row
    RowPass(v);
    Transpose(v); // v[r]: row r of the row pass
    if (!Within(v, 1, 2, kOddRowBound) || !Within(v, 0, 2, kEvenRowBound)) {
        for (int i = 0; i < 8; ++i)
            _mm256_store_si256(reinterpret_cast<__m256i*>(rowPass + 8 * i), v[i]);
        return WideIdctResult::RowsOnly;
    }
    ColumnPass(v, out, outStride, offset);
    return WideIdctResult::Done;
}

#else

WideIdctResult IdctBlockWide(std::int32_t*, std::int32_t*, std::int16_t*, int, std::int32_t)
{
    return WideIdctResult::NotDone;
}

#endif
