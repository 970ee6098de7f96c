// Exact per-channel counts of the 8-bit values of BGR rows, kept by one thread at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ostrelin {

// Counts kept in four interleaved sets: neighbouring pixels of a smooth picture mostly share
// their values, and one set would make every increment wait for the one before it.
struct SampleCounts
{
    static constexpr std::size_t kSets = 4;
    using Channels = std::array<std::array<std::uint32_t, 256>, 3>;
    std::array<Channels, kSets> sets {};

    // The four sets added into `total`; a plain element-wise sum, so it runs wide.
    void AddTo(Channels& total) const
    {
        for (const Channels& set : sets)
            for (std::size_t k = 0; k < 3; ++k)
                for (std::size_t v = 0; v < 256; ++v)
                    total[k][v] += set[k][v];
    }
};

// Counts the values of a row of `pixels` BGR pixels, channel by channel.
void CountSamples(const std::uint8_t* from, std::size_t pixels, SampleCounts& counts);

} // namespace ostrelin
