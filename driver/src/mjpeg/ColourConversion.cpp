// The colour conversion of one MCU: luminance and chroma samples to BGR pixels.
#include "mjpeg/ColourConversion.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

#if defined(__x86_64__)
#define MJPEG_BYTE_PERMUTES __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,bmi2")))
#endif

inline std::uint8_t ClampByte(std::int32_t value)
{
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

// 256 x Y is a multiple of 256, so (256 Y + t) >> 8 = Y + (t >> 8) exactly: each chroma sample's
// three terms are worked out once and shared by the luminance samples it covers.
struct ChromaTerms
{
    std::int32_t blue;
    std::int32_t green;
    std::int32_t red;
};

inline ChromaTerms TermsOf(std::int32_t cb, std::int32_t cr)
{
    // The system's own 8-bit fixed-point coefficients, not the usual JFIF ones.
    return {(411 * cb - 29 * cr) >> 8, (-159 * cb - 220 * cr) >> 8, (367 * cr + 18 * cb) >> 8};
}

inline void PutPixel(std::uint8_t* out, std::int32_t luminance, const ChromaTerms& terms)
{
    out[0] = ClampByte(luminance + terms.blue);
    out[1] = ClampByte(luminance + terms.green);
    out[2] = ClampByte(luminance + terms.red);
}

// One row of an MCU whose chroma samples each cover `HRatio` luminance columns.
template <int HRatio>
void ConvertRow(const std::int16_t* luma, const std::int16_t* cbRow, const std::int16_t* crRow,
    std::uint8_t* out, int columns)
{
    int j = 0;
    for (int k = 0; j + HRatio <= columns; ++k) {
        const ChromaTerms terms = TermsOf(cbRow[k], crRow[k]);
        for (int t = 0; t < HRatio; ++t, ++j)
            PutPixel(out + 3 * j, luma[j], terms);
    }
    if (j < columns) {
        const ChromaTerms terms = TermsOf(cbRow[j / HRatio], crRow[j / HRatio]);
        for (; j < columns; ++j)
            PutPixel(out + 3 * j, luma[j], terms);
    }
}

} // namespace

void McuColourConverter::Prepare(int components, int lumaH, int lumaV, int cbH, int cbV, int crH,
    int crV, ostrelin::KernelLevel level)
{
    level = ostrelin::UsableKernelLevel(level);
    components_ = components;
    planeWidth_ = 8 * lumaH;
    cbRatio_ = lumaH / cbH;
    crRatio_ = lumaH / crH;
    chromaRows_ = 8 * cbV;
    chromaColumns_ = 8 * cbH;
    halfWidth_ = cbH != lumaH;
    for (int i = 0; i < 8 * lumaV; ++i) {
        cbRowOf_[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i / (lumaV / cbV));
        crRowOf_[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i / (lumaV / crV));
    }
    for (int j = 0; j < planeWidth_; ++j) {
        cbColumnOf_[static_cast<std::size_t>(j)] = static_cast<std::uint8_t>(j / cbRatio_);
        crColumnOf_[static_cast<std::size_t>(j)] = static_cast<std::uint8_t>(j / crRatio_);
    }
#if defined(__x86_64__)
    permutes_ = level >= ostrelin::KernelLevel::Wide;
#endif
#if defined(__SSE2__)
    wide_ = level >= ostrelin::KernelLevel::Sse2
        && (components == 1 || (cbH == crH && cbV == crV && (cbRatio_ == 1 || cbRatio_ == 2)));
#else
    wide_ = false;
#endif
}

