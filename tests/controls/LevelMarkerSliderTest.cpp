// The levels and range sliders: marker layout and drags that cross on the widgets, and
// what the parent receives.
#include "controls/LevelsSliderWnd.h"
#include "controls/RangeSliderWnd.h"
#include "resources/MessageIds.h"
#include "support/WidgetTestSupport.h"

#include <vector>

namespace {

// The screenshots of this file go to this subfolder.
const QString kLevelMarkerScreens = QStringLiteral("control_screens");

class LevelsSliderTest : public ::testing::Test
{
protected:
    // The rectangle 10,20 to 275,41 gives a 265 x 21 window, and 1300 is the id that the parent's
    // notices carry; a successful Create returns 1.
    LevelsSliderTest()
    {
        // Sized so that the track is 256 x 13 whether or not the skin files exist.
        EXPECT_EQ(levels.Create(&parent, 10, 20, 10 + 265, 20 + 21, 1300, 323, 325, 326, 687), 1);
        levels.SetRange(0, 255);
        levels.SetLowHigh(0, 255);
        levels.SetMid(128);
    }

    // Pumps the posted messages, then takes and clears the parent's record, so each call counts
    // only the notices since the last one; every message must be the given one with the given id
    // and an lParam of 0.
    std::size_t Notices(UINT message, WPARAM id)
    {
        Pump();
        std::size_t count = 0;
        for (const auto& m : std::exchange(parent.messages, {})) {
            EXPECT_EQ(m, (RecordedMessage {message, id, 0}));
            ++count;
        }
        return count;
    }

