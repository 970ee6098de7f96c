// Sensor noise for the simulated cameras' frames: the shot noise of the light collected
// and the read-out's own noise, drawn from a pre-drawn table of normal deviates at a fresh
// random offset for every row, so a frame costs one pass of small integer arithmetic
// (Qt-free).
#pragma once

#include "platform/imagekit/SimdLevel.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The noise's standard deviation per brightness of the specimen: entry k holds it for
// specimen levels 16k..16k+15, in quarters of an output level.
using NoiseSigmas = std::array<std::uint8_t, 16>;

class SensorNoise
{
public:
    // Electrons the sensor collects per specimen level at the reference exposure (20 ms),
    // and the read-out's noise in electrons: a small-pixel sensor of modest full well.
    static constexpr double kElectronsPerLevel = 25.0;
    static constexpr double kReadNoiseElectrons = 8.0;
    static constexpr double kReferenceExposureUs = 20000.0;

    // The same deviates and offsets for the same seed.
    explicit SensorNoise(std::uint32_t seed);

    // The standard deviation, in specimen levels, at specimen level `level` exposed for
    // `exposureUs`: fewer electrons for a shorter exposure mean relatively more shot noise,
    // and the read noise weighs more the fewer electrons there are. Gain amplifies the
    // result with the signal (the caller scales it by the pipeline's slope).
    static double SigmaAt(double level, double exposureUs);

    // Adds noise to a row of `bytes` output samples whose specimen samples are `specimen`
    // (the noise's size is looked up by them); a new random stretch of the table per call.
    void AddToRow(std::uint8_t* out, const std::uint8_t* specimen, std::size_t bytes,
        const NoiseSigmas& sigmas);
    // The same, with the row's noiseless samples read from `in` (which may be `out`): a row
    // copied and made noisy in one pass. The same stretch of the table as AddToRow's.
    void CopyRowWithNoise(const std::uint8_t* in, std::uint8_t* out, const std::uint8_t* specimen,
        std::size_t bytes, const NoiseSigmas& sigmas);

private:
    void Draw(std::size_t size);
    std::uint64_t Next();

    std::uint32_t seed_;
    std::uint64_t state_;
    std::vector<std::int8_t> deviates_; // standard normal x 32, clipped to +-127
};

// out[i] += deviate[i] x sigma(specimen[i]), rounded and saturated: (d x s + 64) >> 7 with
// d in 1/32 and s in 1/4 of their units. The plain loop is the reference the wide-register
// path is held to.
void AddNoise(std::uint8_t* out, const std::uint8_t* specimen, const std::int8_t* deviates,
    std::size_t count, const NoiseSigmas& sigmas);
void AddNoisePortable(std::uint8_t* out, const std::uint8_t* specimen, const std::int8_t* deviates,
    std::size_t count, const NoiseSigmas& sigmas);
// out[i] = in[i] plus the same noise (`in` may be `out`); every level gives the same bytes.
void CopyWithNoise(const std::uint8_t* in, std::uint8_t* out, const std::uint8_t* specimen,
    const std::int8_t* deviates, std::size_t count, const NoiseSigmas& sigmas,
    imagekit::SimdLevel level = imagekit::BestSimdLevel());
