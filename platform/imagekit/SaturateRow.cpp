// Saturation kernels: one pixel in float; 16 pixels at a time through OpenCV's portable
// 128-bit code; 64 pixels at a time in 512-bit registers, the channels split and joined with
// byte permutes. All keep the same float operations in the same order (no fused
// multiply-add: none of the builds enables it), so they round alike.
#include "platform/imagekit/SaturateRow.h"

#include <opencv2/core.hpp>
#include <opencv2/core/hal/intrin.hpp>

#include <algorithm>
#include <array>
#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace imagekit {

// With hi, lo the largest and smallest channel, sum = hi + lo and d = hi - lo, the HSL
// saturation on a 0..255 scale is S = 255 d / den with den = sum for L <= 127.5 and
// 510 - sum above. Keeping hue and lightness, every channel moves along its line through
// L = sum / 2:
//   v' = L + (v - L) * S' / S,  S' = clamp(S + s, 0, 255),
// and S' / S = clamp(255 d + s den, 0, 255 den) / (255 d). Grey pixels (d = 0) have v = L
// and stay as they are. The result is rounded once: floor((sum + f (2v - sum)) / 2 + 0.5).
void SaturatePixel(std::uint8_t* p, float s)
{
    const float b = p[0], g = p[1], r = p[2];
    const float hi = std::max(std::max(b, g), r), lo = std::min(std::min(b, g), r);
    const float sum = hi + lo, d = hi - lo, den = std::min(sum, 510.0f - sum);
    const float f = std::min(std::max(255.0f * d + s * den, 0.0f), 255.0f * den)
        / (255.0f * std::max(d, 1.0f));
    auto channel = [&](float v) {
        const float x = std::floor((sum + f * (2.0f * v - sum)) * 0.5f + 0.5f);
        return std::uint8_t(x < 0 ? 0 : (x > 255 ? 255 : x));
    };
    p[0] = channel(b);
    p[1] = channel(g);
    p[2] = channel(r);
}

