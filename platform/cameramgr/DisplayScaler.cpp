// Scaling live frames for display, one thread, one pass per shown row.
#include "platform/cameramgr/DisplayScaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

// Where shown pixel `i` of `out` falls between two of `in` pixels: the pixel centres are
// aligned, as a bilinear resize of the whole picture aligns them.
struct Tap
{
    int first = 0;
    int second = 0;
    int weight = 0; // of `second`, in 256ths
};

Tap TapAt(int i, int in, int out)
{
    const double at = std::max(0.0, (i + 0.5) * in / out - 0.5);
    Tap tap;
    tap.first = int(at);
    tap.weight = int(std::lround((at - tap.first) * 256.0));
    if (tap.weight == 256)
        ++tap.first, tap.weight = 0;
    if (tap.first >= in - 1)
        tap.first = in - 1, tap.weight = 0;
    tap.second = std::min(tap.first + 1, in - 1);
    return tap;
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void BgrToBgrxAvx2(
    const std::uint8_t* bgr, std::uint8_t* bgrx, int count)
{
    // Eight pixels a step: two 12-byte groups, one per 128-bit lane, each spread to 16 bytes.
    const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0,
        1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i alpha = _mm256_set1_epi32(int(kOpaque));
    int i = 0;
    // The second load reads 16 bytes from pixel i + 4, four bytes past the step's own.
    for (; i + 10 <= count; i += 8) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr + 3 * i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr + 3 * i + 12));
        const __m256i both = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(bgrx + 4 * i),
            _mm256_or_si256(_mm256_shuffle_epi8(both, spread), alpha));
    }
    BgrToBgrxPortable(bgr + 3 * i, bgrx + 4 * i, count - i);
}
#endif

// One shown row from a source row: each pixel between the two source pixels at byte offsets
// `left` and `right`, `weight` 256ths of the way.
void BlendColumnsPortable(const std::uint8_t* row, const int* left, const int* right,
    const int* weight, std::uint8_t* out, int from, int to)
{
    for (int x = from; x < to; ++x) {
        const std::uint8_t* a = row + left[x];
        const std::uint8_t* b = row + right[x];
        const unsigned wb = unsigned(weight[x]), wa = 256u - wb;
        const std::uint32_t pixel = ((a[0] * wa + b[0] * wb + 128) >> 8)
            | ((a[1] * wa + b[1] * wb + 128) >> 8) << 8 | ((a[2] * wa + b[2] * wb + 128) >> 8) << 16
            | kOpaque;
        std::memcpy(out + 4 * x, &pixel, 4);
    }
}

#if defined(__x86_64__)
// a + ((b - a) x w + 128) >> 8 in 16-bit lanes, which is (a x (256 - w) + b x w + 128) >> 8
// exactly: the rounded high half of (b - a) x 128 x w over 2^15 is the floored term, and
// w stays under 256.
__attribute__((target("avx2"))) inline __m256i Blend(__m256i a, __m256i b, __m256i w)
{
    return _mm256_add_epi16(
        a, _mm256_mulhrs_epi16(_mm256_slli_epi16(_mm256_sub_epi16(b, a), 7), w));
}