void McuColourConverter::Convert(const std::array<McuPlane, 3>& planes, int rows, int columns,
    std::uint8_t* firstRow, std::size_t rowStride, bool flatChroma)
{
#if defined(__SSE2__)
    if (wide_ && columns == planeWidth_) {
        ConvertWide(planes, rows, firstRow, rowStride, flatChroma);
        return;
    }
#else
    (void)flatChroma;
#endif
    for (int i = 0; i < rows; ++i) {
        std::uint8_t* out = firstRow - static_cast<std::size_t>(i) * rowStride;
        const std::int16_t* luma = planes[0].data() + i * planeWidth_;
        if (components_ == 1) {
            for (int j = 0; j < columns; ++j) {
                const std::uint8_t grey = ClampByte(luma[j]);
                out[3 * j] = out[3 * j + 1] = out[3 * j + 2] = grey;
            }
            continue;
        }
        const std::int16_t* cbRow
            = planes[1].data() + cbRowOf_[static_cast<std::size_t>(i)] * planeWidth_;
        const std::int16_t* crRow
            = planes[2].data() + crRowOf_[static_cast<std::size_t>(i)] * planeWidth_;
        if (cbRatio_ == crRatio_ && cbRatio_ == 1) {
            ConvertRow<1>(luma, cbRow, crRow, out, columns);
        } else if (cbRatio_ == crRatio_ && cbRatio_ == 2) {
            ConvertRow<2>(luma, cbRow, crRow, out, columns);
        } else {
            for (int j = 0; j < columns; ++j) {
                PutPixel(out + 3 * j, luma[j],
                    TermsOf(cbRow[cbColumnOf_[static_cast<std::size_t>(j)]],
                        crRow[crColumnOf_[static_cast<std::size_t>(j)]]));
            }
        }
    }
}

#if defined(__SSE2__)

namespace {

__m128i LoadSamples(const std::int16_t* samples)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples));
}

// Multiplies each (cb, cr) pair by (cbFactor, crFactor) and adds, exactly as TermsOf does.
__m128i Terms(__m128i pairsLow, __m128i pairsHigh, std::int16_t cbFactor, std::int16_t crFactor)
{
    const __m128i factors = _mm_set1_epi32(
        static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(crFactor)) << 16
            | static_cast<std::uint16_t>(cbFactor)));
    return _mm_packs_epi32(_mm_srai_epi32(_mm_madd_epi16(pairsLow, factors), 8),
        _mm_srai_epi32(_mm_madd_epi16(pairsHigh, factors), 8));
}

// Four BGR0 pixels to 12 bytes at `out`; writes 2 more bytes behind them.
void StorePixels(std::uint8_t* out, __m128i pixels)
{
    const auto low = static_cast<std::uint64_t>(_mm_cvtsi128_si64(pixels));
    const auto high
        = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(pixels, pixels)));
    const std::uint64_t first = (low & 0xFFFFFFu) | ((low >> 8) & 0xFFFFFF000000u);
    const std::uint64_t second = (high & 0xFFFFFFu) | ((high >> 8) & 0xFFFFFF000000u);
    std::memcpy(out, &first, 8);
    std::memcpy(out + 6, &second, 8);
}

// Eight pixels from luminance and chroma terms (16-bit lanes); packing with unsigned saturation
// is the clamp to 0..255.
void StoreEight(std::uint8_t* out, __m128i luminance, __m128i blue, __m128i green, __m128i red)
{
    const __m128i b = _mm_packus_epi16(_mm_add_epi16(luminance, blue), blue);
    const __m128i g = _mm_packus_epi16(_mm_add_epi16(luminance, green), green);
    const __m128i r = _mm_packus_epi16(_mm_add_epi16(luminance, red), red);
    const __m128i bg = _mm_unpacklo_epi8(b, g);
    const __m128i r0 = _mm_unpacklo_epi8(r, _mm_setzero_si128());
    StorePixels(out, _mm_unpacklo_epi16(bg, r0));
    StorePixels(out + 12, _mm_unpackhi_epi16(bg, r0));
}

// HRatio is the pixels each term serves; 0 stands for one term serving the whole row.
template <int HRatio>
__m128i TermsForEight(const std::int16_t* terms, int column)
{
    if constexpr (HRatio == 0) {
        return _mm_set1_epi16(*terms);
    } else if constexpr (HRatio == 1) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(terms + column));
    } else {
        const __m128i half = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(terms + column / 2));
        return _mm_unpacklo_epi16(half, half);
    }
}

template <int HRatio>
void ConvertRowWide(const std::int16_t* luma, const std::int16_t* blue, const std::int16_t* green,
    const std::int16_t* red, std::uint8_t* out, int columns)
{
    for (int j = 0; j < columns; j += 8) {
        StoreEight(out + 3 * j, LoadSamples(luma + j), TermsForEight<HRatio>(blue, j),
            TermsForEight<HRatio>(green, j), TermsForEight<HRatio>(red, j));
    }
}

