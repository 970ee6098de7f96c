// Exact per-channel counts of the 8-bit values of BGR rows.
#include "image/SampleCounts.h"

#include <bit>
#include <cstring>

namespace ostrelin {

// Out of line: inlined into the row loops of the decode it lost registers to them and ran
// about a sixth slower.
void CountSamples(const std::uint8_t* from, std::size_t pixels, SampleCounts& counts)
{
    constexpr std::size_t kSets = SampleCounts::kSets;
    std::size_t x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Eight pixels through three word loads, each value taken out of a register: a load
        // per value on top of each increment's own load and store held the loop to the
        // processor's memory ports.
        static_assert(8 % kSets == 0);
        for (; x + 8 <= pixels; x += 8, from += 24) {
            std::array<std::uint64_t, 3> words;
            std::memcpy(words.data(), from, sizeof words);
#pragma GCC unroll 24
            for (std::size_t i = 0; i < 24; ++i) {
                const auto value = static_cast<std::uint8_t>(words[i / 8] >> (8 * (i % 8)));
                ++counts.sets[i / 3 % kSets][i % 3][value];
            }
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
