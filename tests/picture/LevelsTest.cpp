// The levels table and the automatic-levels threshold.
#include "picture/Levels.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

using picture::MakeLevelsTable;

// The table maps each level to (in - low) * 255 / (high - low), rounded to the nearest level: for
// 50..200, the level 125 gives 75 * 255 / 150 = 127.5, so 128. The range 0..255 must give back
// every level unchanged.
TEST(LevelsTableTest, StretchesTheChosenRange)
{
    const auto identity = MakeLevelsTable(0, 255);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(identity[std::size_t(i)], i);

    // Capping and raising use the same rounding: 254..255 becomes 253..255, so 254 maps to 1 * 255
    // / 2 = 127.5, which gives 128.
    const struct
    {
        int low, high, in, out;
    } cases[] = {
        {50, 200, 0, 0}, {50, 200, 50, 0}, {50, 200, 51, 2}, {50, 200, 125, 128},
        {50, 200, 199, 253}, {50, 200, 200, 255}, {50, 200, 255, 255},
        {254, 255, 253, 0}, // low capped at 253
        {254, 255, 254, 128}, {0, 1, 1, 128}, // high raised to 2
        {0, 1, 2, 255}, {0, 300, 255, 255}, // high capped at 255
        {0, 300, 128, 128}, {200, 100, 99, 0}, // crossed: 0 below the high, 255 from it on
        {200, 100, 100, 255}, {200, 100, 150, 255},
        {65535, 255, 253, 0}, // taken as unsigned 16-bit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << ".." << c.high << " at " << c.in);
        EXPECT_EQ(
            MakeLevelsTable(std::uint16_t(c.low), std::uint16_t(c.high))[std::size_t(c.in)], c.out);
    }
}

// The threshold truncates width * height times a float just under 0.0001. For 1920 x 1080 that is
// 207.36, so 207. For 200 x 100 it lands just under 2, so 1.
TEST(LevelsTableTest, AutomaticLevelThresholdIsOneInTenThousand)
{
    const struct
    {
        int width, height, threshold;
    } cases[] = {
        {100, 100, 0}, // the float factor lies just below 0.0001
        {101, 100, 1},
        {200, 100, 1},
        {1920, 1080, 207},
        {0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(picture::AutoLevelThreshold(c.width, c.height), c.threshold)
            << c.width << " x " << c.height;

    // An all-zero histogram leaves the full 0..255 range. After the counts are set, bins 20 and
    // 240 each hold at least the threshold of 2, while bin 30 holds only 1.
    std::array<int, 256> histogram {};
    EXPECT_EQ(picture::AutoLevels(histogram, 1).low, 0);
    EXPECT_EQ(picture::AutoLevels(histogram, 1).high, 255);
    histogram[20] = 3;
    histogram[30] = 1;
    histogram[240] = 2;
    EXPECT_EQ(picture::AutoLevels(histogram, 2).low, 20);
    EXPECT_EQ(picture::AutoLevels(histogram, 2).high, 240);
}

} // namespace
