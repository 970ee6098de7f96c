// Stitching whole grids: low-texture tiles that OpenCV's stitcher cannot join, textured
// tiles through the feature layout, and the refusals.
#include "platform/stitch/TileStitcher.h"

#include "SyntheticTiles.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

using stitch::StitchRoute;
using stitch::StitchStatus;
using stitch::StitchTiles;
using stitch_test::MakeGrid;
using stitch_test::Scene;
using stitch_test::TileGrid;

// Every tile's place relative to tile 0, against the place it was cut from.
int LargestOffsetError(const TileGrid& grid, const std::vector<cv::Point>& positions)
{
    int worst = 0;
    for (std::size_t i = 0; i < grid.tiles.size(); ++i) {
        const cv::Point error = (positions[i] - positions[0]) - (grid.origins[i] - grid.origins[0]);
        worst = std::max({worst, std::abs(error.x), std::abs(error.y)});
    }
    return worst;
}

// Mean grey-level difference between the panorama and the scene the tiles were cut
// from, over every tile's place: noise and blending aside, a misplaced tile shows here.
double MeanDifferenceFromScene(const TileGrid& grid, const stitch::StitchResult& result)
{
    double sum = 0;
    for (std::size_t i = 0; i < grid.tiles.size(); ++i) {
        const cv::Size size = grid.tiles[i].size();
        cv::Mat difference;
        cv::absdiff(result.panorama(cv::Rect(result.positions[i], size)),
            grid.scene(cv::Rect(grid.origins[i], size)), difference);
        const cv::Scalar mean = cv::mean(difference);
        sum += (mean[0] + mean[1] + mean[2]) / 3;
    }
    return sum / double(grid.tiles.size());
}

struct GridCase
{
    std::string name;
    int rows, cols;
    unsigned seed;
};

TEST(TileStitcher, JoinsLowTextureGridsOpenCvsStitcherCannot)
{
    const std::vector<GridCase> cases {
        {"2 x 2", 2, 2, 3},
        {"3 x 3", 3, 3, 5},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Overlaps of 10 to 30 %, sensor noise of 2 grey levels in every tile.
        const TileGrid grid
            = MakeGrid(Scene::Cells, c.rows, c.cols, {320, 240}, 0.1, 0.3, 2.0, c.seed);
        EXPECT_FALSE(stitch_test::OpenCvStitcherSucceeds(grid.tiles));

        const stitch::StitchResult result = StitchTiles(grid.tiles);
        ASSERT_EQ(result.status, StitchStatus::Ok);
        EXPECT_EQ(result.route, StitchRoute::PhaseCorrelation);
        ASSERT_EQ(result.positions.size(), grid.tiles.size());
        EXPECT_LE(LargestOffsetError(grid, result.positions), 1);
        EXPECT_LT(MeanDifferenceFromScene(grid, result), 2.5); // the noise's own share is 1.6
    }
}

TEST(TileStitcher, JoinsTexturedGridsThroughTheFeatureLayout)
{
    const TileGrid grid = MakeGrid(Scene::Shapes, 2, 2, {640, 480}, 0.2, 0.3, 0.0, 1);
    const stitch::StitchResult result = StitchTiles(grid.tiles);
    ASSERT_EQ(result.status, StitchStatus::Ok);
    EXPECT_EQ(result.route, StitchRoute::Features);
    ASSERT_EQ(result.positions.size(), grid.tiles.size());
    EXPECT_LE(LargestOffsetError(grid, result.positions), 1);
    EXPECT_LT(MeanDifferenceFromScene(grid, result), 1.0);
}

TEST(TileStitcher, LeavesRotatedTilesToOpenCvsOwnComposition)
{
    // The second tile comes from the scene turned by 3 degrees: no translation fits it.
    const stitch::StitchResult result = StitchTiles(stitch_test::RotatedPair());
    ASSERT_EQ(result.status, StitchStatus::Ok);
    EXPECT_EQ(result.route, StitchRoute::FeaturesWarped);
    EXPECT_TRUE(result.positions.empty());
    EXPECT_GT(result.panorama.cols, 1100); // both tiles, side by side
    EXPECT_LT(result.panorama.cols, 1280);
}

TEST(TileStitcher, RefusesWhatItCannotJoin)
{
    const TileGrid grid = MakeGrid(Scene::Cells, 1, 2, {320, 240}, 0.2, 0.2, 0.0, 2);
    const cv::Mat other = synthetic::MakeScene(Scene::Cells, {320, 240}, 99);
    const cv::Mat deep(240, 320, CV_16UC3, cv::Scalar::all(0));

    EXPECT_EQ(StitchTiles(std::vector<cv::Mat> {grid.tiles[0]}).status, StitchStatus::TooFewTiles);
    EXPECT_EQ(StitchTiles(std::vector<cv::Mat> {grid.tiles[0], deep}).status,
        StitchStatus::UnsupportedTile);
    EXPECT_EQ(StitchTiles(std::vector<cv::Mat> {grid.tiles[0], cv::Mat()}).status,
        StitchStatus::UnsupportedTile);
    // Two pictures of different places share nothing.
    EXPECT_EQ(StitchTiles(std::vector<cv::Mat> {grid.tiles[0], other}).status,
        StitchStatus::NotRegistered);
    const std::atomic<bool> cancelled {true};
    EXPECT_EQ(StitchTiles(grid.tiles, &cancelled).status, StitchStatus::Cancelled);
}

TEST(TileStitcher, StitchesGreyTilesToAGreyPicture)
{
    const TileGrid grid = MakeGrid(Scene::Cells, 1, 2, {320, 240}, 0.2, 0.2, 1.0, 4);
    std::vector<cv::Mat> grey;
    for (const cv::Mat& tile : grid.tiles) {
        cv::Mat g;
        cv::cvtColor(tile, g, cv::COLOR_BGR2GRAY);
        grey.push_back(g);
    }
    const stitch::StitchResult result = StitchTiles(grey);
    ASSERT_EQ(result.status, StitchStatus::Ok);
    EXPECT_EQ(result.panorama.type(), CV_8UC1);
    EXPECT_LE(LargestOffsetError(grid, result.positions), 1);
}

} // namespace