#if defined(__x86_64__)
// Sixteen luminance samples and chroma terms to bytes, clamped to 0..255 as ClampByte does.
// The zero-masked forms with every lane set: GCC 12's plain forms start from an undefined
// vector, which its sanitizer builds report as uninitialised.
MJPEG_BYTE_PERMUTES inline __m128i ChannelBytes(__m256i luminance, __m256i terms)
{
    const __m256i sum
        = _mm256_max_epi16(_mm256_add_epi16(luminance, terms), _mm256_setzero_si256());
    return _mm256_maskz_cvtusepi16_epi8(0xFFFF, sum);
}

// Terms of `pixels` (8 or 16) pixels from a row of chroma terms, each term serving HRatio
// pixels (0: the one term serves the whole row).
template <int HRatio>
MJPEG_BYTE_PERMUTES inline __m256i TermsForRow(const std::int16_t* terms, int column, int pixels)
{
    if constexpr (HRatio == 0) {
        return _mm256_set1_epi16(*terms);
    } else if constexpr (HRatio == 1) {
        if (pixels == 16)
            return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(terms + column));
        return _mm256_zextsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(terms + column)));
    } else {
        const __m256i spread = _mm256_maskz_cvtepu16_epi32(
            0xFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(terms + column / 2)));
        return _mm256_or_si256(spread, _mm256_slli_epi32(spread, 16));
    }
}

// Byte 3p + c of the output is pixel p of channel c, which sits at byte 16c + p.
alignas(64) constexpr std::array<std::uint8_t, 64> kInterleave = [] {
    std::array<std::uint8_t, 64> order {};
    for (std::size_t b = 0; b < 48; ++b)
        order[b] = static_cast<std::uint8_t>(b % 3 * 16 + b / 3);
    return order;
}();

// Byte 3p + c of a grey row is pixel p's byte.
alignas(64) constexpr std::array<std::uint8_t, 64> kTriplicate = [] {
    std::array<std::uint8_t, 64> order {};
    for (std::size_t b = 0; b < 48; ++b)
        order[b] = static_cast<std::uint8_t>(b / 3);
    return order;
}();

// Grey rows: each clamped luminance byte written three times by one permute.
MJPEG_BYTE_PERMUTES void ConvertGreyPermute(const std::int16_t* luma, int planeWidth, int rows,
    std::uint8_t* firstRow, std::size_t rowStride)
{
    const __m512i triplicate = _mm512_load_si512(kTriplicate.data());
    for (int i = 0; i < rows; ++i) {
        std::uint8_t* out = firstRow - static_cast<std::size_t>(i) * rowStride;
        for (int j = 0; j < planeWidth; j += 16) {
            const int pixels = planeWidth - j >= 16 ? 16 : planeWidth - j;
            const auto lanes
                = static_cast<__mmask16>(_bzhi_u32(0xFFFFu, static_cast<unsigned>(pixels)));
            const __m256i luminance = _mm256_maskz_loadu_epi16(lanes, luma + i * planeWidth + j);
            const __m512i grey
                = _mm512_zextsi128_si512(ChannelBytes(luminance, _mm256_setzero_si256()));
            _mm512_mask_storeu_epi8(out + 3 * j,
                _bzhi_u64(~0ull, static_cast<unsigned>(3 * pixels)),
                _mm512_maskz_permutexvar_epi8(~0ull, triplicate, grey));
        }
    }
}

// One MCU row: the three channels' bytes side by side in one register, interleaved to BGR with
// one byte permute and stored with a mask, so exactly 3 x columns bytes are written.
template <int HRatio>
MJPEG_BYTE_PERMUTES void ConvertRowPermute(const std::int16_t* luma, const std::int16_t* blue,
    const std::int16_t* green, const std::int16_t* red, std::uint8_t* out, int columns)
{
    const __m512i interleave = _mm512_load_si512(kInterleave.data());
    for (int j = 0; j < columns; j += 16) {
        const int pixels = columns - j >= 16 ? 16 : columns - j;
        const auto lanes
            = static_cast<__mmask16>(_bzhi_u32(0xFFFFu, static_cast<unsigned>(pixels)));
        const __m256i luminance = _mm256_maskz_loadu_epi16(lanes, luma + j);
        const __m256i b = TermsForRow<HRatio>(blue, j, pixels);
        const __m256i g = TermsForRow<HRatio>(green, j, pixels);
        const __m256i r = TermsForRow<HRatio>(red, j, pixels);
        __m512i planes = _mm512_zextsi128_si512(ChannelBytes(luminance, b));
        planes = _mm512_inserti32x4(planes, ChannelBytes(luminance, g), 1);
        planes = _mm512_inserti32x4(planes, ChannelBytes(luminance, r), 2);
        _mm512_mask_storeu_epi8(out + 3 * j, _bzhi_u64(~0ull, static_cast<unsigned>(3 * pixels)),
            _mm512_maskz_permutexvar_epi8(~0ull, interleave, planes));
    }
}
#endif

} // namespace

