// Levels table, appliers over padded rows, range finders and the automatic-levels threshold.
#include "picture/Levels.h"
#include "picture/ImageManager.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

using picture::MakeLevelsTable;

TEST(LevelsTableTest, StretchesTheChosenRange)
{
    const auto identity = MakeLevelsTable(0, 255);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(identity[std::size_t(i)], i);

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

TEST(LevelsTableTest, AppliersWalkPaddedRowsAndLeaveThePadding)
{
    // 101 pixels wide: 303 bytes of pixels and one byte of padding per 24-bit row.
    const int width = 101, height = 3;
    const std::size_t stride = picture::PaddedRowBytes(width, 24);
    ASSERT_EQ(stride, 304u);
    std::vector<std::uint8_t> rows(stride * height, 125);
    for (int y = 0; y < height; ++y)
        rows[std::size_t(y) * stride + 303] = 7;
    ASSERT_EQ(CImageManager::MakeLevelsLut24(50, 200, rows.data(), width, height), 1);
    for (int y = 0; y < height; ++y) {
        EXPECT_EQ(rows[std::size_t(y) * stride + 0], 128);
        EXPECT_EQ(rows[std::size_t(y) * stride + 302], 128); // the last pixel's red
        EXPECT_EQ(rows[std::size_t(y) * stride + 303], 7);
    }

    // 8-bit, 5 wide: 3 bytes of padding.
    std::vector<std::uint8_t> grey(8 * 2, 50);
    grey[5] = grey[6] = grey[7] = 9;
    ASSERT_EQ(CImageManager::MakeLevelsLut8(50, 200, grey.data(), 5, 2), 1);
    EXPECT_EQ(grey[0], 0);
    EXPECT_EQ(grey[4], 0);
    EXPECT_EQ(grey[5], 9);

    // Per channel: blue, green, red each through their own pair.
    std::vector<std::uint8_t> pixel = {100, 100, 100, 0};
    const std::uint16_t ranges[6] = {0, 100, 50, 255, 200, 150};
    ASSERT_EQ(CImageManager::ApplyChannelLevels24(ranges, pixel.data(), 1, 1), 1);
    EXPECT_EQ(pixel[0], 100);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 128);

    EXPECT_EQ(CImageManager::MakeLevelsLut8(0, 255, nullptr, 1, 1), 0);
    EXPECT_EQ(CImageManager::MakeLevelsLut24(0, 255, nullptr, 1, 1), 0);
    EXPECT_EQ(CImageManager::ApplyChannelLevels24(ranges, nullptr, 1, 1), 0);
}

TEST(LevelsTableTest, RangeFindersNeverGiveAnEmptyRange)
{
    const struct
    {
        std::vector<std::uint8_t> values;
        int low, high;
    } cases[] = {
        {{77, 77, 77}, 76, 78},
        {{0, 0, 0}, 0, 1},
        {{255, 255, 255}, 254, 255},
        {{10, 11, 11}, 9, 12},
        {{10, 30, 20}, 10, 30},
    };
    for (const auto& c : cases) {
        // One row of 3 pixels, padded to 4 bytes with a value that must not count.
        std::vector<std::uint8_t> row = c.values;
        row.push_back(200);
        std::uint16_t low = 0, high = 0;
        ASSERT_EQ(CImageManager::FindLevelRange8(row.data(), 3, 1, &low, &high), 1);
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(high, c.high);
    }
    // Channels apart: blue all 77, green 0 and 255, red 5..9.
    std::vector<std::uint8_t> rows = {77, 0, 5, 77, 255, 9, 0, 0};
    std::uint16_t ranges[6] = {};
    ASSERT_EQ(CImageManager::FindChannelRanges(rows.data(), 2, 1, ranges), 1);
    EXPECT_EQ(std::vector<int>(ranges, ranges + 6), (std::vector<int> {76, 0, 5, 78, 255, 9}));
    std::uint16_t low = 0, high = 0;
    EXPECT_EQ(CImageManager::FindLevelRange8(nullptr, 1, 1, &low, &high), 0);
}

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
