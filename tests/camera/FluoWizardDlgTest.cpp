// The fluorescence wizard against the simulated camera manager, and its launch from the
// histogram panel: the guide's steps with the manager's notices, the guide text, the
// speed-up resolution, the dye slider, and the live picture given back however it ends.
#include "camera/FluoWizardDlg.h"
#include "CameraPanelsFixture.h"

#include "camera/DyeChoice.h"
#include "camera/FluoGuideMachine.h"
#include "camera/HistogramDlg.h"
#include "controls/SkinButton.h"
#include "controls/SkinSlider.h"
#include "picture/DyeTable.h"

#include <QLabel>

#include <memory>

namespace {

using WizardDlg = CFluoWizardDlg;

// Fixture for the wizard tests. Start picks a simulated camera, turns auto exposure off, sets a
// fixed exposure and the live rectangle, and binds the logged histogram. Make builds the wizard
// and clears the log, so each test sees only what happens after construction.
class FluoWizardTest : public CameraPanelsTest
{
protected:
    void Start(const std::string& key)
    {
        // The camera is played, so the wizard opens onto a running live picture.
        UseCamera(key, true);
        VlxCameraSetAeState(0);
        // 20000 is on the same scale as the 50000 that the guide text later shows as 0.05S.
        VlxCameraSetExposureTimeMS(20000, 1);
        // ExpectLiveGivenBack compares the draw rectangle against this rectangle once the wizard
        // lets go of the picture.
        VlxCameraSetShowRect(&liveRect);
        // The logged histogram records each LoadValues call, and the tests read that back through
        // Has("histogram.LoadValues").
        services.BindHistogramPanel(&histogram);
    }
    void Make(bool longExposureBefore = false)
    {
        // longExposureBefore tells the wizard what to restore on leaving mid-step. Clear then
        // drops the entries logged while the wizard was being built.
        wizard = std::make_unique<WizardDlg>(services, longExposureBefore, &host);
        Clear();
    }
    void TearDown() override
    {
        // The wizard is destroyed first, while the services, host and camera it was built with
        // still exist.
        wizard.reset();
        CameraPanelsTest::TearDown();
    }
    // Lets the manager finish a guide step and delivers its notice.
    static void RunStep()
    {
        VlxSimPumpFrames(3);
        Pump();
    }
    static int ImageWidth()
    {
        // Only the width is needed: 696 on the mono sensor and 680 on the colour one mark the
        // speed-up resolution, and 1392 marks the full one.
        int width = 0, height = 0;
        VlxCameraGetImageSize(&width, &height);
        return width;
    }
    bool Enabled(int id) const { return wizard->Control(id)->isEnabled(); }
    void ExpectLiveGivenBack() const
    {
        // Drawing must be back on the fixture's sink at the size of liveRect. Only right and
        // bottom are compared because liveRect starts at 0,0.
        CameraFrameSink* target = nullptr;
        VlxCameraGetDrawHDC(&target);
        EXPECT_EQ(target, &sink);
        RECT rect {};
        VlxCameraGetDrawRect(&rect);
        EXPECT_EQ(rect.right, liveRect.right);
        EXPECT_EQ(rect.bottom, liveRect.bottom);
    }