// Eight pixels a step. A shown pixel's two source pixels are neighbours (or it takes the
// first alone, weight 0), so one 8-byte gather brings both; a step may read two bytes past
// the pixel at `right`, and `to` keeps it inside the row. `weights` holds each pixel's
// weight in four 16-bit words.
__attribute__((target("avx2"))) int BlendColumnsAvx2(const std::uint8_t* row, const int* left,
    const std::uint64_t* weights, std::uint8_t* out, int to)
{
    // Per 128-bit lane, two gathered pixels pairs' first and second pixels as 16-bit B,G,R,0.
    const __m256i firstOf = _mm256_setr_epi8(0, -1, 1, -1, 2, -1, -1, -1, 8, -1, 9, -1, 10, -1, -1,
        -1, 0, -1, 1, -1, 2, -1, -1, -1, 8, -1, 9, -1, 10, -1, -1, -1);
    const __m256i secondOf = _mm256_setr_epi8(3, -1, 4, -1, 5, -1, -1, -1, 11, -1, 12, -1, 13, -1,
        -1, -1, 3, -1, 4, -1, 5, -1, -1, -1, 11, -1, 12, -1, 13, -1, -1, -1);
    const __m256i alpha = _mm256_set1_epi32(int(kOpaque));
    const auto* base = reinterpret_cast<const long long*>(row);
    int x = 0;
    for (; x + 8 <= to; x += 8) {
        const __m256i low = _mm256_i32gather_epi64(
            base, _mm_loadu_si128(reinterpret_cast<const __m128i*>(left + x)), 1);
        const __m256i high = _mm256_i32gather_epi64(
            base, _mm_loadu_si128(reinterpret_cast<const __m128i*>(left + x + 4)), 1);
        const __m256i lowMix
            = Blend(_mm256_shuffle_epi8(low, firstOf), _mm256_shuffle_epi8(low, secondOf),
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + x)));
        const __m256i highMix
            = Blend(_mm256_shuffle_epi8(high, firstOf), _mm256_shuffle_epi8(high, secondOf),
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + x + 4)));
        // Packing pairs the lanes as pixels 0 1 4 5 | 2 3 6 7; the permute restores the order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(lowMix, highMix), 0xD8);
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(out + 4 * x), _mm256_or_si256(packed, alpha));
    }
    return x;
}

// a + ((b - a) x w + 128) >> 8 in the 16-bit lanes of 512-bit registers, as Blend.
__attribute__((target("avx512f,avx512bw"))) inline __m512i Blend512(__m512i a, __m512i b, __m512i w)
{
    return _mm512_add_epi16(
        a, _mm512_mulhrs_epi16(_mm512_slli_epi16(_mm512_sub_epi16(b, a), 7), w));
}

// Eight pixels a step without gathers: while their source pixels lie within 64 bytes of
// the first one's (always under 2:1), one load and two byte permutes bring every pixel's
// pair as 16-bit B,G,R,0. Stops at the first block that would read past `rowBytes` or
// spread wider; returns the pixels done.
__attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vl"))) int BlendColumnsWide(
    const std::uint8_t* row, std::size_t rowBytes, const int* left, const std::uint64_t* weights,
    std::uint8_t* out, int to)
{
    // Each pixel's offset (in the low byte of its 64-bit lane) copied to the lane's bytes,
    // plus the bytes of its first and of its second pixel; the mask keeps B,G,R's low bytes.
    const __m512i spread = _mm512_setr_epi64(0, 0x0808080808080808ll, 0, 0x0808080808080808ll, 0,
        0x0808080808080808ll, 0, 0x0808080808080808ll);
    const __m512i firstOf = _mm512_set1_epi64(0x0000000200010000ll);
    const __m512i secondOf = _mm512_set1_epi64(0x0000000500040003ll);
    const __mmask64 lowBytes = 0x1515151515151515ull;
    const __m256i alpha = _mm256_set1_epi32(int(kOpaque));
    int x = 0;
    for (; x + 8 <= to; x += 8) {
        const int first = left[x];
        if (std::size_t(first) + 64 > rowBytes || left[x + 7] + 6 - first > 64)
            break;
        const __m256i offsets
            = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(left + x)),
                _mm256_set1_epi32(first));
        const __m512i at = _mm512_shuffle_epi8(_mm512_maskz_cvtepu32_epi64(0xFF, offsets), spread);
        const __m512i bytes = _mm512_loadu_si512(row + first);
        const __m512i a
            = _mm512_maskz_permutexvar_epi8(lowBytes, _mm512_add_epi8(at, firstOf), bytes);
        const __m512i b
            = _mm512_maskz_permutexvar_epi8(lowBytes, _mm512_add_epi8(at, secondOf), bytes);
        const __m512i mixed = Blend512(a, b, _mm512_loadu_si512(weights + x));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * x),
            _mm256_or_si256(_mm512_maskz_cvtepi16_epi8(0xFFFFFFFFu, mixed), alpha));
    }
    return x;
}

