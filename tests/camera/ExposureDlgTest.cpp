// The exposure and gain panel against the simulated camera manager: enabling and ranges,
// the gain of each model, auto exposure and its lock, long exposure with Update, Extend
// on model 7, and the two-step exposure of models 9 to 11.
#include "camera/ExposureDlg.h"
#include "CameraPanelsFixture.h"

#include "controls/SkinButton.h"
#include "controls/SkinEdit.h"
#include "controls/SkinSlider.h"
#include "controls/TimeSpanEdit.h"

#include <QLabel>

#include <memory>

namespace {

class ExposureDlgTest : public CameraPanelsTest
{
protected:
    // The ranges are set before the values and the auto-exposure enabling. Clear runs last, so the
    // checks that follow see only what the test itself triggers.
    void Make()
    {
        panel = std::make_unique<CExposureDlg>(services, &host);
        panel->UpdateControlRanges();
        panel->RefreshValues();
        panel->UpdateAeEnabling();
        Clear();
    }
    void TearDown() override
    {
        panel.reset();
        CameraPanelsTest::TearDown();
    }
    // Drag sets the position and then calls the panel's handler for that slider, as a user drag
    // would.
    void Drag(int id, int position)
    {
        panel->Slider(id).SetPos(position);
        panel->OnSliderChanged(id);
    }
    bool Enabled(int id) const { return panel->Control(id)->isEnabled(); }
    // The control with this id is assumed to be a QLabel. The static_cast does not check it.
    QString Label(int id) const { return static_cast<QLabel*>(panel->Control(id))->text(); }
    QString GainText() const
    {
        return static_cast<CSkinEdit*>(panel->Control(CExposureDlg::IDC_GAIN_TEXT))->text();
    }

