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
        for (std::uint64_t r = 0; r < 256; ++r) {
            const std::uint64_t divisor = std::max<std::uint64_t>(r, 1);
            gains[k][r] = static_cast<std::uint32_t>((mean * 65536 + divisor - 1) / divisor);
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
            const std::uint32_t quotient = (value * gains[k][reference[i + k]]) >> 16;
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

OSTRELIN_WIDE_GAINS inline __m512i DivideBlock(
    __m512i value, __m512i divisor, __m512i offsets, const std::uint32_t* gains)
{
    const __m512i gain = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), kAllLanes,
        _mm512_maskz_add_epi32(kAllLanes, divisor, offsets), gains, 4);
    const __m512i product = _mm512_maskz_mullo_epi32(kAllLanes, value, gain);
    return _mm512_maskz_min_epu32(
        kAllLanes, _mm512_maskz_srli_epi32(kAllLanes, product, 16), _mm512_set1_epi32(255));
}

// Sixteen samples at a time: their gains gathered from the three channels' tables laid end to
// end, lane j of a block that starts at sample s taking channel (s + j) % 3.
OSTRELIN_WIDE_GAINS void DivideWide(std::uint8_t* values, const std::uint8_t* reference,
    std::size_t samples, const std::uint32_t* gains)
{
    __m512i offsets[3];
    for (unsigned phase = 0; phase < 3; ++phase) {
        alignas(64) std::int32_t lanes[16];
        for (unsigned j = 0; j < 16; ++j)
            lanes[j] = static_cast<std::int32_t>((phase + j) % 3 * 256);
        offsets[phase] = _mm512_load_si512(lanes);
    }
    std::size_t i = 0;
    unsigned phase = 0;
    for (; i + 16 <= samples; i += 16, phase = (phase + 1) % 3) {
        _mm512_mask_cvtepi32_storeu_epi8(values + i, kAllLanes,
            DivideBlock(Widen(values + i), Widen(reference + i), offsets[phase], gains));
    }
    if (i < samples) {
        // The tail from copies: nothing outside the row is read, and the masked store writes
        // nothing behind it.
        const auto mask = static_cast<__mmask16>(_bzhi_u32(0xFFFFu, unsigned(samples - i)));
        std::uint8_t tailValues[16] {};
        std::uint8_t tailDivisors[16] {};
        std::copy(values + i, values + samples, tailValues);
        std::copy(reference + i, reference + samples, tailDivisors);
        _mm512_mask_cvtepi32_storeu_epi8(values + i, mask,
            DivideBlock(Widen(tailValues), Widen(tailDivisors), offsets[phase], gains));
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
        DivideWide(to, reference, 3 * pixels, gains[0].data());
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
