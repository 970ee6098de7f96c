// The sensor-noise kernel: the wide-register path against the plain loop, and the scale of
// the noise it adds.
#include "platform/cameramgr/SensorNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Random sigmas with the largest the table holds in the brightest sixteenth, to saturate
// both ends.
NoiseSigmas RandomSigmas(std::mt19937& random)
{
    std::uniform_int_distribution<int> byte(0, 255);
    NoiseSigmas sigmas {};
    for (auto& s : sigmas)
        s = std::uint8_t(byte(random));
    sigmas[15] = 255;
    return sigmas;
}

// A row of `count` bytes to make noisy: the specimen, the output's old content (black,
// white and random in turn) and the deviates.
struct NoisyRow
{
    std::vector<std::uint8_t> specimen, out;
    std::vector<std::int8_t> deviates;
};

NoisyRow RandomRow(std::size_t count, std::mt19937& random)
{
    std::uniform_int_distribution<int> byte(0, 255);
    NoisyRow row {std::vector<std::uint8_t>(count), std::vector<std::uint8_t>(count),
        std::vector<std::int8_t>(count)};
    for (std::size_t i = 0; i < count; ++i) {
        row.specimen[i] = std::uint8_t(byte(random));
        row.out[i] = std::uint8_t(i % 3 == 0 ? 0 : i % 3 == 1 ? 255 : byte(random));
        row.deviates[i] = std::int8_t(byte(random) - 128);
    }
    return row;
}

// Lengths around the 32-byte step, so the plain tail runs too.
constexpr std::size_t kLengths[] = {0, 1, 31, 32, 33, 95, 4099};

} // namespace

TEST(SensorNoise, WideRegisterPathMatchesThePlainLoop)
{
    std::mt19937 random(11);
    NoiseSigmas sigmas = RandomSigmas(random);
    sigmas[0] = 0; // no noise at all in the darkest sixteenth
    for (const std::size_t count : kLengths) {
        SCOPED_TRACE(count);
        const NoisyRow row = RandomRow(count, random);
        std::vector<std::uint8_t> wide = row.out, plain = row.out;
        AddNoise(wide.data(), row.specimen.data(), row.deviates.data(), count, sigmas);
        AddNoisePortable(plain.data(), row.specimen.data(), row.deviates.data(), count, sigmas);
        EXPECT_EQ(wide, plain);
    }
}

TEST(SensorNoise, CopyingWithNoiseGivesTheInPlaceResultAtEveryLevel)
{
    std::mt19937 random(17);
    const NoiseSigmas sigmas = RandomSigmas(random);
    const auto best = imagekit::BestSimdLevel();
    for (const auto level :
        {imagekit::SimdLevel::Portable, imagekit::SimdLevel::Avx2, imagekit::SimdLevel::Wide}) {
        if (level > best)
            continue;
        for (const std::size_t count : kLengths) {
            SCOPED_TRACE(testing::Message() << "level " << int(level) << ", " << count);
            const NoisyRow row = RandomRow(count, random);
            std::vector<std::uint8_t> in = row.out;
            const std::uint8_t* specimen = row.specimen.data();
            const std::int8_t* deviates = row.deviates.data();
            std::vector<std::uint8_t> expected = in;
            AddNoisePortable(expected.data(), specimen, deviates, count, sigmas);
            // Whatever the output held before must not leak into the result.
            std::vector<std::uint8_t> out(count, 0x5A);
            CopyWithNoise(in.data(), out.data(), specimen, deviates, count, sigmas, level);
            EXPECT_EQ(out, expected);
            EXPECT_EQ(in, row.out) << "the source row is only read";
            CopyWithNoise(in.data(), in.data(), specimen, deviates, count, sigmas, level);
            EXPECT_EQ(in, expected) << "in place";
        }
    }
}

TEST(SensorNoise, AddsUnbiasedNoiseOfTheTablesSize)
{
    // Eight quarters of a level are two levels; a mid-grey row does not clip.
    NoiseSigmas sigmas {};
    sigmas.fill(8);
    SensorNoise noise(3);
    const std::size_t bytes = 30000;
    const std::vector<std::uint8_t> specimen(bytes, 128);
    double sum = 0, squares = 0;
    const int rows = 20;
    std::vector<std::uint8_t> first;
    for (int r = 0; r < rows; ++r) {
        std::vector<std::uint8_t> row(bytes, 128);
        noise.AddToRow(row.data(), specimen.data(), bytes, sigmas);
        for (const std::uint8_t v : row) {
            sum += v - 128.0;
            squares += (v - 128.0) * (v - 128.0);
        }
        if (r == 0)
            first = row;
        else
            EXPECT_NE(row, first) << "every row draws a fresh stretch";
    }
    const double n = double(bytes) * rows;
    EXPECT_NEAR(sum / n, 0.0, 0.05); // rounding half up leaves a trace
    EXPECT_NEAR(std::sqrt(squares / n), 2.0, 0.1);

    // The same seed gives the same noise.
    SensorNoise again(3);
    std::vector<std::uint8_t> row(bytes, 128);
    again.AddToRow(row.data(), specimen.data(), bytes, sigmas);
    EXPECT_EQ(row, first);

    // Copying a row with noise draws the same stretch as adding it in place.
    SensorNoise copying(3);
    const std::vector<std::uint8_t> clean(bytes, 128);
    std::vector<std::uint8_t> copied(bytes, 0);
    copying.CopyRowWithNoise(clean.data(), copied.data(), specimen.data(), bytes, sigmas);
    EXPECT_EQ(copied, first);
}
