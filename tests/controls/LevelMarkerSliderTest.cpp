// The levels and range sliders: marker placement and picking, drags that cross, and
// what the parent receives.
#include "controls/LevelMarkerModel.h"
#include "controls/LevelsSliderWnd.h"
#include "controls/RangeSliderWnd.h"
#include "resources/MessageIds.h"
#include "support/WidgetTestSupport.h"

namespace {

const QString kScreens = QStringLiteral("control_screens");

TEST(LevelMarkerModel, MarkerCentresStepInWholePixelsAndSnapTheMaximumRight)
{
    struct Case
    {
        int value, maximum, left, right, centre;
    };
    const Case cases[] = {
        {0, 255, 4, 260, 4},
        {254, 255, 4, 260, 258}, // one pixel per unit ...
        {255, 255, 4, 260, 260}, // ... but the maximum sits at the right end, two further
        {94, 188, 4, 192, 98},
        {188, 188, 4, 192, 192},
        {3, 5, 0, 188, 111}, // 37 pixels per unit
        {0, 0, 4, 260, 4}, // an empty range has no scale
        {0, -7, 4, 260, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LevelMarkerModel::MarkerCentre(c.value, c.maximum, c.left, c.right), c.centre)
            << c.value << "/" << c.maximum;
    EXPECT_EQ(LevelMarkerModel::MarkerLeft(254, 9, 255, 4, 260), 254);
}

TEST(LevelMarkerModel, ValueUnderTheMouse)
{
    struct Case
    {
        int x, maximum;
        bool rounded;
        int value;
    };
    const Case cases[] = {
        {-50, 255, false, 0},
        {500, 255, false, 255},
        {132, 255, false, 127}, // 255 * 128 / 256 = 127.5
        {132, 255, true, 128},
        {131, 255, true, 127}, // 126.5 rounds up to 127
        {100, 0, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LevelMarkerModel::ValueAt(c.x, c.maximum, 4, 260, c.rounded), c.value)
            << c.x << (c.rounded ? " rounded" : "");
    EXPECT_EQ(LevelMarkerModel::ValueAt(10, 255, 4, 4, false), 0); // zero-width track
}

TEST(LevelMarkerModel, PickPrefersThePullApartMarkerForJoinedPairs)
{
    struct Case
    {
        int low, high;
        bool onLow, onHigh, onMid;
        LevelMarker picked;
    };
    const Case cases[] = {
        {0, 0, false, false, false, LevelMarker::High},
        {0, 0, true, false, false, LevelMarker::High},
        {255, 255, false, false, true, LevelMarker::Low},
        {255, 255, false, true, false, LevelMarker::Low},
        {40, 40, true, true, false, LevelMarker::Low},
        {10, 200, false, true, true, LevelMarker::High},
        {10, 200, false, false, true, LevelMarker::Mid},
        {10, 200, false, false, false, LevelMarker::None},
    };
    for (const Case& c : cases) {
        LevelMarkerModel model;
        model.SetRange(255);
        model.SetLowHigh(c.low, c.high);
        EXPECT_EQ(model.Pick(c.onLow, c.onHigh, c.onMid), c.picked) << c.low << "/" << c.high;
    }
}

TEST(LevelMarkerModel, SettersKeepTheInvariants)
{
    LevelMarkerModel model;
    EXPECT_EQ(model.Maximum(), 5);
    model.SetRange(188);
    EXPECT_EQ(model.Low(), 0);
    EXPECT_EQ(model.High(), 188);
    EXPECT_EQ(model.Mid(), 94);

    EXPECT_FALSE(model.SetLowHigh(100, 50));
    EXPECT_EQ(model.Low(), 0);
    EXPECT_TRUE(model.SetLowHigh(-20, 400));
    EXPECT_EQ(model.Low(), 0);
    EXPECT_EQ(model.High(), 188);

    model.SetLowHigh(50, 100);
    model.Drag(LevelMarker::Low, 120); // past high: held
    model.Drag(LevelMarker::High, 20); // below low: held
    EXPECT_EQ(model.Low(), 50);
    EXPECT_EQ(model.High(), 100);
    model.Drag(LevelMarker::Mid, 150); // mid may leave low..high
    EXPECT_EQ(model.Mid(), 150);
    model.SetMid(-1);
    EXPECT_EQ(model.Mid(), 0);

    model.SetRange(-3);
    EXPECT_EQ(model.Maximum(), 0);
    EXPECT_EQ(model.High(), 0);
}

class LevelsSliderTest : public ::testing::Test
{
protected:
    LevelsSliderTest()
    {
        // Sized so that the track is 256 x 13 whether or not the skin files exist.
        EXPECT_EQ(levels.Create(&parent, 10, 20, 10 + 265, 20 + 21, 1300, 323, 325, 326, 687), 1);
        levels.SetRange(0, 255);
        levels.SetLowHigh(0, 255);
        levels.SetMid(128);
    }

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
    ASSERT_EQ(track, QRect(4, 0, 256, 13));
    EXPECT_EQ(levels.GetMarkerRect(LevelMarker::Low).topLeft(), QPoint(0, 13));
    EXPECT_EQ(levels.GetMarkerRect(LevelMarker::High).topLeft(), QPoint(256, 13));
    levels.SetLowHigh(254, 255);
    EXPECT_EQ(levels.GetMarkerRect(LevelMarker::Low).center().x(), 4 + 254);
    EXPECT_EQ(levels.GetMarkerRect(LevelMarker::High).center().x(), 4 + 256);
    // Refused pairs leave the markers alone.
    levels.SetLowHigh(200, 100);
    EXPECT_EQ(levels.GetLow(), 254);
    EXPECT_EQ(levels.GetMarkerRect(LevelMarker::Low).center().x(), 4 + 254);
}

TEST_F(LevelsSliderTest, JoinedMarkersArePulledApartFromAnywhere)
{
    levels.SetLowHigh(0, 0);
    Press(&levels, {200, 5}); // far from every marker
    EXPECT_EQ(levels.GetDragMarker(), LevelMarker::High);
    Move(&levels, {4 + 60, 5});
    Release(&levels, {4 + 60, 5});
    EXPECT_EQ(levels.GetHigh(), 59); // 255 * 60 / 256
    EXPECT_EQ(levels.GetDragMarker(), LevelMarker::None);
    EXPECT_EQ(Notices(WM_LEVELS_CHANGED, 1300), 1u);

    levels.SetLowHigh(255, 255);
    Press(&levels, {4, 5});
    EXPECT_EQ(levels.GetDragMarker(), LevelMarker::Low);
    Release(&levels, {4, 5});
}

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
    Move(&levels, {-30, 5}); // left of the track: value 0
    Release(&levels, {-30, 5});
    EXPECT_EQ(levels.GetLow(), 0);
    EXPECT_EQ(Notices(WM_LEVELS_CHANGED, 1300), 3u);
}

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

TEST_F(LevelsSliderTest, ScreenshotShowsTrackAndMarkers)
{
    parent.show();
    const QImage wide = Screenshot(&levels, kScreens, QStringLiteral("levels_wide"));
    levels.SetLowHigh(60, 190);
    levels.SetMid(120);
    const QImage narrow = Screenshot(&levels, kScreens, QStringLiteral("levels_narrow"));
    EXPECT_EQ(wide.size(), QSize(265, 21));
    EXPECT_TRUE(HasContent(wide));
    EXPECT_NE(wide, narrow);
}

TEST(RangeSliderWnd, CreatesOnlyWithAParentAndSomeBitmapAndPostsItsOwnMessage)
{
    RecordingParent parent;
    CRangeSliderWnd orphan;
    EXPECT_EQ(orphan.Create(nullptr, 0, 0, 265, 21, 1, 323, 325, 326), 0);
    CRangeSliderWnd bare;
    EXPECT_EQ(bare.Create(&parent, 0, 0, 265, 21, 2, 0, 0, 0), 0);
    EXPECT_EQ(bare.parentWidget(), &parent); // the window itself exists
    EXPECT_EQ(bare.GetTrackRect(), QRect());

    CRangeSliderWnd range;
    ASSERT_EQ(range.Create(&parent, 0, 30, 265, 51, 1400, 323, 325, 326), 1);
    EXPECT_EQ(range.GetMarkerRect(LevelMarker::Mid), QRect());
    range.SetRange(0, 255);
    range.SetLowHigh(0, 255);
    Press(&range, range.GetMarkerRect(LevelMarker::High).center());
    ASSERT_EQ(range.GetDragMarker(), LevelMarker::High);
    Move(&range, {4 + 128, 5});
    Release(&range, {4 + 128, 5});
    EXPECT_EQ(range.GetHigh(), 127);
    Pump();
    EXPECT_EQ(parent.messages, (std::vector<RecordedMessage> {{WM_RANGE_CHANGED, 1400, 0}}));

    parent.show();
    const QImage image = Screenshot(&range, kScreens, QStringLiteral("range"));
    EXPECT_EQ(image.size(), QSize(265, 21));
    EXPECT_TRUE(HasContent(image));
}

} // namespace
