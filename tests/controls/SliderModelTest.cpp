// The skinned slider's Qt-free state: the position/pixel formulas, clamping, drags and keys.
#include "controls/SliderModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace {

SliderModel Model(int minimum, int maximum, int width = 162, int thumb = 7)
{
    SliderModel model;
    model.SetRange(minimum, maximum);
    model.SetGeometry(width, thumb);
    return model;
}

TEST(SliderModel, PositionAndPixelFormulas)
{
    struct Case
    {
        int minimum, maximum, position, pixel;
    };
    // Both directions hold for these pairs.
    const Case exact[] = {
        {0, 100, 0, 3},
        {0, 100, 100, 158},
        {-255, 255, -255, 3},
        {-255, 255, 255, 158},
    };
    for (const Case& c : exact) {
        const SliderModel model = Model(c.minimum, c.maximum);
        EXPECT_EQ(model.PosToPixel(c.position), c.pixel) << c.position;
        EXPECT_EQ(model.PixelToPos(c.pixel), c.position) << c.pixel;
    }
    const SliderModel percent = Model(0, 100);
    EXPECT_EQ(percent.PosToPixel(50), 80);
    EXPECT_EQ(percent.PixelToPos(157), 99);
    EXPECT_EQ(percent.PixelToPos(158), 100);
    // Truncation toward zero, not down: -251.7 gives -251.
    EXPECT_EQ(Model(-255, 255).PixelToPos(4), -251);
}

TEST(SliderModel, RangesWithoutAScalePinTheThumbToTheLeftEnd)
{
    struct Case
    {
        int minimum, maximum, width, thumb;
    };
    const Case cases[] = {
        {40, 40, 162, 7}, // empty range
        {0, 100, 7, 7}, // channel as wide as the thumb
        {0, 100, 5, 7}, // channel narrower than the thumb
        {0, 100, 0, 0}, // nothing loaded yet
    };
    for (const Case& c : cases) {
        SliderModel model = Model(c.minimum, c.maximum, c.width, c.thumb);
        model.SetPos(c.minimum);
        EXPECT_EQ(model.PosToPixel(c.maximum), c.thumb / 2) << c.width;
        EXPECT_EQ(model.PixelToPos(100), c.minimum) << c.width;
        model.Press(60);
        model.Move(90);
        EXPECT_EQ(model.Release(), c.minimum) << c.width;
    }
    // Extreme ranges stay defined.
    const SliderModel wide = Model(INT_MIN, INT_MAX);
    EXPECT_EQ(wide.PosToPixel(INT_MAX), 158);
    EXPECT_EQ(wide.PixelToPos(3), INT_MIN);
}

TEST(SliderModel, TheWholeRangeStaysWithinTheShownSlider)
{
    struct Case
    {
        const char* slider;
        int channel, shown, minimum, maximum;
    };
    const Case cases[] = {
        {"gain cut to 90 of 162", 162, 90, 16, 255},
        {"gamma cut to 90 of 162", 162, 90, 20, 150},
        {"dye cut to 168 of 190", 190, 168, 0, 29},
        {"target at its channel's width", 162, 162, -50, 25},
        {"shown wider than its channel", 49, 180, 0, 255},
        {"dye two pixels wider", 190, 192, 0, 29},
    };
    constexpr int kThumb = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slider);
        const int scale = SliderModel::ScaleWidth(c.channel, c.shown);
        // The thumb never runs past the channel's picture nor past what is shown of it.
        EXPECT_EQ(scale, std::min(c.channel, c.shown));
        SliderModel model = Model(c.minimum, c.maximum, scale, kThumb);
        model.SetPos(c.minimum);
        EXPECT_GE(model.PosToPixel(c.minimum) - kThumb / 2, 0);

        // Dragged from the thumb to the last pixel shown, and back to the first.
        model.Press(model.PosToPixel(c.minimum));
        model.Move(c.shown - 1);
        EXPECT_EQ(model.Pos(), c.maximum);
        const int right = model.PosToPixel(model.Pos()) - kThumb / 2 + kThumb;
        EXPECT_LE(right, scale);
        model.Move(0);
        EXPECT_EQ(model.Release(), c.minimum);
    }
}

TEST(SliderModel, SetPosClampsWithTheMinimumWinning)
{
    SliderModel model = Model(0, 100);
    model.SetPos(105);
    EXPECT_EQ(model.Pos(), 100);
    model.SetPos(-3);
    EXPECT_EQ(model.Pos(), 0);
    model.SetRange(50, 10); // reversed: the minimum wins
    model.SetPos(30);
    EXPECT_EQ(model.Pos(), 50);
    // SetRange alone does not re-clamp.
    model.SetRange(0, 20);
    EXPECT_EQ(model.Pos(), 50);
}

TEST(SliderModel, DragKeepsTheGrabPointNearTheThumbAndJumpsElsewhere)
{
    SliderModel model = Model(0, 100);
    model.SetPos(50); // centre 80
    // Grabbed 2 pixels right of the centre: no jump, and moves keep the offset.
    EXPECT_EQ(model.Press(82), std::nullopt);
    EXPECT_EQ(model.DragOffset(), 2);
    EXPECT_EQ(model.Move(98), 60); // centre 96 -> (96 - 3) / 155 * 100
    EXPECT_EQ(model.Move(98), std::nullopt); // same pixel, no report
    EXPECT_EQ(model.Move(500), 100); // held at W - T / 2
    EXPECT_EQ(model.Move(-40), 0); // held at T / 2
    EXPECT_EQ(model.Release(), 0);
    EXPECT_FALSE(model.Dragging());

    // Far from the thumb the centre jumps to the press at once.
    EXPECT_EQ(model.Press(120), 75);
    EXPECT_EQ(model.DragOffset(), 0);
}

TEST(SliderModel, KeysMoveAndClamp)
{
    struct Case
    {
        int start;
        SliderKey key;
        int expected;
    };
    const Case cases[] = {
        {50, SliderKey::PageUp, 30},
        {50, SliderKey::PageDown, 70},
        {90, SliderKey::PageDown, 100},
        {10, SliderKey::PageUp, 0},
        {50, SliderKey::End, 100},
        {50, SliderKey::Home, 0},
        {0, SliderKey::Home, 0},
        {50, SliderKey::Left, 49},
        {50, SliderKey::Up, 49},
        {50, SliderKey::Right, 51},
        {50, SliderKey::Down, 51},
        {100, SliderKey::Right, 100},
    };
    for (const Case& c : cases) {
        SliderModel model = Model(0, 100);
        model.SetPos(c.start);
        EXPECT_EQ(model.Key(c.key), c.expected) << c.start << " key " << static_cast<int>(c.key);
    }
    SliderModel extreme = Model(INT_MIN, INT_MAX);
    extreme.SetPos(INT_MAX);
    EXPECT_EQ(extreme.Key(SliderKey::PageDown), INT_MAX);
}

} // namespace
