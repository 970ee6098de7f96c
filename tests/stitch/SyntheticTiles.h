// Synthetic microscope scenes cut into overlapping tiles with known places, for the
// stitching tests and benchmarks.
#pragma once

#include "support/SyntheticScenes.h"

#include <opencv2/core.hpp>

#include <vector>

namespace stitch_test {

using synthetic::Scene;

struct TileGrid
{
    cv::Mat scene;
    std::vector<cv::Mat> tiles; // row by row
    std::vector<cv::Point> origins; // of each tile in the scene
};

// rows x cols tiles of `tile` size. Neighbours overlap by minOverlap..maxOverlap of a
// side (drawn per column and per row), each tile is jittered by up to 3 pixels across
// its row or column, and each gets its own sensor noise of standard deviation `noise`.
TileGrid MakeGrid(Scene scene, int rows, int cols, cv::Size tile, double minOverlap,
    double maxOverlap, double noise, unsigned seed);

// Two overlapping 640 x 480 tiles of a textured scene, the second cut from the scene turned
// by 3 degrees: no translation fits them, so OpenCV's stitcher composes them itself.
std::vector<cv::Mat> RotatedPair();

// Whether OpenCV's scan stitcher alone joins the tiles (it also fails by throwing).
bool OpenCvStitcherSucceeds(const std::vector<cv::Mat>& tiles, cv::Mat* panorama = nullptr);

} // namespace stitch_test
