// The image manager's levels calls over raw rows: appliers over padded rows and range finders.
#include "picture/ImageManager.h"
#include "picture/Levels.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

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

} // namespace
