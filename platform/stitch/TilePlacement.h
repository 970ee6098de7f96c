// Tile positions from measured pairwise shifts: the strongest shifts that join every tile
// fix a first layout, then every shift that agrees with it is fitted by least squares.
#pragma once

#include <opencv2/core/types.hpp>

#include <optional>
#include <span>
#include <vector>

namespace stitch {

// Tile `to` lies at tile `from`'s position + shift; weight > 0 says how much it is trusted.
struct TileShift
{
    int from = 0;
    int to = 0;
    cv::Point2d shift;
    double weight = 0;
};

// Positions of `count` tiles, tile 0 at the origin. A maximum spanning tree of the shifts
// by weight gives a layout in which no doubtful shift can outvote a trusted one. A shift
// left out of the tree that disagrees with that layout by more than `tolerance` pixels
// closes a loop that cannot be right as measured; the shift that the most such loops
// (by weight) hold against it, for its own weight, is dropped and the tree built again,
// until every remaining shift agrees. (Two similar cells in two corners of two tiles
// match well; the loops through the tiles' true neighbours outvote them.) The remaining
// shifts are then fitted together by weighted least squares, so loops share their small
// errors instead of piling them up along one path. Empty when the shifts leave a tile
// unconnected; shifts naming a tile outside 0..count-1 are ignored.
std::optional<std::vector<cv::Point2d>> PlaceTiles(
    int count, std::span<const TileShift> shifts, double tolerance);

} // namespace stitch
