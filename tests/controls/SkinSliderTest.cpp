// The skinned slider: the position/pixel formulas, drags and keys, and what the parent
// receives.
#include "controls/SkinSlider.h"
#include "controls/SliderModel.h"
#include "resources/MessageIds.h"
#include "support/WidgetTestSupport.h"

#include <climits>

namespace {

const QString kScreens = QStringLiteral("control_screens");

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

class SkinSliderTest : public ::testing::Test
{
protected:
    SkinSliderTest()
    {
        slider = new CSkinSlider(&parent);
        slider->SetDlgCtrlID(1200);
        slider->setGeometry(10, 10, 162, 14);
        // Whether or not the skin files exist, the channel is 162 and the thumb 7 wide.
        slider->SetBitmapChannel(168, 169, 0, 0, 0, 0);
        slider->SetBitmapThumb(165, 165, 1, CSkinSlider::kColourAtPoint, 0, 0);
        slider->SetRange(0, 100, 1);
        slider->SetPos(50);
    }

    std::vector<RecordedMessage> Received()
    {
        Pump();
        return std::exchange(parent.messages, {});
    }

    RecordingParent parent;
    CSkinSlider* slider = nullptr;
};

TEST_F(SkinSliderTest, DragsReleasesAndKeysReachTheParent)
{
    using M = std::vector<RecordedMessage>;
    Press(slider, {34, 7});
    Move(slider, {65, 7});
    Move(slider, {65, 7});
    Release(slider, {65, 7});
    EXPECT_EQ(Received(),
        (M {{WM_SKINSLIDER_DRAGGING, 1200, 20}, {WM_SKINSLIDER_DRAGGING, 1200, 40},
            {WM_SKINSLIDER_RELEASED, 1200, 40}}));

    // A release without a drag still reports; negative positions travel signed.
    slider->SetRange(-255, 255);
    slider->SetPos(-251);
    Release(slider, {4, 7});
    EXPECT_EQ(Received(), (M {{WM_SKINSLIDER_RELEASED, 1200, -251}}));

    // Home at the minimum still reports the unchanged position; other keys report nothing.
    slider->SetPos(-255);
    SendKey(slider, Qt::Key_Home);
    SendKey(slider, Qt::Key_A);
    SendKey(slider, Qt::Key_PageDown);
    EXPECT_EQ(Received(),
        (M {{WM_SKINSLIDER_RELEASED, 1200, -255}, {WM_SKINSLIDER_RELEASED, 1200, -235}}));
}

TEST_F(SkinSliderTest, DisabledSliderIgnoresInputAndEndsADrag)
{
    // Presses go nowhere else either: the parent sees none of them.
    struct PressCounter : QObject
    {
        int presses = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            presses += event->type() == QEvent::MouseButtonPress;
            return false;
        }
    } counter;
    parent.installEventFilter(&counter);
    Press(slider, {120, 7});
    Received();
    slider->Enable(0);
    EXPECT_FALSE(slider->IsDragging());
    Move(slider, {140, 7});
    Release(slider, {140, 7});
    Press(slider, {20, 7});
    SendKey(slider, Qt::Key_End);
    EXPECT_TRUE(Received().empty());
    EXPECT_EQ(slider->GetPos(), 75);
    EXPECT_EQ(counter.presses, 0);
}

TEST_F(SkinSliderTest, ScreenshotsShowThumbPositionDragAndDisabledLook)
{
    parent.show();
    const QImage middle = Screenshot(slider, kScreens, QStringLiteral("slider_middle"));
    // The press far from the thumb pulls it under the cursor.
    Press(slider, {120, 7});
    const QImage dragging = Screenshot(slider, kScreens, QStringLiteral("slider_dragging"));
    Release(slider, {120, 7});
    slider->SetPos(100);
    const QImage end = Screenshot(slider, kScreens, QStringLiteral("slider_end"));
    slider->Enable(0);
    const QImage disabled = Screenshot(slider, kScreens, QStringLiteral("slider_disabled"));

    EXPECT_EQ(middle.size(), QSize(162, 14));
    EXPECT_TRUE(HasContent(middle));
    EXPECT_NE(middle, dragging);
    EXPECT_NE(middle, end);
    EXPECT_NE(middle, disabled);
}

} // namespace