// The vertical blend of two rows, 32 bytes a step; returns the bytes done.
__attribute__((target("avx2"))) std::size_t BlendRowsAvx2(const std::uint8_t* row,
    const std::uint8_t* next, unsigned below, std::uint8_t* out, std::size_t bytes)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i w = _mm256_set1_epi16(short(below));
    std::size_t i = 0;
    for (; i + 32 <= bytes; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(next + i));
        const __m256i low = Blend(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero), w);
        const __m256i high = Blend(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero), w);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(low, high));
    }
    return i;
}
#endif

bool Avx2Usable(imagekit::SimdLevel level)
{
    return imagekit::UsableSimdLevel(level) >= imagekit::SimdLevel::Avx2;
}

void BlendColumns(const std::uint8_t* row, std::size_t rowBytes, const int* left, const int* right,
    const int* weight, const std::uint64_t* weights, std::uint8_t* out, int count,
    imagekit::SimdLevel level)
{
    int x = 0;
#if defined(__x86_64__)
    if (Avx2Usable(level)) {
        // Offsets grow with x: the wide steps stop before the first pixel whose gathered
        // eight bytes would end past the row.
        int safe = count;
        while (safe > 0 && std::size_t(left[safe - 1]) + 8 > rowBytes)
            --safe;
        if (imagekit::UsableSimdLevel(level) == imagekit::SimdLevel::Wide)
            x = BlendColumnsWide(row, rowBytes, left, weights, out, safe);
        x += BlendColumnsAvx2(row, left + x, weights + x, out + 4 * x, safe - x);
    }
#else
    (void)rowBytes, (void)weights, (void)level;
#endif
    BlendColumnsPortable(row, left, right, weight, out, x, count);
}

// Row `row` blended `below` 256ths of the way to `next`.
void BlendRows(const std::uint8_t* row, const std::uint8_t* next, unsigned below, std::uint8_t* out,
    std::size_t bytes, imagekit::SimdLevel level)
{
    std::size_t i = 0;
#if defined(__x86_64__)
    if (Avx2Usable(level))
        i = BlendRowsAvx2(row, next, below, out, bytes);
#else
    (void)level;
#endif
    const unsigned above = 256u - below;
    // 16-bit arithmetic throughout (255 x 256 + 128 fits), so it vectorises.
    for (; i < bytes; ++i)
        out[i] = std::uint8_t(std::uint16_t(row[i] * above + next[i] * below + 128) >> 8);
}

// Two rows of B,G,R pixels halved both ways: each output pixel the rounded mean of a 2 x 2
// box, from `pixels` output pixels on.
void HalvePortable(
    const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int from, int pixels)
{
    for (int x = from; x < pixels; ++x) {
        const std::uint8_t* p = a + 6 * x;
        const std::uint8_t* q = b + 6 * x;
        const std::uint8_t blue = std::uint8_t((p[0] + p[3] + q[0] + q[3] + 2) >> 2);
        const std::uint8_t green = std::uint8_t((p[1] + p[4] + q[1] + q[4] + 2) >> 2);
        const std::uint8_t red = std::uint8_t((p[2] + p[5] + q[2] + q[5] + 2) >> 2);
        out[3 * x] = blue, out[3 * x + 1] = green, out[3 * x + 2] = red;
    }
}

#if defined(__x86_64__)
// Twelve bytes from `p` into each 128-bit lane (16 are read).
__attribute__((target("avx2"))) inline __m256i LoadTwelveTwice(const std::uint8_t* p)
{
    return _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12)), 1);
}

