// The red/blue swap of every level against the plain swap, over runs that end inside and
// after a step of the wide build, with a guard byte after the run.
#include "platform/imagekit/SwapRedBlue.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

namespace {

TEST(SwapRedBlueTest, EveryLevelSwapsEveryPixelAndNothingElse)
{
    std::mt19937 random(5);
    std::vector<std::uint8_t> pixels(3 * 100 + 1);
    for (auto& v : pixels)
        v = std::uint8_t(random());
    const imagekit::SimdLevel levels[]
        = {imagekit::SimdLevel::Portable, imagekit::SimdLevel::Avx2, imagekit::SimdLevel::Wide};
    for (int count : {0, 1, 20, 21, 22, 42, 43, 100}) {
        std::vector<std::uint8_t> expected(pixels.begin(), pixels.begin() + 3 * count + 1);
        for (int x = 0; x < count; ++x)
            std::swap(expected[std::size_t(3 * x)], expected[std::size_t(3 * x + 2)]);
        for (imagekit::SimdLevel level : levels) {
            if (level > imagekit::BestSimdLevel())
                continue;
            std::vector<std::uint8_t> row(pixels.begin(), pixels.begin() + 3 * count + 1);
            imagekit::SwapRedBlue(row.data(), count, level);
            EXPECT_EQ(row, expected) << "count " << count << " level " << int(level);
        }
    }
}

} // namespace