namespace {

void SaturateRow128(std::uint8_t* p, int count, float s)
{
    int x = 0;
#if CV_SIMD128
    const cv::v_float32x4 vs = cv::v_setall_f32(s), v255 = cv::v_setall_f32(255.0f),
                          v510 = cv::v_setall_f32(510.0f), zero = cv::v_setzero_f32(),
                          one = cv::v_setall_f32(1.0f), two = cv::v_setall_f32(2.0f),
                          half = cv::v_setall_f32(0.5f);
    auto quarters = [](const cv::v_uint8x16& v, cv::v_float32x4 out[4]) {
        cv::v_uint16x8 low, high;
        cv::v_expand(v, low, high);
        cv::v_uint32x4 a, b, c, d;
        cv::v_expand(low, a, b);
        cv::v_expand(high, c, d);
        out[0] = cv::v_cvt_f32(cv::v_reinterpret_as_s32(a));
        out[1] = cv::v_cvt_f32(cv::v_reinterpret_as_s32(b));
        out[2] = cv::v_cvt_f32(cv::v_reinterpret_as_s32(c));
        out[3] = cv::v_cvt_f32(cv::v_reinterpret_as_s32(d));
    };
    auto pack = [](const cv::v_int32x4 q[4]) {
        return cv::v_pack_u(cv::v_pack(q[0], q[1]), cv::v_pack(q[2], q[3]));
    };
    for (; x + 16 <= count; x += 16) {
        cv::v_uint8x16 b, g, r;
        cv::v_load_deinterleave(p + 3 * x, b, g, r);
        const cv::v_uint8x16 hi = cv::v_max(b, cv::v_max(g, r)), lo = cv::v_min(b, cv::v_min(g, r));
        cv::v_float32x4 fb[4], fg[4], fr[4], fh[4], fl[4];
        quarters(b, fb);
        quarters(g, fg);
        quarters(r, fr);
        quarters(hi, fh);
        quarters(lo, fl);
        cv::v_int32x4 ob[4], og[4], orr[4];
        for (int q = 0; q < 4; ++q) {
            const cv::v_float32x4 sum = fh[q] + fl[q], d = fh[q] - fl[q];
            const cv::v_float32x4 den = cv::v_min(sum, v510 - sum);
            const cv::v_float32x4 f = cv::v_min(cv::v_max(v255 * d + vs * den, zero), v255 * den)
                / (v255 * cv::v_max(d, one));
            ob[q] = cv::v_floor((sum + f * (two * fb[q] - sum)) * half + half);
            og[q] = cv::v_floor((sum + f * (two * fg[q] - sum)) * half + half);
            orr[q] = cv::v_floor((sum + f * (two * fr[q] - sum)) * half + half);
        }
        cv::v_store_interleave(p + 3 * x, pack(ob), pack(og), pack(orr));
    }
#endif
    for (; x < count; ++x)
        SaturatePixel(p + 3 * x, s);
}

#if defined(__x86_64__)
#define QM_WIDE_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,bmi2")))

// Byte indexes that gather channel c of 64 BGR pixels from three 64-byte blocks: entry k is
// byte 3k + c, taken from the first two blocks by a two-source permute (7 index bits) and,
// where 3k + c >= 128, from the third by a masked one-source permute (6 index bits).
constexpr std::array<std::uint8_t, 64> SplitIndexes(int c)
{
    std::array<std::uint8_t, 64> index {};
    for (int k = 0; k < 64; ++k)
        index[std::size_t(k)] = std::uint8_t((3 * k + c) & 127);
    return index;
}

constexpr std::uint64_t ThirdBlockMask(int c)
{
    std::uint64_t mask = 0;
    for (int k = 0; k < 64; ++k)
        if (3 * k + c >= 128)
            mask |= 1ull << k;
    return mask;
}

// Byte indexes that interleave 64 blue, green and red bytes back into output block j:
// blue and green through a two-source permute (green at +64), red through a masked one.
constexpr std::array<std::uint8_t, 64> JoinIndexes(int j)
{
    std::array<std::uint8_t, 64> index {};
    for (int i = 0; i < 64; ++i) {
        const int byte = 64 * j + i, pixel = byte / 3, channel = byte % 3;
        index[std::size_t(i)] = std::uint8_t(pixel + (channel == 1 ? 64 : 0));
    }
    return index;
}

constexpr std::uint64_t RedMask(int j)
{
    std::uint64_t mask = 0;
    for (int i = 0; i < 64; ++i)
        if ((64 * j + i) % 3 == 2)
            mask |= 1ull << i;
    return mask;
}

alignas(64) constexpr std::array<std::array<std::uint8_t, 64>, 3> kSplit = {
    SplitIndexes(0), SplitIndexes(1), SplitIndexes(2)};
alignas(64) constexpr std::array<std::array<std::uint8_t, 64>, 3> kJoin = {
    JoinIndexes(0), JoinIndexes(1), JoinIndexes(2)};

QM_WIDE_TARGET inline __m512 Quarter(__m512i bytes, int q)
{
    __m128i part;
    switch (q) {
    case 0:
        part = _mm512_extracti32x4_epi32(bytes, 0);
        break;
    case 1:
        part = _mm512_extracti32x4_epi32(bytes, 1);
        break;
    case 2:
        part = _mm512_extracti32x4_epi32(bytes, 2);
        break;
    default:
        part = _mm512_extracti32x4_epi32(bytes, 3);
        break;
    }
    return _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(part));
}

