// Synthetic microscope scenes cut into overlapping tiles with known places, for the
// stitching tests and benchmarks.
#pragma once

#include <opencv2/core.hpp>

#include <vector>

namespace stitch_test {

enum class Scene
{
    // Soft round cells on a faintly shaded background, as a brightfield slide with few
    // cells looks: smooth everywhere, so corner detectors find next to nothing.
    Cells,
    // Dense sharp shapes of many colours: corners everywhere.
    Shapes,
};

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

cv::Mat MakeScene(Scene scene, cv::Size size, unsigned seed);

// Whether OpenCV's scan stitcher alone joins the tiles (it also fails by throwing).
bool OpenCvStitcherSucceeds(const std::vector<cv::Mat>& tiles, cv::Mat* panorama = nullptr);

} // namespace stitch_test
