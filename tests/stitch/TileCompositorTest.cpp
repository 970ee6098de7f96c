// Composition of translated tiles: exact copies where one tile covers, a feathered ramp
// where two overlap, black where none does.
#include "platform/stitch/TileCompositor.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using stitch::ComposeTiles;

TEST(TileCompositor, CopiesSingleCoverAndRampsAcrossOverlaps)
{
    // Two 10 x 4 tiles, the second 6 px to the right and 2 px down: a 4 x 2 overlap.
    const std::vector<cv::Mat> tiles {
        cv::Mat(4, 10, CV_8UC3, cv::Scalar(100, 100, 100)),
        cv::Mat(4, 10, CV_8UC3, cv::Scalar(200, 200, 200)),
    };
    const std::vector<cv::Point> at {{0, 0}, {6, 2}};
    const cv::Mat canvas = ComposeTiles(tiles, at);
    ASSERT_EQ(canvas.size(), cv::Size(16, 6));
    EXPECT_EQ(canvas.at<cv::Vec3b>(0, 0), cv::Vec3b(100, 100, 100));
    EXPECT_EQ(canvas.at<cv::Vec3b>(5, 15), cv::Vec3b(200, 200, 200));
    EXPECT_EQ(canvas.at<cv::Vec3b>(5, 0), cv::Vec3b(0, 0, 0)); // no tile
    EXPECT_EQ(canvas.at<cv::Vec3b>(0, 15), cv::Vec3b(0, 0, 0));
    // Row 3 of the overlap (x 6..9): a pixel's weight in a tile is its distance to the
    // tile's nearest edge. Tile 0's bottom row: 1 everywhere; tile 1's second row: 1, 2,
    // 2, 2.
    const std::vector<int> expected {150, 167, 167, 167};
    for (int x = 6; x < 10; ++x)
        EXPECT_EQ(canvas.at<cv::Vec3b>(3, x)[0], expected[std::size_t(x - 6)]) << "x " << x;
}

TEST(TileCompositor, KeepsGreyTilesGreyAndRefusesMixedOnes)
{
    const std::vector<cv::Mat> grey {
        cv::Mat(3, 3, CV_8UC1, cv::Scalar(7)), cv::Mat(3, 3, CV_8UC1, cv::Scalar(9))};
    const cv::Mat canvas = ComposeTiles(grey, std::vector<cv::Point> {{0, 0}, {-3, 0}});
    ASSERT_EQ(canvas.type(), CV_8UC1);
    ASSERT_EQ(canvas.size(), cv::Size(6, 3));
    EXPECT_EQ(canvas.at<std::uint8_t>(1, 0), 9); // negative places shift the canvas
    EXPECT_EQ(canvas.at<std::uint8_t>(1, 5), 7);

    const std::vector<cv::Mat> mixed {cv::Mat(3, 3, CV_8UC1), cv::Mat(3, 3, CV_8UC3)};
    EXPECT_TRUE(ComposeTiles(mixed, std::vector<cv::Point> {{0, 0}, {1, 0}}).empty());
    EXPECT_TRUE(ComposeTiles(grey, std::vector<cv::Point> {{0, 0}}).empty());
    const std::atomic<bool> cancelled {true};
    EXPECT_TRUE(ComposeTiles(grey, std::vector<cv::Point> {{0, 0}, {3, 0}}, &cancelled).empty());
}

} // namespace