// Four output pixels a step, two per 128-bit lane from 12 bytes of each row; each step
// stores 14 bytes, the last two of them scratch the next step overwrites. Returns the
// pixels done; the caller leaves room for the scratch bytes.
__attribute__((target("avx2"))) int HalveAvx2(const std::uint8_t* a, const std::uint8_t* b,
    std::uint8_t* out, int pixels, std::size_t readable)
{
    // The first and the second pixel of each pair, widened to 16 bits.
    const __m256i first = _mm256_setr_epi8(0, -1, 1, -1, 2, -1, 6, -1, 7, -1, 8, -1, -1, -1, -1, -1,
        0, -1, 1, -1, 2, -1, 6, -1, 7, -1, 8, -1, -1, -1, -1, -1);
    const __m256i second = _mm256_setr_epi8(3, -1, 4, -1, 5, -1, 9, -1, 10, -1, 11, -1, -1, -1, -1,
        -1, 3, -1, 4, -1, 5, -1, 9, -1, 10, -1, 11, -1, -1, -1, -1, -1);
    const __m256i two = _mm256_set1_epi16(2);
    int x = 0;
    // A step reads 28 bytes of each row.
    for (; x + 4 <= pixels && std::size_t(6 * x + 28) <= readable; x += 4) {
        const __m256i p = LoadTwelveTwice(a + 6 * x);
        const __m256i q = LoadTwelveTwice(b + 6 * x);
        const __m256i sum = _mm256_add_epi16(
            _mm256_add_epi16(_mm256_shuffle_epi8(p, first), _mm256_shuffle_epi8(p, second)),
            _mm256_add_epi16(_mm256_shuffle_epi8(q, first), _mm256_shuffle_epi8(q, second)));
        const __m256i mean = _mm256_srli_epi16(_mm256_add_epi16(sum, two), 2);
        const __m256i bytes = _mm256_packus_epi16(mean, mean);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 3 * x), _mm256_castsi256_si128(bytes));
        _mm_storel_epi64(
            reinterpret_cast<__m128i*>(out + 3 * x + 6), _mm256_extracti128_si256(bytes, 1));
    }
    return x;
}
#endif
} // namespace

void BgrToBgrxPortable(const std::uint8_t* bgr, std::uint8_t* bgrx, int count)
{
    for (int i = 0; i < count; ++i, bgr += 3, bgrx += 4) {
        const std::uint32_t pixel = bgr[0] | bgr[1] << 8 | bgr[2] << 16 | kOpaque;
        std::memcpy(bgrx, &pixel, 4);
    }
}

void BgrToBgrx(const std::uint8_t* bgr, std::uint8_t* bgrx, int count, imagekit::SimdLevel level)
{
#if defined(__x86_64__)
    if (Avx2Usable(level)) {
        BgrToBgrxAvx2(bgr, bgrx, count);
        return;
    }
#else
    (void)level;
#endif
    BgrToBgrxPortable(bgr, bgrx, count);
}

