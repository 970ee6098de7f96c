// Places translated tiles on one canvas, feathering them into each other where they
// overlap.
#pragma once

#include <opencv2/core.hpp>

#include <atomic>
#include <span>

namespace stitch {

// The canvas is the bounding box of the tiles at their (integer) positions; pixels no
// tile covers stay black. Where tiles overlap, each pixel is the mean of the tiles
// weighted by the pixel's distance to each tile's nearest edge, so every seam fades over
// the whole overlap and a difference in exposure between tiles leaves no step. Tiles:
// all CV_8UC1 or all CV_8UC3. Empty on a mismatch, or when `cancel` is raised.
cv::Mat ComposeTiles(std::span<const cv::Mat> tiles, std::span<const cv::Point> positions,
    const std::atomic<bool>* cancel = nullptr);

} // namespace stitch
