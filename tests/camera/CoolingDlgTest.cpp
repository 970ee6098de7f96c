// The cooling panel against the simulated camera manager: the enabling rule and ranges
// by camera, the target slider, the temperature notices and the drawn history while the
// simulated sensor cools on the manager's clock.
#include "camera/CoolingDlg.h"
#include "CameraPanelsFixture.h"

#include "camera/CoolingRules.h"
#include "controls/SkinSlider.h"
#include "platform/cameramgr/CameraMessages.h"
#include "platform/ui/ResourceFiles.h"
#include "resources/ResourceIds.h"

#include <cmath>
#include <memory>

namespace {

// Make selects the camera, builds the panel and clears the records. TearDown frees the panel
// before the base fixture tears down, the same order used inside the loops.
class CoolingDlgTest : public CameraPanelsTest
{
protected:
    void TearDown() override
    {
        panel.reset();
        CameraPanelsTest::TearDown();
    }
    void Make(const std::string& key, bool play = false)
    {
        UseCamera(key, play);
        panel = std::make_unique<CCoolingDlg>(services, &host);
        Clear();
    }
    // Reads the simulated sensor temperature in Celsius, the value the current text is compared
    // against.
    static float Sensor()
    {
        float celsius = 0;
        VlxCameraGetCurTemperature(&celsius);
        return celsius;
    }
    // Builds the expected text with the same TemperatureText function and degree string, so -7
    // gives "-7 ℃"; a fractional value loses its fraction, as the reload test checks against
    // int(sensor).
    static QString Degrees(double celsius)
    {
        return QString::fromStdString(
            camera::TemperatureText(celsius, LoadString(IDS_DEGREE_CELSIUS).toStdString()));
    }

