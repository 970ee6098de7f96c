// Per-sample operations on an image's pixels: bit shift and flat-field division.
#include "image/ImagePixelOperations.h"

#include "image/Samples.h"

#include <algorithm>
#include <array>
#include <cstddef>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace ostrelin {

int ShiftImageBits(HdImageHeader& image, int bits)
{
    if (bits < -8 || bits > 8)
        return HD_BAD_ARGUMENT;
    // Other depths would be walked as 16-bit samples and run past the pixel area.
    if (image.bitsPerSample != 8 && image.bitsPerSample != 16)
        return HD_BAD_ARGUMENT;
    if (bits == 0 || !image.pixels)
        return HD_OK;

    const std::size_t samples = std::size_t {image.channelCount} * image.height * image.width;
    if (image.bitsPerSample == 8) {
        std::array<uint8_t, 256> table;
        for (int v = 0; v < 256; ++v)
            table[v] = static_cast<uint8_t>(bits > 0 ? std::min(v << bits, 255) : v >> -bits);
        for (std::size_t i = 0; i < samples; ++i)
            image.pixels[i] = table[image.pixels[i]];
    } else {
        for (std::size_t i = 0; i < samples; ++i) {
            const int v = LoadU16(image.pixels + 2 * i);
            const int shifted = bits > 0 ? std::min(v << bits, 65535) : v >> -bits;
            StoreU16(image.pixels + 2 * i, static_cast<uint16_t>(shifted));
        }
    }
    return HD_OK;
}

void ApplyFlatFieldDivide(HdImageHeader& image, const HdImageHeader& reference)
{
    if (!image.pixels || !reference.pixels || image.bitsPerSample != 8
        || reference.bitsPerSample != 8 || reference.width != image.width
        || reference.height != image.height || reference.channelCount != image.channelCount)
        return;
    const int channels = image.channelCount;
    const std::size_t pixels = std::size_t {image.width} * image.height;
    // A grey image scales by the reference's mean 1 (all three are equal for grey).
    std::array<int, 3> means {
        reference.channelMeans[0], reference.channelMeans[1], reference.channelMeans[2]};
    if (channels == 1)
        means[0] = reference.channelMeans[1];
    uint8_t* sample = image.pixels;
    const uint8_t* divisor = reference.pixels;
    for (std::size_t i = 0; i < pixels; ++i) {
        for (int k = 0; k < channels; ++k, ++sample, ++divisor) {
            const int mean = k < 3 ? means[k] : 0;
            // The reference never holds 0 (its zeros were raised to 1); a broken one
            // must still not divide by zero.
            const int r = std::max<int>(*divisor, 1);
            *sample = static_cast<uint8_t>(std::min(255, mean * *sample / r));
        }
    }
}

FlatFieldGains MakeFlatFieldGains(const HdImageHeader& reference)
{
    FlatFieldGains gains {};
    for (std::size_t k = 0; k < 3; ++k) {
        // An 8-bit reference's means are at most 255, which keeps value x gain in 32 bits.
        const std::uint64_t mean = std::min<std::uint16_t>(reference.channelMeans[k], 255);
        gains.means[k] = static_cast<std::uint32_t>(mean);
        for (std::uint64_t r = 0; r < 256; ++r) {
            const std::uint64_t divisor = std::max<std::uint64_t>(r, 1);
            gains.gains[k][r] = static_cast<std::uint32_t>((mean * 65536 + divisor - 1) / divisor);
        }
    }
    return gains;
}

namespace {

void FlatFieldBytes(const std::uint8_t* from, const std::uint8_t* reference, std::uint8_t* to,
    std::size_t pixels, const ChannelTables& gamma, const FlatFieldGains& gains)
{
    for (std::size_t i = 0; i < 3 * pixels; i += 3) {
        for (std::size_t k = 0; k < 3; ++k) {
            const std::uint32_t value = gamma[k][from[i + k]];
            const std::uint32_t quotient = (value * gains.gains[k][reference[i + k]]) >> 16;
            to[i + k] = static_cast<std::uint8_t>(std::min<std::uint32_t>(quotient, 255));
        }
    }
}

#if defined(__x86_64__)
#define OSTRELIN_WIDE_GAINS __attribute__((target("avx512f,bmi2")))

// The zero-masked forms with every lane set: GCC 12's plain forms start from an undefined
// vector, which its sanitizer builds report as uninitialised.
constexpr __mmask16 kAllLanes = 0xFFFF;

OSTRELIN_WIDE_GAINS inline __m512i Widen(const std::uint8_t* bytes)
{
    return _mm512_maskz_cvtepu8_epi32(
        kAllLanes, _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)));
}