    RECT liveRect {0, 0, 340, 255};
    LoggedHistogram histogram {log};
    std::unique_ptr<WizardDlg> wizard;
};

// While the wizard is open, the camera draws into the wizard's preview sink at the preview
// control's size. Finish accepts the dialog, gives drawing back and asks the page to reload the
// camera panels.
TEST_F(FluoWizardTest, TheLivePictureIsDrawnInTheWizardUntilItFinishes)
{
    Start("mono");
    Make();
    CameraFrameSink* target = nullptr;
    VlxCameraGetDrawHDC(&target);
    EXPECT_EQ(target, wizard->PreviewSink());
    RECT rect {};
    VlxCameraGetDrawRect(&rect);
    EXPECT_EQ(rect.right, wizard->Control(WizardDlg::IDC_PREVIEW)->width());
    EXPECT_EQ(rect.bottom, wizard->Control(WizardDlg::IDC_PREVIEW)->height());
    EXPECT_TRUE(Enabled(WizardDlg::IDC_IMAGING));
    EXPECT_FALSE(Enabled(WizardDlg::IDC_OPTIMIZE));
    EXPECT_TRUE(Enabled(WizardDlg::IDC_SPEED_UP)); // sensor 22

    wizard->OnFinish();
    ExpectLiveGivenBack();
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    EXPECT_TRUE(Has("page.ReloadCameraPanels"));
}

// Each button press disables the step buttons until the manager's notice arrives. The notice then
// re-enables them, reloads the histogram and rebuilds the guide text from the camera's current
// exposure and gain.
TEST_F(FluoWizardTest, StepsFollowTheManagersNotices)
{
    Start("mono");
    Make();
    // A notice before any step only repaints.
    const QString before = wizard->GuideText();
    // wParam 1 is the same value every notice in these tests carries.
    PostMessage(wizard->GetSafeHwnd(), WM_FLUOGUIDE_DONE, 1, 0);
    Pump();
    EXPECT_EQ(wizard->GuideText(), before);
    EXPECT_TRUE(Enabled(WizardDlg::IDC_IMAGING));

    wizard->OnImaging();
    EXPECT_FALSE(Enabled(WizardDlg::IDC_IMAGING));
    EXPECT_FALSE(Enabled(WizardDlg::IDC_OPTIMIZE));
    EXPECT_FALSE(Enabled(WizardDlg::IDC_SPEED_UP));
    EXPECT_EQ(ImageWidth(), 696); // speed-up resolution while the guide runs
    RunStep();
    // The guide has advanced to step 1, and Optimize becomes usable only now.
    EXPECT_EQ(wizard->Machine().Step(), 1);
    EXPECT_TRUE(Enabled(WizardDlg::IDC_IMAGING));
    EXPECT_TRUE(Enabled(WizardDlg::IDC_OPTIMIZE));
    EXPECT_FALSE(Enabled(WizardDlg::IDC_SPEED_UP)); // chosen once
    EXPECT_TRUE(Has("histogram.LoadValues"));
    // The expected text is built from the camera's own values, so the test does not depend on
    // which exposure or gain the simulated step picked.
    const CameraCurParameter afterImaging = CurrentValues();
    EXPECT_EQ(wizard->GuideText().toStdString(),
        camera::FluoGuideText("Fluorescence Wizard",
            "Exposure:", std::uint32_t(afterImaging.exposureUs), "Gain:", afterImaging.analogGain));

    // The notice again: the same handling once more.
    Clear();
    // After Clear, a second identical notice must log LoadValues again, which shows the notice is
    // not handled only the first time.
    PostMessage(wizard->GetSafeHwnd(), WM_FLUOGUIDE_DONE, 1, 0);
    Pump();
    EXPECT_TRUE(Has("histogram.LoadValues"));

    wizard->OnOptimize();
    EXPECT_FALSE(Enabled(WizardDlg::IDC_IMAGING));
    EXPECT_FALSE(Enabled(WizardDlg::IDC_OPTIMIZE));
    RunStep();
    EXPECT_TRUE(Enabled(WizardDlg::IDC_IMAGING));
    EXPECT_FALSE(Enabled(WizardDlg::IDC_OPTIMIZE));
    EXPECT_EQ(ImageWidth(), 1392); // step 2 gives the speed-up back
    const CameraCurParameter afterOptimize = CurrentValues();
    // A black level above 0 is taken as the sign that the optimize step changed the camera.
    EXPECT_GT(afterOptimize.blackLevel, 0);
    EXPECT_EQ(wizard->GuideText().toStdString(),
        camera::FluoGuideText("Fluorescence Wizard", "Exposure:",
            std::uint32_t(afterOptimize.exposureUs), "Gain:", afterOptimize.analogGain));
}

// Traced: an exposure of 50000 becomes 0.05S and an analog gain of 0 becomes 6.000dB. Two blank
// CRLF lines come first, then the title and one line for each value.
TEST_F(FluoWizardTest, TheGuideTextShowsSecondsAndDecibels)
{
    Start("mono");
    Make();
    wizard->OnImaging();
    VlxCameraStopFluorescenceGuide(); // the values below stay as set
    VlxCameraSetExposureTimeMS(50000, 1);
    VlxCameraSetAnalogGain(0);
    PostMessage(wizard->GetSafeHwnd(), WM_FLUOGUIDE_DONE, 1, 0);
    Pump();
    EXPECT_EQ(wizard->GuideText(),
        QStringLiteral("\r\n\r\nFluorescence Wizard\r\nExposure:0.05S\r\nGain:6.000dB"));
}

// The speed-up checkbox is checked in every case. Clearing it on mono keeps the full 1392 during
// step 1. On colour the box is disabled but stays checked, so 680 is used.
TEST_F(FluoWizardTest, SpeedUpFollowsItsCheckBox)
{
    struct Case
    {
        const char* camera;
        bool clear, offered;
        int stepWidth; // the width while step 1 runs
    };
    const std::vector<Case> cases {
        {"mono", false, true, 696},
        {"mono", true, true, 1392},
        // Another sensor cannot change it, but it starts checked.
        {"colour", false, false, 680},
    };
    for (const Case& c : cases) {
        // The previous case's wizard is destroyed before the next camera is chosen.
        wizard.reset();
        Start(c.camera);
        Make();
        EXPECT_EQ(Enabled(WizardDlg::IDC_SPEED_UP), c.offered) << c.camera;
        EXPECT_TRUE(wizard->Button(WizardDlg::IDC_SPEED_UP).GetCheck());
        if (c.clear)
            wizard->Button(WizardDlg::IDC_SPEED_UP).SetCheck(0);
        wizard->OnImaging();
        EXPECT_EQ(ImageWidth(), c.stepWidth) << c.camera << c.clear;
        // The guide is stopped before Finish, so Finish alone has to restore the resolution.
        VlxCameraStopFluorescenceGuide();
        wizard->OnFinish();
        EXPECT_NE(ImageWidth(), 696) << c.camera; // Finish always gives it back
        EXPECT_NE(ImageWidth(), 680) << c.camera;
    }
}

// Both escape and closing the window reject the dialog. Either way they give back drawing, the
// full width, long exposure off and a panel reload, and the step in progress is dropped.
TEST_F(FluoWizardTest, LeavingMidStepDropsTheStepAndGivesEverythingBack)
{
    struct Case
    {
        const char* how;
        bool closeWindow;
    };
    for (const Case& c : {Case {"escape", false}, {"close", true}}) {
        wizard.reset();
        Start("mono");
        VlxCameraSetLongExposureState(1); // as the launcher leaves it
        // Passing false means leaving must set the manager's longExposure back to 0, even though
        // the line above set it to 1.
        Make(false);
        wizard->OnImaging();
        // The exposure right after pressing Imaging, before any frame, is the baseline that shows
        // the dropped step changed nothing.
        const int exposure = CurrentValues().exposureUs;
        if (c.closeWindow) {
            // show() is called only before close(); the escape path rejects without showing the
            // dialog.
            wizard->show(); // a dialog hears of a close only while it is shown
            wizard->close();
        } else
            wizard->reject();
        EXPECT_EQ(wizard->result(), QDialog::Rejected) << c.how;
        ExpectLiveGivenBack();
        EXPECT_EQ(ImageWidth(), 1392) << c.how;
        EXPECT_EQ(ManagerRecord().longExposure, 0) << c.how;
        EXPECT_TRUE(Has("page.ReloadCameraPanels")) << c.how;
        Clear();
        RunStep(); // the dropped step neither runs nor reports
        EXPECT_EQ(CurrentValues().exposureUs, exposure) << c.how;
        EXPECT_FALSE(Has("histogram.LoadValues")) << c.how;
    }
}

// Unlike leaving mid-step, escaping after a finished step keeps the guide's resolution and the
// long exposure state, and the panels are not reloaded. Only the draw target and rectangle are
// restored.
TEST_F(FluoWizardTest, EscapeBetweenStepsOnlyGivesTheLivePictureBack)
{
    Start("mono");
    VlxCameraSetLongExposureState(1);
    Make(false);
    wizard->OnImaging();
    RunStep();
    Clear();
    wizard->reject();
    ExpectLiveGivenBack();
    EXPECT_EQ(ImageWidth(), 696); // as the guide left it
    EXPECT_EQ(ManagerRecord().longExposure, 1);
    EXPECT_FALSE(Has("page.ReloadCameraPanels"));
}

TEST_F(FluoWizardTest, TheSliderSendsItsDyeEveryTimeAndDefaultOnlyRereads)
{
    Start("mono");
    Make();
    const std::vector<std::string>& hue = DyeNameList();
    // HuePosition's result is dereferenced without a check, so POPO-3 must be in the dye name
    // list.
    const int position = *camera::HuePosition(hue, "POPO-3");
    wizard->Slider().SetPos(position);
    wizard->ApplyDyeFromSlider();
    FluoDyeSetting sent = ManagerRecord().dyeSetting;
    EXPECT_EQ(sent.dyeIndex, position);
    EXPECT_EQ(sent.emissionNm, DyeTable().at("POPO-3").emission);
    // The RGB text must match the red, green and blue the wizard sent to the manager.
    EXPECT_EQ(wizard->RgbText(),
        QString::fromStdString(camera::RgbText(sent.red, sent.green, sent.blue)));
    // The same position again still sends.
    sent.red = 3;
    // Writing red as 3 straight to the manager means that seeing the table's red afterwards proves
    // the repeated apply sent the dye again.
    VlxCameraSetFluorescenceDye(&sent);
    wizard->ApplyDyeFromSlider();
    EXPECT_EQ(ManagerRecord().dyeSetting.red, DyeTable().at("POPO-3").red);

    wizard->Button(WizardDlg::IDC_APPLY).SetCheck(1);
    wizard->OnApply();
    EXPECT_EQ(ManagerRecord().dyeSetting.apply, 1);

    // Default turns apply off, clears the checkbox and moves the slider to the manager's dyeIndex
    // rather than to a fixed position.
    wizard->OnDefault();
    EXPECT_EQ(ManagerRecord().dyeSetting.apply, 0);
    EXPECT_FALSE(wizard->Button(WizardDlg::IDC_APPLY).GetCheck());
    EXPECT_EQ(wizard->Slider().GetPos(), ManagerRecord().dyeSetting.dyeIndex);
}

// The current label and the RGB text must each fit their widest text and end at or left of the
// preview's left edge.
TEST_F(FluoWizardTest, TheColourLineShowsWholeLeftOfThePreview)
{
    Start("mono");
    Make();
    const QWidget* preview = wizard->Control(WizardDlg::IDC_PREVIEW);
    ASSERT_NE(preview, nullptr);
    for (const int id : {WizardDlg::IDC_CURRENT_LABEL, WizardDlg::IDC_RGB_TEXT}) {
        const auto* label = dynamic_cast<const QLabel*>(wizard->Control(id));
        ASSERT_NE(label, nullptr) << id;
        // The widest text the colour line can show.
        const QString text
            = id == WizardDlg::IDC_RGB_TEXT ? QStringLiteral("RGB(255,255,255)") : label->text();
        EXPECT_LE(label->fontMetrics().horizontalAdvance(text), label->width()) << id;
        EXPECT_LE(label->geometry().right(), preview->geometry().left()) << id;
    }
}

// Launching from the histogram panel turns long exposure on, runs the wizard, then fits and lays
// out the live window in that order. Only the mono camera selects the preview resolution first.
TEST_F(FluoWizardTest, TheLaunchPreparesTheCameraAndLaysTheLiveWindowOutAfter)
{
    struct Case
    {
        const char* camera;
        bool selectsPreview;
    };
    for (const Case& c : {Case {"mono", true}, {"colour", false}}) {
        Start(c.camera);
        LoggedExposure exposure {log};
        services.BindExposurePanel(&exposure);
        auto panel = std::make_unique<CHistogramDlg>(services, &host);
        services.BindHistogramPanel(&histogram);
        // The runner replaces showing the dialog with a log entry, so the test can check when the
        // wizard would run.
        panel->SetWizardRunner([this] { log.push_back("wizard"); });
        Clear();
        panel->StartFluoWizard();
        EXPECT_EQ(Has("main.SelectFluoPreviewResolution"), c.selectsPreview) << c.camera;
        EXPECT_TRUE(InOrder({"exposure.EnableLongExposure", "wizard", "live.FitToWindow",
            "live.LayoutFromImageSize"}))
            << c.camera;
        if (c.selectsPreview) {
            EXPECT_TRUE(
                InOrder({"main.SelectFluoPreviewResolution", "exposure.EnableLongExposure"}));
        }
        panel.reset();
        // The logged exposure panel is local to this iteration, so the panel is destroyed and the
        // binding removed before it goes out of scope.
        services.BindExposurePanel(nullptr);
    }
}

} // namespace
