// The area-selection state machine: rubber band, tracking, buttons and how it ends.
#include "controls/AreaSelectState.h"

#include <gtest/gtest.h>

namespace {

using Outcome = AreaSelectState::Outcome;

// Fixture giving each test a state bounded by 100,50 to 500,400; tests that need other bounds, or
// none at all, build their own AreaSelectState.
class AreaSelect : public ::testing::Test
{
protected:
    AreaSelect() { state.SetBounds({100, 50, 500, 400}); }

    // GetSelection's bool result is dropped here, so tests that must know whether a selection
    // exists call GetSelection or HasSelection directly.
    TrackerRect Selection() const
    {
        TrackerRect out;
        state.GetSelection(out);
        return out;
    }

    AreaSelectState state;
};

TEST_F(AreaSelect, ClickLeavesAnEightyPixelSquareClippedToTheBounds)
{
    state.LButtonDown({300, 200});
    state.LButtonUp({300, 200});
    // A press and release on one point leave an 80-pixel square centred on it: 300,200 gives
    // 260..340 by 160..240.
    EXPECT_EQ(Selection(), (TrackerRect {260, 160, 340, 240}));
    EXPECT_TRUE(state.ButtonsVisible());
    // The buttons sit two pixels below the selection's bottom (240 to 242), with Cancel to the
    // left of OK and OK ending one pixel inside the selection's right edge of 340.
    EXPECT_EQ(state.CancelButtonRect(), (TrackerRect {230, 242, 299, 260}));
    EXPECT_EQ(state.OkButtonRect(), (TrackerRect {300, 242, 339, 260}));

    AreaSelectState corner;
    corner.SetBounds({100, 50, 500, 400});
    corner.LButtonDown({110, 60});
    corner.LButtonUp({110, 60});
    TrackerRect clipped;
    EXPECT_TRUE(corner.GetSelection(clipped));
    // From 110,60 the square would be 70..150 by 20..100; its left and top are clipped to the
    // bounds' 100 and 50, and its right and bottom stay where they are.
    EXPECT_EQ(clipped, (TrackerRect {100, 50, 150, 100}));
}

TEST_F(AreaSelect, TinyDragsStillSpanTwentyFivePixels)
{
    state.LButtonDown({300, 200});
    state.MouseMove({305, 203});
    // The band anchors four pixels down and right of the press at 304,204, and its far corner is
    // pushed to at least 25 pixels from the press: 300+25 and 200+25 give 325,225.
    EXPECT_EQ(state.Tracker().m_rect, (TrackerRect {304, 204, 325, 225}));
    state.LButtonUp({305, 203});
    EXPECT_EQ(Selection(), (TrackerRect {304, 204, 325, 225}));

    // Up and to the left: inverted while dragging, normalised on release.
    AreaSelectState back;
    back.SetBounds({100, 50, 500, 400});
    back.LButtonDown({300, 200});
    back.MouseMove({298, 150});
    // Going up and left gives x 275 (25 left of the press) and keeps the pointer's y of 150, which
    // is already far enough, so left exceeds right and top exceeds bottom until release.
    EXPECT_EQ(back.Tracker().m_rect, (TrackerRect {304, 204, 275, 150}));
    back.LButtonUp({298, 150});
    TrackerRect normalised;
    back.GetSelection(normalised);
    EXPECT_EQ(normalised, (TrackerRect {275, 150, 304, 204}));

    // The band stops at the bounds.
    AreaSelectState far;
    far.SetBounds({100, 50, 500, 400});
    far.LButtonDown({300, 200});
    far.MouseMove({900, 900});
    // The far corner stops at the bounds' right and bottom, 500 and 400.
    EXPECT_EQ(far.Tracker().m_rect, (TrackerRect {304, 204, 500, 400}));
}

TEST_F(AreaSelect, PressOutsideTheBoundsStartsNothing)
{
    // 20,20 lies outside the bounds, so the later move and release find no band to grow or finish.
    state.LButtonDown({20, 20});
    state.MouseMove({200, 200});
    state.LButtonUp({200, 200});
    EXPECT_FALSE(state.HasSelection());
    EXPECT_FALSE(state.ButtonsVisible());
}

TEST_F(AreaSelect, TrackingMovesTheSelectionAndTheButtonsFollow)
{
    state.LButtonDown({300, 200});
    state.LButtonUp({300, 200}); // 260,160 - 340,240
    // A second press inside the settled square starts tracking it, and the buttons stay hidden
    // until the release.
    state.LButtonDown({300, 200});
    EXPECT_FALSE(state.ButtonsVisible());
    // A 600-pixel move right would carry the square to 860..940; it stops against the right bound
    // and keeps its 80-pixel width (420..500), while the 10-pixel move down applies in full
    // (170..250).
    state.MouseMove({900, 210});
    state.LButtonUp({900, 210});
    EXPECT_EQ(Selection(), (TrackerRect {420, 170, 500, 250}));
    EXPECT_TRUE(state.ButtonsVisible());
    // OK's left edge is 40 pixels in from the selection's right: 500-40 here, as 340-40 gave 300
    // earlier.
    EXPECT_EQ(state.OkButtonRect().left, 460);

    // A right click during a drag puts it back; the right button's release then clears.
    state.LButtonDown({460, 210});
    state.MouseMove({200, 100});
    state.RButtonDown({200, 100});
    // The right press restores the rectangle to what it was before the left press, although the
    // pointer has moved to 200,100.
    EXPECT_EQ(state.Tracker().m_rect, (TrackerRect {420, 170, 500, 250}));
    state.RButtonUp({200, 100});
    EXPECT_FALSE(state.HasSelection());
    EXPECT_EQ(state.GetOutcome(), Outcome::Running);
}

TEST_F(AreaSelect, EscapeClearsFirstThenCancels)
{
    state.LButtonDown({300, 200});
    state.LButtonUp({300, 200});
    state.Escape();
    EXPECT_EQ(state.GetOutcome(), Outcome::Running);
    EXPECT_FALSE(state.HasSelection());
    // Clearing sets the tracker rectangle to all -1; the second Escape finds nothing to clear and
    // ends with Cancel.
    EXPECT_EQ(state.Tracker().m_rect, (TrackerRect {-1, -1, -1, -1}));
    EXPECT_FALSE(state.ButtonsVisible());
    state.Escape();
    EXPECT_EQ(state.GetOutcome(), Outcome::Cancel);
}

TEST_F(AreaSelect, WaysToEnd)
{
    {
        AreaSelectState s;
        // Enter ends with Ok even when nothing is selected, and GetSelection then reports false.
        s.Enter();
        EXPECT_EQ(s.GetOutcome(), Outcome::Ok);
        TrackerRect out;
        EXPECT_FALSE(s.GetSelection(out));
    }
    {
        AreaSelectState s;
        s.LButtonDown({400, 300});
        s.LButtonUp({400, 300});
        s.CancelButton();
        EXPECT_EQ(s.GetOutcome(), Outcome::Cancel);
    }
    {
        AreaSelectState s;
        s.LButtonDown({400, 300});
        s.LButtonUp({400, 300});
        s.LButtonDoubleClick({200, 200}); // outside the selection
        EXPECT_EQ(s.GetOutcome(), Outcome::Running);
        // A double click inside the square ends with Ok and keeps the square, 400±40 on each axis.
        s.LButtonDoubleClick({400, 300});
        EXPECT_EQ(s.GetOutcome(), Outcome::Ok);
        TrackerRect out;
        EXPECT_TRUE(s.GetSelection(out));
        EXPECT_EQ(out, (TrackerRect {360, 260, 440, 340}));
    }
    {
        AreaSelectState s;
        s.RButtonUp({400, 300}); // no selection: the right button cancels
        EXPECT_EQ(s.GetOutcome(), Outcome::Cancel);
    }
}

// In picture-area coordinates the empty marker sits where real presses happen.
TEST_F(AreaSelect, PressNearTheOriginStartsASelection)
{
    AreaSelectState s;
    s.SetBounds({0, 0, 640, 480});
    // The square around 1,1 would be -39..41; clipping to bounds that start at 0,0 leaves 0,0 to
    // 41,41.
    s.LButtonDown({1, 1});
    s.LButtonUp({1, 1});
    TrackerRect out;
    EXPECT_TRUE(s.GetSelection(out));
    EXPECT_EQ(out, (TrackerRect {0, 0, 41, 41}));
}

TEST_F(AreaSelect, CursorFollowsTheTrackerOnlyOverASettledSelection)
{
    EXPECT_EQ(state.CursorHit({300, 200}), CBoundedTracker::hitNothing);
    state.LButtonDown({300, 200});
    EXPECT_EQ(state.CursorHit({300, 200}), CBoundedTracker::hitNothing); // rubber band
    state.LButtonUp({300, 200});
    // Once the selection is settled, 259,159 (one pixel outside the corner 260,160) lands on the
    // top-left handle.
    EXPECT_EQ(state.CursorHit({300, 200}), CBoundedTracker::hitMiddle);
    EXPECT_EQ(state.CursorHit({259, 159}), CBoundedTracker::hitTopLeft);

    // Dragging the top-left corner past the right edge mirrors the selection: the
    // corner under the pointer now looks like the top right, and so does the cursor.
    state.LButtonDown({259, 159});
    // The dragged corner moves by the pointer's offset of 141,11, from 260,160 to 401,171, while
    // the right edge stays at 340, so the rectangle is inverted.
    state.MouseMove({400, 170});
    ASSERT_EQ(state.Tracker().m_rect, (TrackerRect {401, 171, 340, 240}));
    EXPECT_EQ(state.CursorHit({401, 171}), CBoundedTracker::hitTopRight);
    EXPECT_EQ(state.CursorHit({340, 171}), CBoundedTracker::hitTopLeft);
}

} // namespace