const std::uint8_t* DisplayScaler::ReducedRow(const BgrPicture& source, int index)
{
    if (factor_ == 1)
        return source.bits + std::size_t(index) * source.stride;
    const int slot = index & 1;
    std::vector<std::uint8_t>& out = reduced_[slot];
    if (reducedIndex_[slot] == index)
        return out.data();
    const int k = factor_;
    // Two scratch bytes past the row for the wide halving's last store.
    out.resize(std::size_t(reducedWidth_) * 3 + 2);
    if (k == 2) {
        // The common zoom-out, straight from the two rows.
        const std::uint8_t* a = source.bits + std::size_t(2 * index) * source.stride;
        const std::uint8_t* b = a + source.stride;
        int x = 0;
#if defined(__x86_64__)
        if (Avx2Usable(level_))
            x = HalveAvx2(a, b, out.data(), reducedWidth_, std::size_t(source.width) * 3);
#endif
        HalvePortable(a, b, out.data(), x, reducedWidth_);
        reducedIndex_[slot] = index;
        return out.data();
    }
    const std::size_t bytes = std::size_t(reducedWidth_) * std::size_t(k) * 3;
    // Column sums of the box's rows first: a contiguous pass the compiler widens. Local
    // pointers, as byte stores could otherwise alias the vectors' own.
    columnSums_.assign(bytes, 0);
    std::uint16_t* sums = columnSums_.data();
    for (int r = 0; r < k; ++r) {
        const std::uint8_t* row = source.bits + std::size_t(index * k + r) * source.stride;
        for (std::size_t i = 0; i < bytes; ++i)
            sums[i] = std::uint16_t(sums[i] + row[i]);
    }
    std::uint8_t* reduced = out.data();
    // The box's mean by a 32-bit fixed-point reciprocal: sums stay under 2^24, so the
    // product fits 64 bits, and even a 256 x 256 box rounds as a division would.
    const std::uint64_t area = std::uint64_t(k) * std::uint64_t(k);
    const std::uint64_t reciprocal = ((std::uint64_t(1) << 32) + area / 2) / area;
    const auto mean = [&](std::uint32_t sum) {
        return std::uint8_t(std::min<std::uint64_t>(255, (sum * reciprocal + (1u << 31)) >> 32));
    };
    // Each pixel's three bytes are computed before any is stored: a byte store may alias
    // the sums, which would otherwise be read again after every one.
    const auto store = [](std::uint8_t* at, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
        at[0] = b, at[1] = g, at[2] = r;
    };
    for (int x = 0; x < reducedWidth_; ++x, reduced += 3) {
        std::uint32_t b = 0, g = 0, r = 0;
        for (int m = 0; m < k; ++m, sums += 3)
            b += sums[0], g += sums[1], r += sums[2];
        store(reduced, mean(b), mean(g), mean(r));
    }
    reducedIndex_[slot] = index;
    return out.data();
}

void DisplayScaler::Scale(
    const BgrPicture& source, int width, int height, int left, int top, const BgrxPicture& out)
{
    if (source.width < 1 || source.height < 1 || width < 1 || height < 1)
        return;
    const int right = std::min(width, left + out.width);
    const int bottom = std::min(height, top + out.height);
    if (left < 0 || top < 0 || right <= left || bottom <= top)
        return;
    // Column sums are 16-bit: 256 rows of 255 still fit.
    factor_ = std::clamp(std::min(source.width / width, source.height / height), 1, 256);
    reducedWidth_ = source.width / factor_;
    const int reducedHeight = source.height / factor_;
    reducedIndex_[0] = reducedIndex_[1] = -1;

    const bool sameWidth = width == reducedWidth_;
    if (!sameWidth) {
        left_.resize(std::size_t(width));
        right_.resize(std::size_t(width));
        weight_.resize(std::size_t(width));
        weights_.resize(std::size_t(width));
        for (int x = 0; x < width; ++x) {
            const Tap tap = TapAt(x, reducedWidth_, width);
            left_[std::size_t(x)] = 3 * tap.first;
            right_[std::size_t(x)] = 3 * tap.second;
            weight_[std::size_t(x)] = tap.weight;
            weights_[std::size_t(x)] = std::uint64_t(tap.weight) * 0x0001000100010001ull;
        }
    }
    const std::size_t rowBytes = std::size_t(reducedWidth_) * 3;
    blended_.resize(rowBytes);
    std::uint8_t* blended = blended_.data();

    for (int y = top; y < bottom; ++y) {
        const Tap tap = TapAt(y, reducedHeight, height);
        const std::uint8_t* row = ReducedRow(source, tap.first);
        if (tap.weight != 0) {
            const std::uint8_t* next = ReducedRow(source, tap.second);
            BlendRows(row, next, unsigned(tap.weight), blended, rowBytes, level_);
            row = blended;
        }
        std::uint8_t* line = out.bits + std::size_t(y - top) * out.stride;
        if (sameWidth)
            BgrToBgrx(row + 3 * left, line, right - left, level_);
        else
            BlendColumns(row, rowBytes, left_.data() + left, right_.data() + left,
                weight_.data() + left, weights_.data() + left, line, right - left, level_);
    }
}