    std::unique_ptr<CExposureDlg> panel;
};

TEST_F(ExposureDlgTest, WithoutACameraEverythingIsDisabledWithTheDefaultRanges)
{
    UseCamera("none", false);
    Make();
    for (int id : {CExposureDlg::IDC_AUTO, CExposureDlg::IDC_MANUAL, CExposureDlg::IDC_LOCK,
             CExposureDlg::IDC_TARGET, CExposureDlg::IDC_EXPOSURE, CExposureDlg::IDC_GAIN,
             CExposureDlg::IDC_GAIN_TEXT, CExposureDlg::IDC_EXTEND, CExposureDlg::IDC_UPDATE,
             CExposureDlg::IDC_NORMAL, CExposureDlg::IDC_HIGH, CExposureDlg::IDC_8BIT,
             CExposureDlg::IDC_16BIT})
        EXPECT_FALSE(Enabled(id)) << id;
    // With no camera, Update is hidden and the sliders keep their defaults: exposure up to 10000,
    // gain 1 to 10000, target up to 1000.
    EXPECT_TRUE(panel->Button(CExposureDlg::IDC_UPDATE).isHidden());
    EXPECT_EQ(panel->Slider(CExposureDlg::IDC_EXPOSURE).GetRangeMax(), 10000);
    EXPECT_EQ(panel->Slider(CExposureDlg::IDC_GAIN).GetRangeMin(), 1);
    EXPECT_EQ(panel->Slider(CExposureDlg::IDC_GAIN).GetRangeMax(), 10000);
    EXPECT_EQ(panel->Slider(CExposureDlg::IDC_TARGET).GetRangeMax(), 1000);
    // Every handler is safe without a camera.
    Drag(CExposureDlg::IDC_EXPOSURE, 5);
    Drag(CExposureDlg::IDC_GAIN, 5);
    panel->OnTimeChanged();
    panel->Button(CExposureDlg::IDC_EXTEND).SetCheck(1);
    panel->OnExtend();
    EXPECT_EQ(ManagerRecord().modelCode, -1);
}

TEST_F(ExposureDlgTest, TheGainSliderDrivesEachModelsGainAndShowsItsUnit)
{
    struct Case
    {
        const char* camera;
        int position;
        const char* text;
        const char* label;
        // Model 4 shows the raw position with a Gain(dB) label. Mono, model 9 and model 11 show a
        // converted dB text. Model 7 and colour show the raw position under the label Gain.
        bool gainValue; // model 4 sets the gain value, the others the analogue gain
    };
    const std::vector<Case> cases {
        {"mono", 0, "6.000dB", "Gain", false},
        {"mono", 100, "9.510dB", "Gain", false},
        {"model4", 17, "17", "Gain(dB)", true},
        {"model9", 7, "2.1dB", "Gain(dB)", false},
        {"model11", 80, "24.0dB", "Gain(dB)", false},
        {"model7", 5, "5", "Gain", false},
        {"colour", 9, "9", "Gain", false},
    };
    for (const Case& c : cases) {
        panel.reset();
        UseCamera(c.camera, true);
        // Auto exposure is switched off before Make because Auto disables the gain slider, as the
        // next test shows.
        VlxCameraSetAeState(0);
        Make();
        Drag(CExposureDlg::IDC_GAIN, c.position);
        const CameraCurParameter current = CurrentValues();
        // Whatever the text, the camera field stores the slider position unchanged, for example 17
        // for model 4 or 80 for model 11.
        EXPECT_EQ(c.gainValue ? current.gainValue : current.analogGain, c.position) << c.camera;
        EXPECT_EQ(GainText(), QString::fromLatin1(c.text)) << c.camera;
        EXPECT_EQ(Label(CExposureDlg::IDC_GAIN_LABEL), QString::fromLatin1(c.label)) << c.camera;
        // Every gain change makes the main panel refresh its values.
        EXPECT_TRUE(Has("main.RefreshValues")) << c.camera;
    }
}

TEST_F(ExposureDlgTest, AutoExposureAndItsLockEnableTheirControls)
{
    UseCamera("colour", true);
    Make();
    panel->OnManual();
    EXPECT_EQ(CurrentValues().autoExposure, 0);
    EXPECT_TRUE(Enabled(CExposureDlg::IDC_EXPOSURE));
    // With auto exposure off, exposure and gain are enabled, while the target and the lock are
    // disabled.
    EXPECT_TRUE(Enabled(CExposureDlg::IDC_GAIN)); // gain family 3
    EXPECT_FALSE(Enabled(CExposureDlg::IDC_TARGET));
    EXPECT_FALSE(Enabled(CExposureDlg::IDC_LOCK));
    EXPECT_TRUE(panel->Button(CExposureDlg::IDC_MANUAL).GetCheck());

    panel->OnAuto();
    EXPECT_EQ(CurrentValues().autoExposure, 1);
    EXPECT_FALSE(Enabled(CExposureDlg::IDC_EXPOSURE));
    EXPECT_FALSE(Enabled(CExposureDlg::IDC_GAIN));
    EXPECT_TRUE(Enabled(CExposureDlg::IDC_TARGET));
    EXPECT_TRUE(Enabled(CExposureDlg::IDC_LOCK));
    // Turning auto exposure on makes the main panel refresh its values before its resolutions.
    EXPECT_TRUE(InOrder({"main.RefreshValues", "main.RefreshResolutions"}));

    // Locked: the camera's auto exposure is off, but Auto is shown selected.
    panel->Button(CExposureDlg::IDC_LOCK).SetCheck(1);
    panel->OnLock();
    EXPECT_EQ(CurrentValues().autoExposure, 0);
    EXPECT_EQ(ManagerRecord().aeLock, 1);
    EXPECT_TRUE(panel->Button(CExposureDlg::IDC_AUTO).GetCheck());
    EXPECT_FALSE(Enabled(CExposureDlg::IDC_EXPOSURE));

    // Manual releases the lock and does not switch auto exposure back on.
    panel->OnManual();
    EXPECT_EQ(ManagerRecord().aeLock, 0);
    EXPECT_EQ(CurrentValues().autoExposure, 0);
    EXPECT_FALSE(panel->Button(CExposureDlg::IDC_LOCK).GetCheck());
    EXPECT_TRUE(Enabled(CExposureDlg::IDC_EXPOSURE));

    // The target slider goes straight to the camera.
    panel->OnAuto();
    // The target slider writes 150 to aeTarget directly.
    Drag(CExposureDlg::IDC_TARGET, 150);
    EXPECT_EQ(CurrentValues().aeTarget, 150);
}

// Setting the Auto or Manual radio unticks the other radio of its group once the posted
// notice arrives, and nothing beyond it: the lock and Extend keep their own ticks.
TEST_F(ExposureDlgTest, TheExposureRadiosLeaveTheLockAndExtendTicked)
{
    UseCamera("mono", true);
    VlxCameraSetAeState(0);
    Make();
    // Extend is ticked while Manual is selected. After the posted notice is pumped, Manual stays
    // ticked, Auto stays unticked and Extend keeps its tick.
    panel->Button(CExposureDlg::IDC_EXTEND).SetCheck(1);
    panel->OnExtend();
    Pump();
    EXPECT_EQ(ManagerRecord().longExposure, 1);
    EXPECT_EQ(panel->Button(CExposureDlg::IDC_EXTEND).GetCheck(), 1);
    EXPECT_EQ(panel->Button(CExposureDlg::IDC_MANUAL).GetCheck(), 1);
    EXPECT_EQ(panel->Button(CExposureDlg::IDC_AUTO).GetCheck(), 0);
    // Extend is turned off again, so the lock half below starts from normal exposure.
    panel->Button(CExposureDlg::IDC_EXTEND).SetCheck(0);
    panel->OnExtend();
    Pump();

    panel->OnAuto();
    panel->Button(CExposureDlg::IDC_LOCK).SetCheck(1);
    panel->OnLock();
    Pump();
    EXPECT_EQ(ManagerRecord().aeLock, 1);
    EXPECT_EQ(panel->Button(CExposureDlg::IDC_LOCK).GetCheck(), 1);
    EXPECT_EQ(panel->Button(CExposureDlg::IDC_AUTO).GetCheck(), 1);
    EXPECT_EQ(panel->Button(CExposureDlg::IDC_MANUAL).GetCheck(), 0);
}

TEST_F(ExposureDlgTest, ManualExposureAppliesEachStepAndTellsTheFrameRateBar)
{
    UseCamera("colour", true);
    VlxCameraSetAeState(0);
    Make();
    // On the colour camera each slider step is one millisecond, so position 40 applies 40000 µs,
    // and the frame-rate bar is posted to once.
    Drag(CExposureDlg::IDC_EXPOSURE, 40);
    EXPECT_EQ(CurrentValues().exposureUs, 40000);
    EXPECT_EQ(panel->TimeEntry().GetValue(), 40000u);
    EXPECT_EQ(Posts(WM_EXPOSURE_CHANGED), 1);

    // Typing a time moves the slider and applies it.
    panel->TimeEntry().SetValue(25500);
    panel->OnTimeChanged();
    EXPECT_EQ(CurrentValues().exposureUs, 25500);
    EXPECT_EQ(panel->Slider(CExposureDlg::IDC_EXPOSURE).GetPos(), 25);
}

TEST_F(ExposureDlgTest, TwoStepModelsApplyTheExposureTwoHundredMillisecondsLater)
{
    UseCamera("model9", true);
    VlxCameraSetAeState(0);
    // The sensor starts at 20000, as EffectiveExposureUs reads it, so the test can tell whether
    // the old or the new time is in effect.
    VlxCameraSetExposureTimeMS(20000, 1);
    Make();
    Drag(CExposureDlg::IDC_EXPOSURE, 50);
    // Stored at once, but the sensor goes on with the old time until the timer.
    EXPECT_EQ(CurrentValues().exposureUs, 50000);
    double effective = 0;
    VlxSimManager().Read(
        [&](const SimulatedCamera& cam) { effective = cam.EffectiveExposureUs(); });
    EXPECT_EQ(effective, 20000.0);
    // At 199 ms the old time still applies. The advance to exactly 200 switches the sensor to the
    // new time.
    clock.Advance(199);
    VlxSimManager().Read(
        [&](const SimulatedCamera& cam) { effective = cam.EffectiveExposureUs(); });
    EXPECT_EQ(effective, 20000.0);
    clock.Advance(1);
    VlxSimManager().Read(
        [&](const SimulatedCamera& cam) { effective = cam.EffectiveExposureUs(); });
    EXPECT_EQ(effective, 50000.0);
}

TEST_F(ExposureDlgTest, LongExposureWaitsForUpdate)
{
    UseCamera("mono", true);
    VlxCameraSetAeState(0);
    Make();
    panel->EnableLongExposure();
    ASSERT_EQ(ManagerRecord().longExposure, 1);
    ASSERT_FALSE(panel->Button(CExposureDlg::IDC_UPDATE).isHidden());
    const CameraCurParameter started = CurrentValues();
    Clear();

    // Moving the slider or typing only marks Update; the camera keeps its exposure.
    Drag(CExposureDlg::IDC_EXPOSURE, 30); // 3 s
    EXPECT_EQ(panel->TimeEntry().GetValue(), 3000000u);
    EXPECT_EQ(panel->Button(CExposureDlg::IDC_UPDATE).text(), QStringLiteral("Update?"));
    EXPECT_TRUE(panel->UpdatePending());
    EXPECT_EQ(CurrentValues().exposureUs, started.exposureUs);
    panel->TimeEntry().SetValue(4000000);
    panel->OnTimeChanged();
    EXPECT_EQ(panel->Slider(CExposureDlg::IDC_EXPOSURE).GetPos(), 40);
    EXPECT_EQ(panel->Button(CExposureDlg::IDC_UPDATE).text(), QStringLiteral("Update?"));
    EXPECT_EQ(CurrentValues().exposureUs, started.exposureUs);
    // Neither the drag nor the typed time posts to the frame-rate bar while Update is pending.
    EXPECT_EQ(Posts(WM_EXPOSURE_CHANGED), 0);

    // Update applies the pending 4000000 µs, drops the question mark, clears the pending flag and
    // posts once.
    panel->OnUpdate();
    EXPECT_EQ(CurrentValues().exposureUs, 4000000);
    EXPECT_EQ(panel->Button(CExposureDlg::IDC_UPDATE).text(), QStringLiteral("Update"));
    EXPECT_FALSE(panel->UpdatePending());
    EXPECT_EQ(Posts(WM_EXPOSURE_CHANGED), 1);
}

TEST_F(ExposureDlgTest, RangesFollowTheManagersLongExposureOfThisRefresh)
{
    UseCamera("mono", true);
    VlxCameraSetAeState(0);
    Make();
    // The normal range is 200000 slider positions. With long exposure on it is 36000 positions of
    // 100 ms, that is 3600 s.
    EXPECT_EQ(panel->Slider(CExposureDlg::IDC_EXPOSURE).GetRangeMax(), 200000); // rows
    panel->EnableLongExposure();
    EXPECT_EQ(panel->Slider(CExposureDlg::IDC_EXPOSURE).GetRangeMax(), 36000);

    // A Default switches long exposure off behind the panel: the next reload has the
    // normal ranges at once and hides Update.
    VlxCameraParameterDefault(0);
    ASSERT_EQ(ManagerRecord().longExposure, 0);
    panel->UpdateControlRanges();
    panel->RefreshValues();
    EXPECT_FALSE(panel->LongExposureOn());
    EXPECT_EQ(panel->Slider(CExposureDlg::IDC_EXPOSURE).GetRangeMax(), 200000);
    EXPECT_TRUE(panel->Button(CExposureDlg::IDC_UPDATE).isHidden());
    EXPECT_FALSE(panel->Button(CExposureDlg::IDC_EXTEND).GetCheck());

    // And the other way round.
    VlxCameraSetLongExposureState(1);
    panel->UpdateControlRanges();
    EXPECT_TRUE(panel->LongExposureOn());
    EXPECT_EQ(panel->Slider(CExposureDlg::IDC_EXPOSURE).GetRangeMax(), 36000);
}

TEST_F(ExposureDlgTest, LeavingLongExposureCapsTheTimeAtTheCamerasMaximum)
{
    UseCamera("mono", true);
    VlxCameraSetAeState(0);
    Make();
    panel->EnableLongExposure();
    // Position 600 at 100 ms a step is 60 s, and Update applies it.
    Drag(CExposureDlg::IDC_EXPOSURE, 600); // one minute
    panel->OnUpdate();
    panel->Button(CExposureDlg::IDC_EXTEND).SetCheck(0);
    panel->OnExtend();
    EXPECT_EQ(ManagerRecord().longExposure, 0);
    // Turning Extend off caps the applied 60 s at 10 s, and the slider moves to the top of the
    // normal range.
    EXPECT_EQ(CurrentValues().exposureUs, 10000000); // the 10 s maximum
    EXPECT_EQ(panel->Slider(CExposureDlg::IDC_EXPOSURE).GetPos(), 200000);
}

TEST_F(ExposureDlgTest, ExtendOnModelSevenRestartsAtTheFullPreview)
{
    UseCamera("model7", false);
    VlxCameraSetResPreview(1);
    // Model 7 is started against the test's sink with the preview resolution set, so the test can
    // watch Extend change it.
    ASSERT_EQ(VlxCameraInit(1, &sink, 0, 1), 1);
    VlxCameraSetAeState(0);
    Make();
    ASSERT_EQ(ManagerRecord().previewResolution, 1);
    panel->EnableLongExposure();
    EXPECT_EQ(ManagerRecord().previewResolution, 0);
    EXPECT_EQ(ManagerRecord().longExposure, 1);
    EXPECT_EQ(ManagerRecord().stopped, 0);
    // Extend stops and restarts the camera with TogglePlay twice, on the full preview, and leaves
    // it running. The main panel then refreshes its values before its resolutions.
    EXPECT_EQ(Only("main.TogglePlay").size(), 2u);
    EXPECT_TRUE(InOrder(
        {"main.TogglePlay", "main.TogglePlay", "main.RefreshValues", "main.RefreshResolutions"}));
}

} // namespace