// floor(q / r) for q = mean x value <= 65025 and 1 <= r <= 255 without a division or a table:
// t = (q + 1/2) x (1 / r) in single precision, truncated. The exact (q + 1/2) / r = (2q + 1) / 2r
// lies at least 1 / 2r from every integer, a fraction 1 / (2q + 1) >= 7.6e-6 of itself, and
// has the same integer part as q / r (adding 1/2r to a fraction of at most (r - 1) / r stays
// below 1). The computed t is within 2^-21 < 4.8e-7 of it relatively: the reciprocal estimate
// is within 2^-14, one Newton step leaves (2^-14)^2 plus two roundings of 2^-24 (2 - r x guess
// is formed with a single rounding, then multiplied), the product rounds once more, and
// q + 1/2 and r are exact in single precision. So the truncation lands on the right integer,
// whatever estimate the processor gives within its documented bound.
OSTRELIN_WIDE_GAINS inline __m512i DivideBlock(__m512i value, __m512i divisor, __m512 means)
{
    const __m512 r = _mm512_maskz_cvtepi32_ps(
        kAllLanes, _mm512_maskz_max_epi32(kAllLanes, divisor, _mm512_set1_epi32(1)));
    const __m512 guess = _mm512_maskz_rcp14_ps(kAllLanes, r);
    const __m512 reciprocal
        = _mm512_mul_ps(guess, _mm512_fnmadd_ps(r, guess, _mm512_set1_ps(2.0F)));
    const __m512 numerator = _mm512_add_ps(
        _mm512_mul_ps(_mm512_maskz_cvtepi32_ps(kAllLanes, value), means), _mm512_set1_ps(0.5F));
    const __m512i quotient
        = _mm512_maskz_cvttps_epi32(kAllLanes, _mm512_mul_ps(numerator, reciprocal));
    return _mm512_maskz_min_epi32(kAllLanes, quotient, _mm512_set1_epi32(255));
}

// Sixteen samples at a time, lane j of a block that starts at sample s taking the mean of
// channel (s + j) % 3.
OSTRELIN_WIDE_GAINS void DivideWide(std::uint8_t* values, const std::uint8_t* reference,
    std::size_t samples, const std::array<std::uint32_t, 3>& channelMeans)
{
    __m512 means[3];
    for (unsigned phase = 0; phase < 3; ++phase) {
        alignas(64) float lanes[16];
        for (unsigned j = 0; j < 16; ++j)
            lanes[j] = static_cast<float>(channelMeans[(phase + j) % 3]);
        means[phase] = _mm512_load_ps(lanes);
    }
    std::size_t i = 0;
    unsigned phase = 0;
    for (; i + 16 <= samples; i += 16, phase = (phase + 1) % 3) {
        _mm512_mask_cvtepi32_storeu_epi8(values + i, kAllLanes,
            DivideBlock(Widen(values + i), Widen(reference + i), means[phase]));
    }
    if (i < samples) {
        // The tail from copies: nothing outside the row is read, and the masked store writes
        // nothing behind it.
        const auto mask = static_cast<__mmask16>(_bzhi_u32(0xFFFFu, unsigned(samples - i)));
        std::uint8_t tailValues[16] {};
        std::uint8_t tailDivisors[16] {};
        std::copy(values + i, values + samples, tailValues);
        std::copy(reference + i, reference + samples, tailDivisors);
        _mm512_mask_cvtepi32_storeu_epi8(
            values + i, mask, DivideBlock(Widen(tailValues), Widen(tailDivisors), means[phase]));
    }
}

bool HasWideGains()
{
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("bmi2");
    return has;
}
#endif

} // namespace

void FlatFieldRow(const std::uint8_t* from, const std::uint8_t* reference, std::uint8_t* to,
    std::size_t pixels, const ChannelTables& gamma, const FlatFieldGains& gains)
{
#if defined(__x86_64__)
    if (HasWideGains()) {
        LookUpPixels(from, to, pixels, gamma, false);
        DivideWide(to, reference, 3 * pixels, gains.means);
        return;
    }
#endif
    FlatFieldBytes(from, reference, to, pixels, gamma, gains);
}

void FlatFieldRowPortable(const std::uint8_t* from, const std::uint8_t* reference, std::uint8_t* to,
    std::size_t pixels, const ChannelTables& gamma, const FlatFieldGains& gains)
{
    FlatFieldBytes(from, reference, to, pixels, gamma, gains);
}

} // namespace ostrelin