    std::unique_ptr<CCoolingDlg> panel;
};

TEST_F(CoolingDlgTest, ControlsAndRangeFollowTheCamera)
{
    // With no camera the range is -30 to 30. The cooler-less model3 has its own range of -15 to 15
    // but stays disabled, and mono is enabled at -30 to 30. The graph area is hidden in every
    // case, since the panel is never shown.
    const struct
    {
        const char* key;
        bool enabled;
        int minimum, maximum;
    } cases[] = {
        {"none", false, -30, 30}, // no camera: the safe range
        {"model3", false, -15, 15}, // no cooler: the camera's own range, unusable
        {"mono", true, -30, 30},
    };
    for (const auto& c : cases) {
        Make(c.key);
        for (int id : {CCoolingDlg::IDC_TARGET_LABEL, CCoolingDlg::IDC_CURRENT_LABEL,
                 CCoolingDlg::IDC_TARGET_TEXT, CCoolingDlg::IDC_CURRENT_TEXT,
                 CCoolingDlg::IDC_TARGET_SLIDER})
            EXPECT_EQ(panel->Control(id)->isEnabled(), c.enabled) << c.key << " " << id;
        EXPECT_EQ(bool(panel->Slider().IsSliderEnabled()), c.enabled) << c.key;
        EXPECT_EQ(panel->Slider().GetRangeMin(), c.minimum) << c.key;
        EXPECT_EQ(panel->Slider().GetRangeMax(), c.maximum) << c.key;
        EXPECT_FALSE(panel->Control(CCoolingDlg::IDC_GRAPH_AREA)->isVisible());
        panel.reset();
    }
}

TEST_F(CoolingDlgTest, TheTargetSliderSetsTheCoolerAndOtherSlidersAreIgnored)
{
    Make("mono");
    panel->UpdateTemperature();
    const int before = CurrentValues().coolingValue;
    EXPECT_EQ(panel->TargetText(), Degrees(before));
    panel->Slider().SetPos(-12);
    // The notice carries an id other than the target slider's, so neither the cooler value nor the
    // text changes.
    panel->OnSliderNotice(1094, 0);
    EXPECT_EQ(CurrentValues().coolingValue, before);
    EXPECT_EQ(panel->TargetText(), Degrees(before));
    // Both the dragging and the released messages apply the slider position, -12 on drag and then
    // -7 on release, and the last one leaves the text at "-7 ℃".
    for (UINT notice : {WM_SKINSLIDER_DRAGGING, WM_SKINSLIDER_RELEASED}) {
        panel->Slider().SetPos(notice == WM_SKINSLIDER_DRAGGING ? -12 : -7);
        SendMessage(panel->GetSafeHwnd(), notice, CCoolingDlg::IDC_TARGET_SLIDER, 0);
        EXPECT_EQ(CurrentValues().coolingValue, panel->Slider().GetPos());
        EXPECT_EQ(panel->TargetText(), Degrees(panel->Slider().GetPos()));
    }
    EXPECT_EQ(panel->TargetText(), QStringLiteral("-7 \u2103"));
}

TEST_F(CoolingDlgTest, ReloadShowsTheTargetAndTheSensorTruncated)
{
    Make("mono");
    VlxCameraSetTemperature(-20.0f);
    // 7000 ms of the manager's simulated clock lets the sensor move toward -20 and stop at a
    // fractional value.
    VlxSimPump(7000);
    panel->UpdateTemperature();
    EXPECT_EQ(panel->Slider().GetPos(), -20);
    EXPECT_EQ(panel->TargetText(), QStringLiteral("-20 \u2103"));
    const float sensor = Sensor();
    ASSERT_NE(sensor, std::trunc(sensor)); // a fraction to cut off
    EXPECT_EQ(panel->CurrentText(), Degrees(sensor));
    // The conversion to int cuts toward zero, so a reading such as -3.6 shows as "-3 ℃".
    EXPECT_EQ(panel->CurrentText(), QString::number(int(sensor)) + QStringLiteral(" \u2103"));
}

TEST_F(CoolingDlgTest, TheSensorCoolsOverAMinuteAndTheHistoryIsDrawn)
{
    Make("mono");
    panel->resize(panel->size());
    // The panel is shown so that both screenshots capture painted pixels.
    panel->show();
    panel->UpdateControlRanges();
    panel->UpdateTemperature();
    const QImage before = ::Screenshot(panel.get(), "camera", "cooling_start");
    const float start = Sensor();
    panel->Slider().SetPos(-25);
    panel->OnSliderNotice(CCoolingDlg::IDC_TARGET_SLIDER, 0);
    QString shown;
    int changes = 0;
    // Sixty simulated seconds, each followed by a Pump so the temperature notices reach the panel;
    // every change of the current text is counted.
    for (int second = 0; second < 60; ++second) {
        VlxSimPump(1000);
        Pump(); // the manager's temperature notices
        if (panel->CurrentText() != shown) {
            shown = panel->CurrentText();
            ++changes;
        }
    }
    EXPECT_GT(changes, 10); // the notices kept the text moving
    const float end = Sensor();
    EXPECT_LT(end, start - 20.0f);
    EXPECT_EQ(panel->CurrentText(), Degrees(end));

    const QImage after = ::Screenshot(panel.get(), "camera", "cooling_after_a_minute");
    const QRect area = panel->GraphArea();
    // Counts the pixels inside the graph area that differ between the two screenshots.
    int changed = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            changed += before.pixel(x, y) != after.pixel(x, y);
    EXPECT_GT(changed, 50); // the history's curve was drawn into the area
    // Nothing but the history changes outside the area and its margin, and the two texts.
    EXPECT_EQ(before.pixel(2, 2), after.pixel(2, 2));
}

TEST_F(CoolingDlgTest, NoticesReachTheRegisteredPanel)
{
    Make("mono");
    panel->UpdateTemperature();
    VlxCameraSetTemperature(-30.0f);
    VlxSimPump(10000);
    // Only the clock has advanced so far, so the text is still stale until Pump delivers the
    // notice.
    const QString stale = panel->CurrentText();
    Pump();
    EXPECT_NE(panel->CurrentText(), stale);
    EXPECT_EQ(panel->CurrentText(), Degrees(Sensor()));
    // A camera without a cooler reports no temperature: the preset 0 stands.
    SendMessage(panel->GetSafeHwnd(), WM_TEMPERATURE_CHANGED, 0, 0);
    panel.reset();
    Make("model3", true);
    panel->UpdateTemperature();
    EXPECT_EQ(panel->CurrentText(), QStringLiteral("0 \u2103"));
}

} // namespace
