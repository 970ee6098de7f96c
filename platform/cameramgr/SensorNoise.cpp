// Shot and read noise from a pre-drawn table of normal deviates.
#include "platform/cameramgr/SensorNoise.h"

#include <algorithm>
#include <cmath>
#include <random>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Several rows' worth, so that rows taken at random offsets seldom line up, and small
// enough to stay in the second-level cache beside the pipeline's own tables.
constexpr std::size_t kMinimumDeviates = std::size_t(1) << 16;

// Advances `state` by a fixed increment and scrambles the result with xor-shifts and multiplies,
// so one seed always gives the same well-spread 64-bit sequence.
std::uint64_t SplitMix(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

#if defined(__x86_64__)
// v + ((d x s + 64) >> 7) in 16-bit lanes. `d` holds the deviate in its high byte, so it
// is d x 256, and the rounded high half of d x 256 x s over 2^15 is exactly that.
__attribute__((target("avx2"))) inline __m256i Noisy(__m256i v, __m256i s, __m256i d)
{
    return _mm256_add_epi16(v, _mm256_mulhrs_epi16(d, s));
}

// Handles whole 32-byte blocks only and returns how many bytes it did, leaving the tail to the
// caller; count 100 returns 96.
__attribute__((target("avx2"))) std::size_t AddNoiseAvx2(const std::uint8_t* in, std::uint8_t* out,
    const std::uint8_t* specimen, const std::int8_t* deviates, std::size_t count,
    const NoiseSigmas& sigmas)
{
    // shuffle_epi8 looks up within each 128-bit half, so the 16-entry table is copied into both
    // halves.
    const __m256i table = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(sigmas.data())));
    const __m256i lowNibble = _mm256_set1_epi8(0x0F);
    const __m256i zero = _mm256_setzero_si256();
    std::size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m256i level = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(specimen + i));
        // Shifting 16-bit lanes right by 4 and masking each byte with 0x0F leaves each byte's own
        // high nibble, specimen >> 4, indexing the table as the plain loop does.
        const __m256i sigma
            = _mm256_shuffle_epi8(table, _mm256_and_si256(_mm256_srli_epi16(level, 4), lowNibble));
        const __m256i deviate = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(deviates + i));
        const __m256i value = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        // Widened to 16 bits within each 128-bit lane; the pack below undoes the order.
        const __m256i low = Noisy(_mm256_unpacklo_epi8(value, zero),
            _mm256_unpacklo_epi8(sigma, zero), _mm256_unpacklo_epi8(zero, deviate));
        const __m256i high = Noisy(_mm256_unpackhi_epi8(value, zero),
            _mm256_unpackhi_epi8(sigma, zero), _mm256_unpackhi_epi8(zero, deviate));
        // packus saturates to 0..255 like the plain loop's clamp; the 16-bit sums cannot overflow,
        // as noise never exceeds (127 x 255 + 64) >> 7 = 253.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(low, high));
    }
    return i;
}
#endif

void AddNoiseFrom(const std::uint8_t* in, std::uint8_t* out, const std::uint8_t* specimen,
    const std::int8_t* deviates, std::size_t count, const NoiseSigmas& sigmas)
{
    for (std::size_t i = 0; i < count; ++i) {
        // Example: d 32 (one standard deviation) and s 8 (two levels) give (256 + 64) >> 7 = 2;
        // the +64 rounds to nearest.
        const int noise = (int(deviates[i]) * int(sigmas[specimen[i] >> 4]) + 64) >> 7;
        out[i] = std::uint8_t(std::clamp(int(in[i]) + noise, 0, 255));
    }
}

} // namespace

void AddNoisePortable(std::uint8_t* out, const std::uint8_t* specimen, const std::int8_t* deviates,
    std::size_t count, const NoiseSigmas& sigmas)
{
    // No level check: the whole range runs through the scalar loop.
    AddNoiseFrom(out, out, specimen, deviates, count, sigmas);
}

void AddNoise(std::uint8_t* out, const std::uint8_t* specimen, const std::int8_t* deviates,
    std::size_t count, const NoiseSigmas& sigmas)
{
    CopyWithNoise(out, out, specimen, deviates, count, sigmas);
}

void CopyWithNoise(const std::uint8_t* in, std::uint8_t* out, const std::uint8_t* specimen,
    const std::int8_t* deviates, std::size_t count, const NoiseSigmas& sigmas,
    imagekit::SimdLevel level)
{
    std::size_t i = 0;
#if defined(__x86_64__)
    // The wide path runs only when the level asked for is at least AVX2 and usable here; otherwise
    // i stays 0 and the scalar loop does everything.
    if (imagekit::UsableSimdLevel(level) >= imagekit::SimdLevel::Avx2)
        i = AddNoiseAvx2(in, out, specimen, deviates, count, sigmas);
#else
    (void)level;
#endif
    // Finishes whatever the wide path left, from the same offset in every array.
    AddNoiseFrom(in + i, out + i, specimen + i, deviates + i, count - i, sigmas);
}

SensorNoise::SensorNoise(std::uint32_t seed)
    : seed_(seed)
    , state_(seed)
{ }

double SensorNoise::SigmaAt(double level, double exposureUs)
{
    // Example at level 100: 20 ms gives 25 electrons per level, 2500 electrons and sqrt(2500 + 64)
    // / 25 ≈ 2.03 levels; 5 ms gives 6.25 per level and sqrt(625 + 64) / 6.25 ≈ 4.2. Exposures
    // below 1 µs count as 1, negative levels as 0.
    const double electronsPerLevel
        = kElectronsPerLevel * std::max(exposureUs, 1.0) / kReferenceExposureUs;
    const double electrons = std::max(level, 0.0) * electronsPerLevel;
    return std::sqrt(electrons + kReadNoiseElectrons * kReadNoiseElectrons) / electronsPerLevel;
}

void SensorNoise::Draw(std::size_t size)
{
    // Seeded from seed_ on every call, so a table redrawn larger starts with the same deviates as
    // before.
    std::mt19937 random(seed_);
    std::normal_distribution<double> normal;
    deviates_.resize(size);
    for (std::int8_t& d : deviates_)
        d = std::int8_t(std::clamp(std::lround(normal(random) * 32.0), -127L, 127L));
}

std::uint64_t SensorNoise::Next()
{
    return SplitMix(state_);
}

void SensorNoise::AddToRow(
    std::uint8_t* out, const std::uint8_t* specimen, std::size_t bytes, const NoiseSigmas& sigmas)
{
    CopyRowWithNoise(out, out, specimen, bytes, sigmas);
}

void SensorNoise::CopyRowWithNoise(const std::uint8_t* in, std::uint8_t* out,
    const std::uint8_t* specimen, std::size_t bytes, const NoiseSigmas& sigmas)
{
    // The table holds at least 65536 deviates and four rows' worth; it is redrawn only when a
    // longer row arrives.
    if (deviates_.size() < std::max(kMinimumDeviates, 4 * bytes))
        Draw(std::max(kMinimumDeviates, 4 * bytes));
    // The offset lies in 0..size - bytes, so the stretch always stays inside the table; 1000 bytes
    // of a 65536 table have 64537 possible starts.
    const std::size_t offset = std::size_t(Next() % (deviates_.size() - bytes + 1));
    CopyWithNoise(in, out, specimen, deviates_.data() + offset, bytes, sigmas);
}
