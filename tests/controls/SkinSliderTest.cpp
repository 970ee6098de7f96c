// The skinned slider: drags and keys on the widget, and what the parent receives.
#include "controls/SkinSlider.h"
#include "resources/MessageIds.h"
#include "support/WidgetTestSupport.h"

namespace {

const QString kSliderScreens = QStringLiteral("control_screens");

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
    const QImage middle = Screenshot(slider, kSliderScreens, QStringLiteral("slider_middle"));
    // The press far from the thumb pulls it under the cursor.
    Press(slider, {120, 7});
    const QImage dragging = Screenshot(slider, kSliderScreens, QStringLiteral("slider_dragging"));
    Release(slider, {120, 7});
    slider->SetPos(100);
    const QImage end = Screenshot(slider, kSliderScreens, QStringLiteral("slider_end"));
    slider->Enable(0);
    const QImage disabled = Screenshot(slider, kSliderScreens, QStringLiteral("slider_disabled"));

    EXPECT_EQ(middle.size(), QSize(162, 14));
    EXPECT_TRUE(HasContent(middle));
    EXPECT_NE(middle, dragging);
    EXPECT_NE(middle, end);
    EXPECT_NE(middle, disabled);
    // The thumb's centre pixel at 50 of 0..100 is x 80; at 100 it is x 158. Left of the
    // thumb the channel shows its active part while enabled.
    const int row = 7;
    const QRgb thumb = middle.pixel(80, row);
    const QRgb active = middle.pixel(40, row);
    const QRgb inactive = middle.pixel(120, row);
    EXPECT_NE(active, inactive);
    EXPECT_EQ(end.pixel(158, row), thumb);
    EXPECT_NE(end.pixel(80, row), thumb);
    EXPECT_EQ(dragging.pixel(100, row), active); // the thumb followed the press to x 120
    EXPECT_NE(dragging.pixel(80, row), thumb);
    // Disabled (still at 100): no thumb and no active part, one channel colour throughout.
    EXPECT_NE(disabled.pixel(158, row), thumb);
    EXPECT_NE(disabled.pixel(40, row), active);
    EXPECT_EQ(disabled.pixel(40, row), disabled.pixel(120, row));
}

} // namespace
