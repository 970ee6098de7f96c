// The live picture's zoom ladders, fit rule, layout maths and scroll model.
#include "camera/LiveLayout.h"
#include "camera/LiveZoom.h"
#include "camera/ScrollAxis.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using camera::LivePlacement;
using camera::ScrollAction;
using camera::ScrollAxis;

// One zoom step: the zoom before and the zoom expected after.
struct Step
{
    float from;
    float to;
};

// Values between table entries move to the next entry. From 2.0 up to 3.9, zooming in doubles the
// value, while 4.0 and 6.0 stay put. Zooming out stops at 0.2 and 0.1.
TEST(LiveZoom, LaddersStepAsTheirTablesSay)
{
    const std::vector<Step> in {{0.1f, 0.5f}, {0.2f, 0.5f}, {0.3f, 0.75f}, {0.5f, 0.75f},
        {0.75f, 1.0f}, {1.0f, 1.5f}, {1.2f, 2.0f}, {1.5f, 2.0f}, {2.0f, 4.0f}, {3.0f, 6.0f},
        {3.9f, 7.8f}, {4.0f, 4.0f}, {6.0f, 6.0f}};
    for (const Step& s : in)
        EXPECT_FLOAT_EQ(camera::ZoomInStep(s.from), s.to) << "in from " << s.from;

    const std::vector<Step> out {{6.0f, 2.0f}, {4.0f, 2.0f}, {3.0f, 1.5f}, {2.0f, 1.5f},
        {1.7f, 1.0f}, {1.5f, 1.0f}, {1.2f, 0.75f}, {1.0f, 0.75f}, {0.8f, 0.5f}, {0.75f, 0.5f},
        {0.6f, 0.3f}, {0.2f, 0.2f}, {0.1f, 0.1f}};
    for (const Step& s : out)
        EXPECT_FLOAT_EQ(camera::ZoomOutStep(s.from), s.to) << "out from " << s.from;
}

TEST(LiveZoom, InFromThreeTwiceThenOut)
{
    // Traced: 3.0 doubles to 6.0, a second step stays at 6.0, and one step out falls to 2.0.
    float zoom = camera::ZoomInStep(3.0f);
    EXPECT_FLOAT_EQ(zoom, 6.0f);
    zoom = camera::ZoomInStep(zoom);
    EXPECT_FLOAT_EQ(zoom, 6.0f);
    EXPECT_FLOAT_EQ(camera::ZoomOutStep(zoom), 2.0f);
}

