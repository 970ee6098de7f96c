// Exact per-channel counts of the 8-bit values of BGR rows, kept by one thread at a time.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// Counts eight pixels held in three little-endian words, pixel 0 in the low byte of the first.
// Each value is taken out of a register: a load per value on top of each increment's own load
// and store held the count to the processor's memory ports.
inline void CountEightPixels(
    std::uint64_t first, std::uint64_t second, std::uint64_t third, SampleCounts& counts)
{
    static_assert(8 % SampleCounts::kSets == 0);
    const std::array<std::uint64_t, 3> words {first, second, third};
#pragma GCC unroll 24
    for (std::size_t i = 0; i < 24; ++i) {
        const auto value = static_cast<std::uint8_t>(words[i / 8] >> (8 * (i % 8)));
        ++counts.sets[i / 3 % SampleCounts::kSets][i % 3][value];
    }
}

// Counts the values of a row of `pixels` BGR pixels, channel by channel. Inline so that the
// row kernels can count each piece they have just made while the next one is being made:
// the count is bound by its increments and the kernels by their vector arithmetic, and the
// processor overlaps the two only when they sit close together in one loop.
inline void CountSamples(const std::uint8_t* from, std::size_t pixels, SampleCounts& counts)
{
    constexpr std::size_t kSets = SampleCounts::kSets;
    std::size_t x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; x + 8 <= pixels; x += 8, from += 24) {
            std::array<std::uint64_t, 3> words;
            std::memcpy(words.data(), from, sizeof words);
            CountEightPixels(words[0], words[1], words[2], counts);
        }
    }
    for (; x + kSets <= pixels; x += kSets, from += 3 * kSets) {
        for (std::size_t set = 0; set < kSets; ++set) {
            ++counts.sets[set][0][from[3 * set]];
            ++counts.sets[set][1][from[3 * set + 1]];
            ++counts.sets[set][2][from[3 * set + 2]];
        }
    }
    for (; x < pixels; ++x, from += 3) {
        ++counts.sets[0][0][from[0]];
        ++counts.sets[0][1][from[1]];
        ++counts.sets[0][2][from[2]];
    }
}

} // namespace ostrelin