QM_WIDE_TARGET inline __m128i ChannelOut(__m512 sum, __m512 f, __m512 v)
{
    const __m512 two = _mm512_set1_ps(2.0f), half = _mm512_set1_ps(0.5f);
    const __m512 x = _mm512_add_ps(
        _mm512_mul_ps(
            _mm512_add_ps(sum, _mm512_mul_ps(f, _mm512_sub_ps(_mm512_mul_ps(two, v), sum))), half),
        half);
    const __m512i whole
        = _mm512_cvttps_epi32(_mm512_roundscale_ps(x, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
    return _mm512_cvtusepi32_epi8(_mm512_max_epi32(whole, _mm512_setzero_si512()));
}

QM_WIDE_TARGET void SaturateRowWide(std::uint8_t* p, int count, float s)
{
    const __m512i split0 = _mm512_load_si512(kSplit[0].data());
    const __m512i split1 = _mm512_load_si512(kSplit[1].data());
    const __m512i split2 = _mm512_load_si512(kSplit[2].data());
    const __m512i join0 = _mm512_load_si512(kJoin[0].data());
    const __m512i join1 = _mm512_load_si512(kJoin[1].data());
    const __m512i join2 = _mm512_load_si512(kJoin[2].data());
    const __m512 vs = _mm512_set1_ps(s), v255 = _mm512_set1_ps(255.0f),
                 v510 = _mm512_set1_ps(510.0f), zero = _mm512_setzero_ps(),
                 one = _mm512_set1_ps(1.0f);
    int x = 0;
    for (; x + 64 <= count; x += 64) {
        std::uint8_t* block = p + 3 * x;
        const __m512i z0 = _mm512_loadu_si512(block);
        const __m512i z1 = _mm512_loadu_si512(block + 64);
        const __m512i z2 = _mm512_loadu_si512(block + 128);
        const __m512i b = _mm512_mask_permutexvar_epi8(
            _mm512_permutex2var_epi8(z0, split0, z1), ThirdBlockMask(0), split0, z2);
        const __m512i g = _mm512_mask_permutexvar_epi8(
            _mm512_permutex2var_epi8(z0, split1, z1), ThirdBlockMask(1), split1, z2);
        const __m512i r = _mm512_mask_permutexvar_epi8(
            _mm512_permutex2var_epi8(z0, split2, z1), ThirdBlockMask(2), split2, z2);
        const __m512i hi = _mm512_max_epu8(b, _mm512_max_epu8(g, r));
        const __m512i lo = _mm512_min_epu8(b, _mm512_min_epu8(g, r));
        __m512i outB = _mm512_setzero_si512(), outG = outB, outR = outB;
        for (int q = 0; q < 4; ++q) {
            const __m512 fh = Quarter(hi, q), fl = Quarter(lo, q);
            const __m512 sum = _mm512_add_ps(fh, fl), d = _mm512_sub_ps(fh, fl);
            const __m512 den = _mm512_min_ps(sum, _mm512_sub_ps(v510, sum));
            const __m512 f = _mm512_div_ps(
                _mm512_min_ps(
                    _mm512_max_ps(
                        _mm512_add_ps(_mm512_mul_ps(v255, d), _mm512_mul_ps(vs, den)), zero),
                    _mm512_mul_ps(v255, den)),
                _mm512_mul_ps(v255, _mm512_max_ps(d, one)));
            const __m128i ob = ChannelOut(sum, f, Quarter(b, q));
            const __m128i og = ChannelOut(sum, f, Quarter(g, q));
            const __m128i orr = ChannelOut(sum, f, Quarter(r, q));
            switch (q) {
            case 0:
                outB = _mm512_inserti32x4(outB, ob, 0);
                outG = _mm512_inserti32x4(outG, og, 0);
                outR = _mm512_inserti32x4(outR, orr, 0);
                break;
            case 1:
                outB = _mm512_inserti32x4(outB, ob, 1);
                outG = _mm512_inserti32x4(outG, og, 1);
                outR = _mm512_inserti32x4(outR, orr, 1);
                break;
            case 2:
                outB = _mm512_inserti32x4(outB, ob, 2);
                outG = _mm512_inserti32x4(outG, og, 2);
                outR = _mm512_inserti32x4(outR, orr, 2);
                break;
            default:
                outB = _mm512_inserti32x4(outB, ob, 3);
                outG = _mm512_inserti32x4(outG, og, 3);
                outR = _mm512_inserti32x4(outR, orr, 3);
                break;
            }
        }
        _mm512_storeu_si512(block,
            _mm512_mask_permutexvar_epi8(
                _mm512_permutex2var_epi8(outB, join0, outG), RedMask(0), join0, outR));
        _mm512_storeu_si512(block + 64,
            _mm512_mask_permutexvar_epi8(
                _mm512_permutex2var_epi8(outB, join1, outG), RedMask(1), join1, outR));
        _mm512_storeu_si512(block + 128,
            _mm512_mask_permutexvar_epi8(
                _mm512_permutex2var_epi8(outB, join2, outG), RedMask(2), join2, outR));
    }
    if (x < count)
        SaturateRow128(p + 3 * x, count - x, s);
}
#endif

} // namespace

void SaturateRow(std::uint8_t* bgr, int count, float s, SimdLevel level)
{
#if defined(__x86_64__)
    if (UsableSimdLevel(level) == SimdLevel::Wide) {
        SaturateRowWide(bgr, count, s);
        return;
    }
#endif
    (void)level;
    SaturateRow128(bgr, count, s);
}

} // namespace imagekit
