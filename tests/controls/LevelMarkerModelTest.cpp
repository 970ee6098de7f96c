// The Qt-free state of the levels and range sliders: marker placement, picking and setters.
#include "controls/LevelMarkerModel.h"

#include <gtest/gtest.h>

namespace {

// The centre is left plus value times a whole-pixel step of (right - left) / maximum, so the track
// 4..260 with maximum 255 steps 256 / 255 = 1 pixel, and 0..188 with maximum 5 steps 37 pixels (3
// * 37 = 111); only the maximum itself is placed at right.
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
    // With a marker 9 pixels wide, the left edge is the centre 258 less 9 / 2 = 4.
    EXPECT_EQ(LevelMarkerModel::MarkerLeft(254, 9, 255, 4, 260), 254);
}

// The value is maximum * (x - left) / (right - left), with x clamped to the track; without
// rounding it truncates (132 gives 255 * 128 / 256 = 127.5, so 127), with rounding halves go up.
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
    // A track with left equal to right yields 0 rather than dividing by its zero width.
    EXPECT_EQ(LevelMarkerModel::ValueAt(10, 255, 4, 4, false), 0); // zero-width track
}

// When low equals high, the marker that can move away wins even if the press hits neither (High at
// 0, Low at 255), and Low wins when both are hit; apart, High beats Mid and a miss picks None.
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

// SetRange resets low to 0, high to the maximum and mid to maximum / 2 (188 gives 94).
TEST(LevelMarkerModel, SettersKeepTheInvariants)
{
    LevelMarkerModel model;
    EXPECT_EQ(model.Maximum(), 5);
    model.SetRange(188);
    EXPECT_EQ(model.Low(), 0);
    EXPECT_EQ(model.High(), 188);
    EXPECT_EQ(model.Mid(), 94);

    // An inverted pair is refused and returns false, leaving the values as they were.
    EXPECT_FALSE(model.SetLowHigh(100, 50));
    EXPECT_EQ(model.Low(), 0);
    // Values outside the range are clamped, and the call still succeeds.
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

    // A negative range clamps to 0, and high follows.
    model.SetRange(-3);
    EXPECT_EQ(model.Maximum(), 0);
    EXPECT_EQ(model.High(), 0);
}

} // namespace