// A whole-width MCU eight pixels at a time; the same numbers as the sample-by-sample conversion.
void McuColourConverter::ConvertWide(const std::array<McuPlane, 3>& planes, int rows,
    std::uint8_t* firstRow, std::size_t rowStride, bool flatChroma)
{
    const int planeWidth = planeWidth_;
    auto rowOut = [&](int i) { return firstRow - static_cast<std::size_t>(i) * rowStride; };

#if defined(__x86_64__)
    if (permutes_ && components_ == 1) {
        ConvertGreyPermute(planes[0].data(), planeWidth, rows, firstRow, rowStride);
        return;
    }
#endif
    if (components_ == 1) {
        const __m128i zero = _mm_setzero_si128();
        for (int i = 0; i < rows; ++i) {
            const std::int16_t* luma = planes[0].data() + i * planeWidth;
            for (int j = 0; j < planeWidth; j += 8)
                StoreEight(rowOut(i) + 3 * j, LoadSamples(luma + j), zero, zero, zero);
        }
        return;
    }

    if (flatChroma) {
        // Most MCUs of a camera picture have flat chroma: one set of terms, no chroma plane
        // read at all.
        const ChromaTerms terms = TermsOf(planes[1][0], planes[2][0]);
        const auto blue = static_cast<std::int16_t>(terms.blue);
        const auto green = static_cast<std::int16_t>(terms.green);
        const auto red = static_cast<std::int16_t>(terms.red);
        for (int i = 0; i < rows; ++i) {
            const std::int16_t* luma = planes[0].data() + i * planeWidth;
#if defined(__x86_64__)
            if (permutes_) {
                ConvertRowPermute<0>(luma, &blue, &green, &red, rowOut(i), planeWidth);
                continue;
            }
#endif
            ConvertRowWide<0>(luma, &blue, &green, &red, rowOut(i), planeWidth);
        }
        return;
    }

    // Terms of every chroma sample once, in the planes' layout.
    for (int i = 0; i < chromaRows_; ++i) {
        for (int j = 0; j < chromaColumns_; j += 8) {
            const int at = i * planeWidth + j;
            const __m128i cb = LoadSamples(planes[1].data() + at);
            const __m128i cr = LoadSamples(planes[2].data() + at);
            const __m128i low = _mm_unpacklo_epi16(cb, cr);
            const __m128i high = _mm_unpackhi_epi16(cb, cr);
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(blueTerms_.data() + at), Terms(low, high, 411, -29));
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(greenTerms_.data() + at), Terms(low, high, -159, -220));
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(redTerms_.data() + at), Terms(low, high, 18, 367));
        }
    }
    for (int i = 0; i < rows; ++i) {
        const std::int16_t* luma = planes[0].data() + i * planeWidth;
        const int chromaRow = cbRowOf_[static_cast<std::size_t>(i)] * planeWidth;
#if defined(__x86_64__)
        if (permutes_) {
            if (halfWidth_)
                ConvertRowPermute<2>(luma, blueTerms_.data() + chromaRow,
                    greenTerms_.data() + chromaRow, redTerms_.data() + chromaRow, rowOut(i),
                    planeWidth);
            else
                ConvertRowPermute<1>(luma, blueTerms_.data() + chromaRow,
                    greenTerms_.data() + chromaRow, redTerms_.data() + chromaRow, rowOut(i),
                    planeWidth);
            continue;
        }
#endif
        if (halfWidth_) {
            ConvertRowWide<2>(luma, blueTerms_.data() + chromaRow, greenTerms_.data() + chromaRow,
                redTerms_.data() + chromaRow, rowOut(i), planeWidth);
        } else {
            ConvertRowWide<1>(luma, blueTerms_.data() + chromaRow, greenTerms_.data() + chromaRow,
                redTerms_.data() + chromaRow, rowOut(i), planeWidth);
        }
    }
}

#endif
