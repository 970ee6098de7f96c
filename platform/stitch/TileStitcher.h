// Joins overlapping pictures of one specimen into one: OpenCV's scan stitcher finds the
// layout from matched features, and where it cannot (low-texture microscope tiles give it
// too few features), every pair of tiles is searched by phase correlation instead.
//
// Thread: any; one call uses OpenCV's worker threads for its pixel loops.
#pragma once

#include <opencv2/core.hpp>

#include <atomic>
#include <span>
#include <vector>

namespace stitch {

enum class StitchStatus
{
    Ok,
    TooFewTiles, // fewer than two
    UnsupportedTile, // empty, or not 8-bit grey, colour or colour with alpha
    NotRegistered, // some tile shares no overlap the search could prove
    Cancelled,
};

enum class StitchRoute
{
    None,
    Features, // the feature layout, refined and composed as translations
    PhaseCorrelation, // the pairwise search
    FeaturesWarped, // rotated or scaled tiles, composed by OpenCV's stitcher itself
};

struct StitchResult
{
    StitchStatus status = StitchStatus::NotRegistered;
    StitchRoute route = StitchRoute::None;
    cv::Mat panorama; // CV_8UC1 when every tile is grey, else CV_8UC3
    std::vector<cv::Point> positions; // each tile's place on the panorama (not when warped)
};

// Tiles are translated copies of parts of one scene, taken in any order. `cancel`, when
// given, is polled between stages and inside the long loops.
StitchResult StitchTiles(std::span<const cv::Mat> tiles, const std::atomic<bool>* cancel = nullptr);

} // namespace stitch
