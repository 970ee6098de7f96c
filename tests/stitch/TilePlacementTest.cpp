// Tile positions from pairwise shifts: exact layouts, shared loop error, wrong shifts
// outvoted, unconnected tiles.
#include "platform/stitch/TilePlacement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using stitch::PlaceTiles;
using stitch::TileShift;

// A 2 x 2 grid: 0 1 / 2 3, 300 px apart across and 200 down.
const std::vector<cv::Point2d> kGrid {{0, 0}, {300, 0}, {0, 200}, {300, 200}};

TileShift Between(int from, int to, double weight, cv::Point2d error = {})
{
    return {from, to, kGrid[std::size_t(to)] - kGrid[std::size_t(from)] + error, weight};
}

struct Case
{
    std::string name;
    std::vector<TileShift> shifts;
    double tolerance; // of each position against the grid
};

TEST(TilePlacement, RecoversTheGridFromTheShiftsItCanTrust)
{
    const std::vector<Case> cases {
        {"four sides", {Between(0, 1, 5), Between(1, 3, 5), Between(0, 2, 5), Between(2, 3, 5)},
            1e-9},
        {"reversed shift", {Between(1, 0, 5), Between(3, 1, 5), Between(2, 0, 5)}, 1e-9},
        // Two similar cells in the corners of 0 and 3 match well: a light wrong shift.
        {"light wrong diagonal",
            {Between(0, 1, 5), Between(1, 3, 5), Between(0, 2, 5), Between(2, 3, 5),
                Between(0, 3, 2, {-180, 40})},
            1e-9},
        // The heaviest shift of all is wrong, but two loops of true shifts disagree with it.
        {"heavy wrong diagonal",
            {Between(0, 1, 5), Between(1, 3, 5), Between(0, 2, 5), Between(2, 3, 5),
                Between(0, 3, 6, {-180, 40})},
            1e-9},
        // A loop's half-pixel error is shared, not piled onto one tile.
        {"loop error shared",
            {Between(0, 1, 5), Between(1, 3, 5, {0.6, 0}), Between(0, 2, 5), Between(2, 3, 5)},
            0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto positions = PlaceTiles(4, c.shifts, 3.0);
        ASSERT_TRUE(positions.has_value());
        for (std::size_t i = 0; i < kGrid.size(); ++i)
            EXPECT_LE(cv::norm((*positions)[i] - kGrid[i]), c.tolerance) << "tile " << i;
    }
}

TEST(TilePlacement, RefusesTilesNoTrustedShiftReaches)
{
    const std::vector<Case> cases {
        {"tile 3 alone", {Between(0, 1, 5), Between(0, 2, 5)}, 0},
        {"no shifts", {}, 0},
        {"zero weight", {Between(0, 1, 5), Between(0, 2, 5), Between(1, 3, 0)}, 0},
        {"tile out of range", {Between(0, 1, 5), Between(0, 2, 5), {1, 4, {0, 0}, 5}}, 0},
        {"not a number", {Between(0, 1, 5), Between(0, 2, 5), {1, 3, {std::nan(""), 200}, 5}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(PlaceTiles(4, c.shifts, 3.0).has_value());
    }
    EXPECT_FALSE(PlaceTiles(0, {}, 3.0).has_value());
    const auto single = PlaceTiles(1, {}, 3.0);
    ASSERT_TRUE(single.has_value());
    EXPECT_EQ(single->size(), 1u);
}

} // namespace
