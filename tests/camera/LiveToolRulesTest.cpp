// The arithmetic of the windows around the live picture: the overlay's extent and its
// repaints by mouse mode, the live tool bar's button column and the exit bar's corner.
#include "camera/LiveLayout.h"
#include "camera/LiveOverlayRules.h"
#include "camera/LiveToolBarLayout.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using camera::OverlayMouse;

TEST(OverlayExtent, TruncatesWithoutTheLivePicturesRoundingToFour)
{
    // The shown rectangle's width at 1.5 reaches 2049; the live picture's own extent, and
    // the overlay's from the image size, stop at 2048.
    EXPECT_EQ(camera::OverlayExtent(1366, 1.5f), 2049);
    EXPECT_EQ(camera::ZoomedExtent(1366, 1.5f), 2048);
    struct Case
    {
        int base;
        float zoom;
        int extent;
    };
    const std::vector<Case> cases {{640, 0.75f, 480}, {3, 0.5f, 1}, {0, 2.0f, 0}, {-10, 1.0f, 0},
        {100, -1.0f, 0}, {100, std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<int>::max(), 16.0f, std::numeric_limits<int>::max()}};
    for (const Case& c : cases)
        EXPECT_EQ(camera::OverlayExtent(c.base, c.zoom), c.extent) << c.base << " x " << c.zoom;
}

TEST(OverlayRepaints, FollowTheMouseModeTable)
{
    struct Case
    {
        OverlayMouse event;
        bool pan, crop, measure;
    };
    const std::vector<Case> cases {
        {OverlayMouse::ButtonDown, true, true, true},
        {OverlayMouse::DoubleClick, false, true, true},
        {OverlayMouse::ButtonUp, false, false, true},
        {OverlayMouse::Move, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(camera::OverlayRedrawsAfter(c.event, 0), c.pan) << int(c.event);
        EXPECT_EQ(camera::OverlayRedrawsAfter(c.event, 1), c.crop) << int(c.event);
        EXPECT_EQ(camera::OverlayRedrawsAfter(c.event, 2), c.measure) << int(c.event);
        // A mode the document never sets repaints nothing.
        EXPECT_FALSE(camera::OverlayRedrawsAfter(c.event, 3)) << int(c.event);
    }
}

TEST(LiveToolColumn, SpreadsElevenButtonsBelowTheZoomLabel)
{
    struct Case
    {
        int height, button;
        int spare, gap, first;
    };
    const std::vector<Case> cases {
        {400, 28, 66, 6, 29}, // the gaps share what is left, the rest centres the column
        {1000, 24, 710, 30, 26 + 205}, // gaps stop at 30; the column is centred
        {334, 28, 0, 0, 26}, // exactly the buttons
        {200, 28, -134, 0, 26}, // too short: touching from the top, the last ones clipped
        {0, 24, -290, 0, 26},
    };
    for (const Case& c : cases) {
        const camera::LiveToolColumn column = camera::LayoutLiveToolColumn(c.height, c.button);
        EXPECT_EQ(column.spare, c.spare) << c.height;
        EXPECT_EQ(column.gap, c.gap) << c.height;
        EXPECT_EQ(column.tops.front(), c.first) << c.height;
        for (std::size_t i = 1; i < column.tops.size(); ++i)
            EXPECT_EQ(column.tops[i] - column.tops[i - 1], c.button + c.gap) << c.height;
    }
}

TEST(ExitBarCorner, MeetsTheLiveWindowsBottomRightAndNeverLeavesIt)
{
    EXPECT_EQ(
        camera::PlaceExitBar(1600, 1000, 79, 42), (camera::LivePlacement {1521, 958, 79, 42}));
    EXPECT_EQ(camera::PlaceExitBar(79, 42, 79, 42), (camera::LivePlacement {0, 0, 79, 42}));
    // A window smaller than the bar keeps the Exit button reachable at its top-left.
    EXPECT_EQ(camera::PlaceExitBar(50, 30, 79, 42), (camera::LivePlacement {0, 0, 79, 42}));
}

} // namespace