// Traced: 2048×1536 in 1024×600 gives ratios 0.5 and 0.39, and the smaller one wins. A client with
// no area gives kMinLiveZoom rather than 0. An empty image gives 1.
TEST(LiveZoom, FitIsOneInsideElseTheSmallerRatioAndNeverZero)
{
    struct Case
    {
        int imageWidth, imageHeight, clientWidth, clientHeight;
        float zoom;
    };
    const std::vector<Case> cases {
        {640, 480, 800, 600, 1.0f},
        {800, 600, 800, 600, 1.0f}, // equal is not inside: the ratio, which is 1
        {2048, 1536, 1024, 600, 600.0f / 1536.0f},
        {2048, 1536, 1024, 1000, 0.5f},
        {2048, 1536, 0, 0, camera::kMinLiveZoom}, // a window with no area
        {0, 0, 0, 0, 1.0f},
        {100, 100, 3200, 50, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(
            camera::FitZoom(c.imageWidth, c.imageHeight, c.clientWidth, c.clientHeight), c.zoom)
            << c.imageWidth << "x" << c.imageHeight << " in " << c.clientWidth << "x"
            << c.clientHeight;
}

TEST(LiveLayout, ZoomedSizesRoundDownToFourAndCentre)
{
    // Traced: 1366 × 1.5 = 2049, which rounds down to the multiple of 4, 2048.
    EXPECT_EQ(camera::ZoomedExtent(1366, 1.5f), 2048); // 2049 down to a multiple of 4
    EXPECT_EQ(camera::ZoomedExtent(101, 1.0f), 100);
    EXPECT_EQ(camera::ZoomedExtent(-5, 1.0f), 0);
    EXPECT_EQ(camera::ZoomedExtent(640, 0.0f), 0);

    // Centred in the spare room: (1000 − 640) / 2 = 180 and (600 − 480) / 2 = 60. A zoomed image
    // larger than the client sits at 0,0, never at a negative offset.
    EXPECT_EQ(camera::PlaceZoomed(640, 480, 1.0f, 1000, 600), (LivePlacement {180, 60, 640, 480}));
    EXPECT_EQ(camera::PlaceZoomed(1366, 768, 1.5f, 1000, 600), (LivePlacement {0, 0, 2048, 1152}));
    EXPECT_EQ(camera::PlaceZoomed(
                  camera::kFallbackImageWidth, camera::kFallbackImageHeight, 0.5f, 400, 300),
        (LivePlacement {40, 30, 320, 240}));
}

// In these rows, each ratio is taken against the client less 6 pixels. For example, 1500 / (1006 −
// 6) = 1.5. The image is divided by the larger ratio and centred: (1006 − 666) / 2 = 170.
TEST(LiveLayout, FitToWindowDividesByTheLargerRatio)
{
    struct Case
    {
        int imageWidth, imageHeight, clientWidth, clientHeight;
        LivePlacement placement;
    };
    const std::vector<Case> cases {
        {640, 480, 1000, 800, {180, 160, 640, 480}}, // fits: kept
        {1500, 1000, 1006, 1006, {3, 170, 1000, 666}}, // r = 1.5 divides as a float
        {1000, 1500, 1006, 1006, {170, 3, 666, 1000}}, // the height's ratio decides
        {2048, 1536, 1030, 790, {3, 11, 1024, 768}}, // r = 2: integer division
        {2600, 1300, 1006, 1006, {70, 286, 866, 433}}, // r = 2.6 rounds to 3
        {2000, 100, 1006, 106, {3, 28, 1000, 50}}, // r = 2 exactly
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            camera::PlaceFitToWindow(c.imageWidth, c.imageHeight, c.clientWidth, c.clientHeight),
            c.placement)
            << c.imageWidth << "x" << c.imageHeight << " in " << c.clientWidth << "x"
            << c.clientHeight;
}

// Traced: 2048×1536 in a 1024 square gives height 1024 × 1536 / 2048 = 768, centred at (1024 −
// 768) / 2 = 128, and width 1024 − 2 = 1022.
TEST(LiveLayout, FitShowRectKeepsProportionsTwoPixelsNarrower)
{
    EXPECT_EQ(
        camera::PlaceFitShowRect(2048, 1536, 1024, 1024), (LivePlacement {0, 128, 1022, 768}));
    EXPECT_EQ(camera::PlaceFitShowRect(320, 240, 640, 640), (LivePlacement {0, 80, 638, 480}));
    // No shown rectangle: the whole client area.
    EXPECT_EQ(camera::PlaceFitShowRect(0, 0, 1024, 700), (LivePlacement {0, 0, 1022, 700}));
    // A one-pixel client gives width 0, not a negative width.
    EXPECT_EQ(camera::PlaceFitShowRect(0, 0, 1, 1), (LivePlacement {0, 0, 0, 1}));
}

TEST(LiveLayout, NoLayoutBelowSevenPixels)
{
    // Both sides must be at least 7 pixels.
    EXPECT_FALSE(camera::CanLayOut(6, 500));
    EXPECT_FALSE(camera::CanLayOut(500, 0));
    EXPECT_FALSE(camera::CanLayOut(-20, -20));
    EXPECT_TRUE(camera::CanLayOut(7, 7));
}

// Traced with 10-pixel units: 1000 in 500 gives maximum 1000 / 10 − 1 = 99, page 50 and last
// position 99 − 50 + 1 = 50. A client under one unit has page 0 but still scrolls.
TEST(ScrollAxis, RangesPagesAndTheirEnds)
{
    struct Case
    {
        int content, client;
        int maximum, page, last;
        bool scrollable;
    };
    const std::vector<Case> cases {
        {1000, 500, 99, 50, 50, true},
        {500, 500, 49, 50, 0, false},
        {510, 500, 50, 50, 1, true},
        {5, 500, 0, 50, 0, false}, // a size under one unit: the range stays at 0
        {0, 0, 0, 0, 0, false},
        {50, 5, 4, 0, 4, true}, // a client under one unit
        {-40, 300, 0, 30, 0, false},
    };
    for (const Case& c : cases) {
        ScrollAxis axis;
        axis.SetContent(c.content, c.client);
        EXPECT_EQ(axis.Maximum(), c.maximum) << c.content << " in " << c.client;
        EXPECT_EQ(axis.Page(), c.page) << c.content << " in " << c.client;
        EXPECT_EQ(axis.LastPosition(), c.last) << c.content << " in " << c.client;
        EXPECT_EQ(axis.Scrollable(), c.scrollable) << c.content << " in " << c.client;
        EXPECT_EQ(axis.Position(), 0);
    }
}

// The axis is 1000 in 500, so the last position is 50. Every action stays within 0 to 50, returns
// the distance moved, and EndScroll leaves the position unchanged.
TEST(ScrollAxis, ActionsMoveWithinTheRange)
{
    struct Case
    {
        int from;
        ScrollAction action;
        int track;
        int to;
    };
    const std::vector<Case> cases {
        {3, ScrollAction::PageBack, 0, 0}, // three units back: 30 pixels
        {10, ScrollAction::PageBack, 0, 5},
        {0, ScrollAction::LineBack, 0, 0},
        {0, ScrollAction::LineForward, 0, 1},
        {48, ScrollAction::PageForward, 0, 50},
        {50, ScrollAction::LineForward, 0, 50},
        {20, ScrollAction::Track, 70, 50},
        {20, ScrollAction::Track, -3, 0},
        {20, ScrollAction::Track, 33, 33},
        {20, ScrollAction::ToStart, 0, 0},
        {20, ScrollAction::ToEnd, 0, 50},
        {20, ScrollAction::EndScroll, 40, 20},
    };
    for (const Case& c : cases) {
        ScrollAxis axis;
        axis.SetContent(1000, 500);
        axis.MoveTo(c.from);
        // The return value is the signed change, to − from.
        EXPECT_EQ(axis.Apply(c.action, c.track), c.to - c.from) << "from " << c.from;
        EXPECT_EQ(axis.Position(), c.to) << "from " << c.from;
    }
}

// Old maximum 99. Content of 1210 gives a larger range, and the position is kept. Content of 810
// shrinks the range, so the position returns to 0. A kept position of 60 is limited to the last
// position, 50.
TEST(ScrollAxis, RelayoutKeepsThePositionOnlyWhenTheRangeDidNotShrink)
{
    struct Case
    {
        int oldPosition, oldMaximum;
        int content, client;
        int position;
    };
    const std::vector<Case> cases {
        {4, 99, 1210, 500, 4}, // grew: kept
        {4, 99, 1000, 500, 4}, // same: kept
        {4, 99, 810, 500, 0}, // shrank: back to the top
        {4, 99, 400, 500, 0}, // no longer scrolls
        {60, 99, 1000, 500, 50}, // kept, but never past the last position
    };
    for (const Case& c : cases) {
        ScrollAxis axis;
        axis.SetContent(c.content, c.client);
        EXPECT_EQ(camera::PositionAfterRelayout(c.oldPosition, c.oldMaximum, axis), c.position)
            << c.oldPosition << "/" << c.oldMaximum << " -> " << c.content;
    }
}

} // namespace