    RecordingParent parent;
    CLevelsSliderWnd levels;
};

TEST_F(LevelsSliderTest, LayoutHangsTheMarkersUnderTheTrack)
{
    const QRect track = levels.GetTrackRect();
    // The track spans x 4..260, the left and right that the model tests use.
    ASSERT_EQ(track, QRect(4, 0, 256, 13));
    EXPECT_EQ(levels.GetMarkerRect(LevelMarker::Low).topLeft(), QPoint(0, 13));
    EXPECT_EQ(levels.GetMarkerRect(LevelMarker::High).topLeft(), QPoint(256, 13));
    levels.SetLowHigh(254, 255);
    // These are the model's centres: 4 + 254 for value 254, and the right end 260 for the maximum.
    EXPECT_EQ(levels.GetMarkerRect(LevelMarker::Low).center().x(), 4 + 254);
    EXPECT_EQ(levels.GetMarkerRect(LevelMarker::High).center().x(), 4 + 256);
    // Refused pairs leave the markers alone.
    levels.SetLowHigh(200, 100);
    EXPECT_EQ(levels.GetLow(), 254);
    EXPECT_EQ(levels.GetMarkerRect(LevelMarker::Low).center().x(), 4 + 254);
}

// Both markers joined at 0, so Pick falls to High even though the press hits none of them.
TEST_F(LevelsSliderTest, JoinedMarkersArePulledApartFromAnywhere)
{
    levels.SetLowHigh(0, 0);
    Press(&levels, {200, 5}); // far from every marker
    EXPECT_EQ(levels.GetDragMarker(), LevelMarker::High);
    Move(&levels, {4 + 60, 5});
    Release(&levels, {4 + 60, 5});
    // The move to x 64 gives 255 * 60 / 256 = 59.8, which truncates to 59, and the whole drag
    // sends a single notice.
    EXPECT_EQ(levels.GetHigh(), 59); // 255 * 60 / 256
    EXPECT_EQ(levels.GetDragMarker(), LevelMarker::None);
    EXPECT_EQ(Notices(WM_LEVELS_CHANGED, 1300), 1u);

    // Joined at the maximum, the same press picks Low instead.
    levels.SetLowHigh(255, 255);
    Press(&levels, {4, 5});
    EXPECT_EQ(levels.GetDragMarker(), LevelMarker::Low);
    Release(&levels, {4, 5});
}

// Both moves ask for values above high, so low stays at 100 and neither rectangle moves, yet those
// moves are among the three notices counted at the end.
TEST_F(LevelsSliderTest, DraggingLowPastHighHoldsItButStillNotifies)
{
    levels.SetLowHigh(100, 150);
    const QRect lowBefore = levels.GetMarkerRect(LevelMarker::Low);
    const QRect highBefore = levels.GetMarkerRect(LevelMarker::High);
    Press(&levels, lowBefore.center());
    ASSERT_EQ(levels.GetDragMarker(), LevelMarker::Low);
    Move(&levels, {4 + 200, 5});
    Move(&levels, {4 + 220, 5});
    EXPECT_EQ(levels.GetLow(), 100);
    EXPECT_EQ(levels.GetMarkerRect(LevelMarker::Low), lowBefore);
    EXPECT_EQ(levels.GetMarkerRect(LevelMarker::High), highBefore);
    // x -30 lies left of the track and clamps to value 0.
    Move(&levels, {-30, 5}); // left of the track: value 0
    Release(&levels, {-30, 5});
    EXPECT_EQ(levels.GetLow(), 0);
    EXPECT_EQ(Notices(WM_LEVELS_CHANGED, 1300), 3u);
}

// Mid rounds, unlike low and high: x 132 gives 127.5, so 128, and x 259 gives 255 * 255 / 256 =
// 254.004, so 254.
TEST_F(LevelsSliderTest, MidRoundsAndMayLeaveTheInterval)
{
    levels.SetLowHigh(10, 20);
    Press(&levels, levels.GetMarkerRect(LevelMarker::Mid).center());
    ASSERT_EQ(levels.GetDragMarker(), LevelMarker::Mid);
    Move(&levels, {4 + 128, 5}); // 127.5 rounds to 128
    EXPECT_EQ(levels.GetMid(), 128);
    Move(&levels, {4 + 255, 5});
    Release(&levels, {4 + 255, 5});
    EXPECT_EQ(levels.GetMid(), 254);
    EXPECT_EQ(levels.GetLow(), 10);
    EXPECT_EQ(levels.GetHigh(), 20);
}

// The widget is grabbed twice, at 0/128/255 and at 60/120/190, and the marker centres are recorded
// before each grab.
TEST_F(LevelsSliderTest, ScreenshotShowsTrackAndMarkers)
{
    parent.show();
    const LevelMarker markers[] = {LevelMarker::Low, LevelMarker::Mid, LevelMarker::High};
    auto centres = [&] {
        std::vector<QPoint> at;
        for (LevelMarker marker : markers)
            at.push_back(levels.GetMarkerRect(marker).center());
        return at;
    };
    const std::vector<QPoint> wideAt = centres();
    const QImage wide = Screenshot(&levels, kLevelMarkerScreens, QStringLiteral("levels_wide"));
    levels.SetLowHigh(60, 190);
    levels.SetMid(120);
    const std::vector<QPoint> narrowAt = centres();
    const QImage narrow = Screenshot(&levels, kLevelMarkerScreens, QStringLiteral("levels_narrow"));
    EXPECT_EQ(wide.size(), QSize(265, 21));
    EXPECT_TRUE(HasContent(wide));
    EXPECT_NE(wide, narrow);
    // Each marker's centre pixel moves with its value, and only the track shows where it was.
    for (std::size_t i = 0; i < std::size(markers); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(wideAt[i], narrowAt[i]);
        const QRgb marker = wide.pixel(wideAt[i]);
        EXPECT_EQ(narrow.pixel(narrowAt[i]), marker);
        // The old centre must now show something other than the marker's colour.
        EXPECT_NE(narrow.pixel(wideAt[i]), marker);
    }
}

// A Create without a parent returns 0.
TEST(RangeSliderWnd, CreatesOnlyWithAParentAndSomeBitmapAndPostsItsOwnMessage)
{
    RecordingParent parent;
    CRangeSliderWnd orphan;
    EXPECT_EQ(orphan.Create(nullptr, 0, 0, 265, 21, 1, 323, 325, 326), 0);
    CRangeSliderWnd bare;
    // With its last three arguments 0, Create returns 0, yet the window is made and parented but
    // has no track.
    EXPECT_EQ(bare.Create(&parent, 0, 0, 265, 21, 2, 0, 0, 0), 0);
    EXPECT_EQ(bare.parentWidget(), &parent); // the window itself exists
    EXPECT_EQ(bare.GetTrackRect(), QRect());

    CRangeSliderWnd range;
    ASSERT_EQ(range.Create(&parent, 0, 30, 265, 51, 1400, 323, 325, 326), 1);
    // The range slider has no mid marker, so that rectangle is empty.
    EXPECT_EQ(range.GetMarkerRect(LevelMarker::Mid), QRect());
    range.SetRange(0, 255);
    range.SetLowHigh(0, 255);
    Press(&range, range.GetMarkerRect(LevelMarker::High).center());
    ASSERT_EQ(range.GetDragMarker(), LevelMarker::High);
    // x 132 gives 127.5, which high truncates to 127.
    Move(&range, {4 + 128, 5});
    Release(&range, {4 + 128, 5});
    EXPECT_EQ(range.GetHigh(), 127);
    Pump();
    // The parent receives exactly one message, WM_RANGE_CHANGED, carrying this slider's id 1400.
    EXPECT_EQ(parent.messages, (std::vector<RecordedMessage> {{WM_RANGE_CHANGED, 1400, 0}}));

    parent.show();
    const QImage image = Screenshot(&range, kLevelMarkerScreens, QStringLiteral("range"));
    EXPECT_EQ(image.size(), QSize(265, 21));
    EXPECT_TRUE(HasContent(image));
}

} // namespace
