// Tracker geometry: handle rectangles, hit codes and bounded moves and resizes.
#include "controls/BoundedTracker.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Style and rectangle go straight into the public members and the bounds go through SetBounds; the
// default bounds of 0..1000 are wide enough that no handle or hit case reaches them.
CBoundedTracker MakeTracker(UINT style, TrackerRect rect, TrackerRect bounds = {0, 0, 1000, 1000})
{
    CBoundedTracker tracker;
    tracker.m_nStyle = style;
    tracker.m_rect = rect;
    tracker.SetBounds(bounds);
    return tracker;
}

// Short names for the style flags that the cases combine.
constexpr UINT kDotted = CBoundedTracker::dottedLine;
constexpr UINT kOutside = CBoundedTracker::resizeOutside;
constexpr UINT kCentred = CBoundedTracker::handlesCentred;

TEST(BoundedTracker, HandleRectangles)
{
    struct Case
    {
        const char* name;
        UINT style;
        int hit;
        TrackerRect handle;
    };
    // Rectangle 100..200 x 100..160 with the default 4-pixel handles.
    const std::vector<Case> cases = {
        {"outside handles end at the frame", kDotted | kOutside, CBoundedTracker::hitTopLeft,
            {96, 96, 100, 100}},
        {"outside handles, bottom right", kDotted | kOutside, CBoundedTracker::hitBottomRight,
            {200, 160, 204, 164}},
        {"centred handles straddle the frame", kDotted | kOutside | kCentred,
            CBoundedTracker::hitTopLeft, {98, 98, 102, 102}},
        {"centred handles, bottom right", kDotted | kOutside | kCentred,
            CBoundedTracker::hitBottomRight, {198, 158, 202, 162}},
        {"centred edge handle sits mid-edge", kDotted | kOutside | kCentred,
            CBoundedTracker::hitTop, {148, 98, 152, 102}},
        {"centred right handle", kDotted | kOutside | kCentred, CBoundedTracker::hitRight,
            {198, 128, 202, 132}},
        {"inside handles", 0, CBoundedTracker::hitTopLeft, {100, 100, 104, 104}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own tracker so that no style carries over to the next.
        const CBoundedTracker tracker = MakeTracker(c.style, {100, 100, 200, 160});
        // For 100..200 by 100..160, resizeOutside puts the top-left handle wholly outside the
        // corner (96..100), and handlesCentred shifts it by half its size to straddle the frame
        // (98..102). Edge handles centre on the midpoints, x 150 and y 130, so the top handle
        // spans 148..152. With neither flag the handle starts at the corner and lies inside.
        EXPECT_EQ(tracker.GetHandleRect(c.hit), c.handle);
    }
}

TEST(BoundedTracker, HitCodes)
{
    const CBoundedTracker tracker
        = MakeTracker(kDotted | kOutside | kCentred, {100, 100, 200, 160});
    const std::vector<std::pair<TrackerPoint, int>> cases = {
        {{99, 99}, CBoundedTracker::hitTopLeft},
        {{201, 161}, CBoundedTracker::hitBottomRight},
        {{150, 99}, CBoundedTracker::hitTop},
        {{99, 130}, CBoundedTracker::hitLeft},
        {{150, 130}, CBoundedTracker::hitMiddle},
        {{50, 50}, CBoundedTracker::hitNothing},
        {{210, 130}, CBoundedTracker::hitNothing},
    };
    // 99,99 falls inside the centred handle 98..102, and 210,130 lies ten pixels right of the
    // frame, past the right handle's 198..202, so it hits nothing.
    for (const auto& [point, hit] : cases)
        EXPECT_EQ(tracker.HitTest(point), hit) << point.x << "," << point.y;

    // A rectangle dragged out backwards answers with the code of its own corner that a
    // drag from there moves, whatever corner it looks like on screen.
    struct InvertedCase
    {
        TrackerRect rect;
        TrackerPoint point;
        int hit;
    };
    // The code names the rectangle member that a drag would move. In 200,100,100,200 left is 200,
    // so 199,99, the top right on screen, answers hitTopLeft. In 100,160,200,100 top is 160, so
    // the edge at y 100 belongs to bottom and 150,99 answers hitBottom.
    const std::vector<InvertedCase> inverted = {
        {{200, 100, 100, 200}, {199, 99}, CBoundedTracker::hitTopLeft}, // left is on the right
        {{200, 100, 100, 200}, {101, 201}, CBoundedTracker::hitBottomRight},
        {{200, 160, 100, 100}, {99, 99}, CBoundedTracker::hitBottomRight},
        {{200, 160, 100, 100}, {201, 161}, CBoundedTracker::hitTopLeft},
        {{100, 160, 200, 100}, {201, 99}, CBoundedTracker::hitBottomRight},
        {{100, 160, 200, 100}, {150, 99}, CBoundedTracker::hitBottom},
        {{200, 100, 100, 200}, {150, 150}, CBoundedTracker::hitMiddle},
    };
    for (const InvertedCase& c : inverted) {
        const CBoundedTracker tracker = MakeTracker(kDotted | kOutside | kCentred, c.rect);
        EXPECT_EQ(tracker.HitTest(c.point), c.hit) << c.point.x << "," << c.point.y;
    }

    // A small rectangle has only its corner handles.
    const CBoundedTracker small = MakeTracker(kDotted | kOutside | kCentred, {100, 100, 110, 110});
    // The 10 by 10 rectangle's mask keeps only the low four bits set, one for each of its four
    // handles.
    EXPECT_EQ(small.GetHandleMask(), 0x0Fu);
}

// One press-and-release drag: after is the rectangle expected once the drag ends.
struct DragCase
{
    const char* name;
    TrackerPoint press;
    TrackerPoint release;
    TrackerRect after;
};

TEST(BoundedTracker, DragsStayInsideTheBounds)
{
    const TrackerRect start {100, 100, 200, 160};
    const TrackerRect bounds {50, 60, 400, 300};
    // The start rectangle is 100 by 60. Moving it toward 0,0 would carry it to -100..0, but it
    // stops at 50,60 with its size kept. Dragging the bottom-right corner to 102,103 moves it by
    // -99,-58 to 101,102, and the minimum size holds it at 108,108. Dragging the right edge by
    // -141 takes it from 200 to 59, past the left edge at 100.
    const std::vector<DragCase> cases = {
        {"move freely", {150, 130}, {170, 140}, {120, 110, 220, 170}},
        {"move against the left and top bounds keeps the size", {150, 130}, {0, 0},
            {50, 60, 150, 120}},
        {"move against the right and bottom bounds keeps the size", {150, 130}, {900, 900},
            {300, 240, 400, 300}},
        {"resize the bottom-right corner into the bounds", {201, 161}, {900, 900},
            {100, 100, 400, 300}},
        {"resize the top-left corner into the bounds", {99, 99}, {-50, 10}, {50, 60, 200, 160}},
        {"resize the left edge only", {99, 130}, {20, 500}, {50, 100, 200, 160}},
        {"minimum size holds the dragged edge", {201, 161}, {102, 103}, {100, 100, 108, 108}},
        {"resizing past the other edge inverts", {201, 130}, {60, 130}, {100, 100, 59, 160}},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        CBoundedTracker tracker = MakeTracker(kDotted | kOutside | kCentred, start, bounds);
        ASSERT_TRUE(tracker.TrackBegin(c.press, true));
        // One move through the midpoint is needed: the second test shows that a release without a
        // move changes nothing. Integer division truncates, so a press at 150 and a release at 0
        // move through 75.
        tracker.TrackMove({(c.press.x + c.release.x) / 2, (c.press.y + c.release.y) / 2});
        EXPECT_TRUE(tracker.TrackEnd(c.release));
        EXPECT_EQ(tracker.m_rect, c.after);
        EXPECT_FALSE(tracker.IsTracking());
    }
}

TEST(BoundedTracker, CancelRestoresAndStillClickLeavesItAlone)
{
    CBoundedTracker tracker = MakeTracker(kDotted | kOutside | kCentred, {100, 100, 200, 160});
    // 10,10 is on neither the rectangle nor a handle, so no tracking starts.
    EXPECT_FALSE(tracker.TrackBegin({10, 10}, true)); // nothing hit
    ASSERT_TRUE(tracker.TrackBegin({150, 130}, true));
    // A press while a drag is already running is refused, and the first drag continues.
    EXPECT_FALSE(tracker.TrackBegin({150, 130}, true)); // already tracking
    tracker.TrackMove({300, 300});
    EXPECT_NE(tracker.m_rect, (TrackerRect {100, 100, 200, 160}));
    // Cancelling returns false and puts back the rectangle from before the press, even after a
    // move to 300,300.
    EXPECT_FALSE(tracker.TrackCancel());
    EXPECT_EQ(tracker.m_rect, (TrackerRect {100, 100, 200, 160}));

    ASSERT_TRUE(tracker.TrackBegin({150, 130}, true));
    // A press and release on one point with no move report false and leave the rectangle
    // unchanged.
    EXPECT_FALSE(tracker.TrackEnd({150, 130}));
    EXPECT_EQ(tracker.m_rect, (TrackerRect {100, 100, 200, 160}));

    // Only a move makes a drag: a press released elsewhere without one leaves it too.
    const std::vector<DragCase> cases = {
        {"released elsewhere inside", {450, 350}, {470, 370}, {400, 300, 500, 400}},
        {"released elsewhere on a handle", {501, 401}, {600, 500}, {400, 300, 500, 400}},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The wider bounds, 300,100..900,600, leave room for either release point to have moved
        // the rectangle if a move had come between press and release.
        CBoundedTracker still = MakeTracker(
            kDotted | kOutside | kCentred, {400, 300, 500, 400}, {300, 100, 900, 600});
        ASSERT_TRUE(still.TrackBegin(c.press, true));
        EXPECT_FALSE(still.TrackEnd(c.release));
        EXPECT_EQ(still.m_rect, c.after);
        EXPECT_FALSE(still.IsTracking());
    }
}

} // namespace
