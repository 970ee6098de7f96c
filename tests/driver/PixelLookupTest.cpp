// The three-table pixel look-up, wide and portable, against a plainly written expectation.
#include "image/PixelLookup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ostrelin {
namespace {

using LookUpFunction
    = void (*)(const std::uint8_t*, std::uint8_t*, std::size_t, const ChannelTables&, bool);

// Compares the wide and the portable three-table look-ups with a plain per-byte loop. The
// comparison covers every width from 0 to 140 pixels, with and without mirroring, and also checks
// that the guard bytes on both sides of the output stay untouched. Tables builds one table per
// channel, and Row builds a fixed pseudo-random RGB row of the requested length. A second test
// runs the wide look-up with the source and destination in one buffer, unmirrored.
ChannelTables Tables(bool same)
{
    ChannelTables tables {};
    for (std::size_t k = 0; k < 3; ++k)
        for (std::size_t v = 0; v < 256; ++v)
            tables[k][v] = static_cast<std::uint8_t>(same ? 255 - v : v * (2 * k + 3) + 11 * k);
    return tables;
}

std::vector<std::uint8_t> Row(std::size_t pixels)
{
    std::vector<std::uint8_t> row(3 * pixels);
    std::uint32_t seed = 99;
    for (auto& byte : row) {
        // A linear congruential step from a fixed seed, so every run sees the same bytes. The top
        // byte is kept because the low bits of such a generator repeat after short periods.
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(seed >> 24);
    }
    return row;
}

TEST(PixelLookup, EveryWidthMatchesThePlainLoopAndWritesNothingElse)
{
    // Widths across the 64-byte blocks and 16-pixel groups of the wide path, with tails of
    // every length; guard bytes on both sides of the output.
    constexpr std::size_t kGuard = 70;
    for (const auto& [name, lookUp] :
        {std::pair<const char*, LookUpFunction> {"wide", LookUpPixels},
            std::pair<const char*, LookUpFunction> {"portable", LookUpPixelsPortable}}) {
        for (const bool same : {false, true}) {
            const ChannelTables tables = Tables(same);
            for (const bool mirror : {false, true}) {
                for (std::size_t pixels = 0; pixels <= 140; ++pixels) {
                    SCOPED_TRACE(::testing::Message() << name << " same " << same << " mirror "
                                                      << mirror << " pixels " << pixels);
                    const std::vector<std::uint8_t> from = Row(pixels);
                    // 0xA5 fills the whole buffer, so any write outside the 3*pixels bytes after
                    // the first guard shows up in the guard checks below.
                    std::vector<std::uint8_t> to(3 * pixels + 2 * kGuard, 0xA5);
                    lookUp(from.data(), to.data() + kGuard, pixels, tables, mirror);
                    int mismatches = 0;
                    for (std::size_t x = 0; x < pixels; ++x) {
                        // Mirrored output pixel x comes from source pixel pixels-1-x, so with 5
                        // pixels output 0 reads source 4. The channel order inside each pixel is
                        // kept.
                        const std::size_t source = mirror ? pixels - 1 - x : x;
                        for (std::size_t k = 0; k < 3; ++k)
                            mismatches += to[kGuard + 3 * x + k] != tables[k][from[3 * source + k]];
                    }
                    EXPECT_EQ(0, mismatches);
                    for (std::size_t i = 0; i < kGuard; ++i) {
                        ASSERT_EQ(0xA5, to[i]);
                        ASSERT_EQ(0xA5, to[kGuard + 3 * pixels + i]);
                    }
                }
            }
        }
    }
}

TEST(PixelLookup, UnmirroredRunMayBeLookedUpInPlace)
{
    const ChannelTables tables = Tables(false);
    for (const std::size_t pixels : {std::size_t {5}, std::size_t {64}, std::size_t {1920}}) {
        SCOPED_TRACE(pixels);
        const std::vector<std::uint8_t> original = Row(pixels);
        std::vector<std::uint8_t> run = original;
        LookUpPixels(run.data(), run.data(), pixels, tables, false);
        for (std::size_t i = 0; i < run.size(); ++i)
            ASSERT_EQ(tables[i % 3][original[i]], run[i]) << i;
    }
}

} // namespace
} // namespace ostrelin
