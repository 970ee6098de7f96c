// The main camera panel against the simulated camera manager: Play and Stop with a refused
// start and busy stops, restarts for resolution changes, the measurement canvas, unplug and
// deselection, the exposure controls, crop and restore.
#include "camera/CameraPanelDlg.h"
#include "PanelFakes.h"
#include "camera/ExposureScale.h"
#include "camera/LiveVideoDlg.h"

#include "controls/SkinButton.h"
#include "controls/SkinComboBox.h"
#include "controls/SkinEdit.h"
#include "controls/SkinSlider.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/cameramgr/VlxSimulation.h"
#include "platform/imagekit/CxImage.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TickClock.h"
#include "resources/MessageIds.h"
#include "support/WidgetTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <algorithm>
#include <memory>

namespace {

// Device path given to VlxSimUnplugCamera; the unplug tests expect the simulator to accept it
// (return 1) after SetUp's "colour" reset.
const char* const kColourPath = "USB#VID_F0E2&PID_0001#SIM-COLOUR-1";

// Fixture: SetUp puts a simulated colour camera in place, Make builds the live view and the panel
// under one host widget, and each test then drives the panel and checks the manager's record, the
// fakes' call log and the message box texts caught by the sink.
class CameraPanelTest : public ::testing::Test
{
protected:
    // Tests that need another camera call VlxSimReset again before Make. With the trailing slash,
    // the canvas is written to <dataFolder>/_Dynmeasure_.jpg, the path the Play tests load.
    void SetUp() override
    {
        VlxSimReset({"colour", false, true, {}});
        engine.SetDataFolder(dataFolder.path().toStdString() + "/");
    }
    // The panel and the live view are destroyed first, while the simulated camera still exists;
    // only then is the simulator emptied.
    void TearDown() override
    {
        panel.reset();
        live.reset();
        VlxSimReset({"none", false, true, {}});
    }

    // BindPage runs before any widget is built. The live view spans x 0..820 and the panel starts
    // at 830, so the 1040-wide host holds both. The Pump delivers the show and layout events
    // before the test acts.
    void Make()
    {
        fakes.BindPage();
        live = std::make_unique<CLiveVideoDlg>(engine, services, &host);
        live->setGeometry(0, 0, 820, 620);
        panel = std::make_unique<CCameraPanelDlg>(engine, services, &host);
        panel->move(830, 0);
        host.resize(1040, 640);
        host.show();
        Pump();
    }
    // A capture sequence the manager is still writing: it refuses to stop until pumped.
    void StartBusyRun()
    {
        // The panel's next stop finds this sequence still running and cannot release the camera
        // until FinishRun lets it end.
        CaptureConfig config = SlowSequence(captureFolder.path(), 0);
        // Every busy-stop test relies on this run, so the test stops here if the manager refused
        // it.
        ASSERT_EQ(VlxCameraCapture(&config), 1);
    }
    // Lets the manager end the run it was asked to abort.
    static void FinishRun() { VlxSimPump(50); }
    // Counts the log entries that carry the message as " 0x<upper-case hex> ", spaced on both
    // sides; for example, 1025 is searched as " 0x401 ", which does not match " 0x4010 ". The
    // count covers everything logged since the last Clear.
    int Posts(UINT message)
    {
        // Queued posts are delivered first, so they are in the log before it is counted.
        Pump();
        int count = 0;
        for (const std::string& entry : fakes.log)
            if (entry.find(" 0x" + QString::number(message, 16).toUpper().toStdString() + " ")
                != std::string::npos)
                ++count;
        return count;
    }
    // Expected captions carry three leading spaces, as in "   Play".
    QString Caption() const { return panel->Button(CCameraPanelDlg::IDC_PLAY).text(); }
    // Delivers what was posted so far, then forgets every call.
    void Clear()
    {
        // Without this Pump, messages posted before Clear would be logged after it and counted by
        // the next Posts.
        Pump();
        fakes.log.clear();
    }

    // Starts at 1000; the panel's timers (200 ms stop retries, 100 ms removal polls, the exposure
    // delay) fire only when a test advances this clock.
    ManualClock clock {1000};
    QTemporaryDir dataFolder;
    QTemporaryDir captureFolder;
    CImageManager engine;
    Services services;
    PanelFakes fakes {services, engine};
    // Each box's text is recorded here and answered with IDOK, so no box waits for a user.
    std::vector<QString> boxes;
    ScopedMessageBoxSink sink {[this](const QString& text, UINT) {
        boxes.push_back(text);
        return IDOK;
    }};
    QWidget host;
    std::unique_ptr<CLiveVideoDlg> live;
    std::unique_ptr<CCameraPanelDlg> panel;
};

// SetUp's colour camera is replaced by none before Make, so the panel is built with nothing to
// list.
TEST_F(CameraPanelTest, WithoutACameraEveryCameraControlIsDisabled)
{
    VlxSimReset({"none", false, true, {}});
    Make();
    for (int id : {CCameraPanelDlg::IDC_PLAY, CCameraPanelDlg::IDC_PREVIEW_LIST,
             CCameraPanelDlg::IDC_CAPTURE_LIST, CCameraPanelDlg::IDC_PREVIEW_LABEL,
             CCameraPanelDlg::IDC_CAPTURE_LABEL, CCameraPanelDlg::IDC_RESOLUTION_LOCK,
             CCameraPanelDlg::IDC_EXPOSURE_SLIDER, CCameraPanelDlg::IDC_EXPOSURE_TIME,
             CCameraPanelDlg::IDC_AUTO_EXPOSURE, CCameraPanelDlg::IDC_WHITE_BALANCE,
             CCameraPanelDlg::IDC_DEFAULT_SETTING, CCameraPanelDlg::IDC_WB_WIZARD,
             CCameraPanelDlg::IDC_FLUO_WIZARD})
        EXPECT_FALSE(panel->Control(id)->isEnabled()) << id;
    EXPECT_EQ(panel->PreviewList().count(), 0);
}

// Clear runs right before the press, so InOrder sees only the calls Play itself made. 2048 x 1536
// is the sensor size of the simulated colour camera.
TEST_F(CameraPanelTest, PlayStartsTheCameraAndOpensABlankCanvasOfTheSensorSize)
{
    Make();
    EXPECT_EQ(Caption(), QStringLiteral("   Play"));
    Clear();
    panel->TogglePlay();
    ASSERT_EQ(ManagerRecord().stopped, 0);
    EXPECT_EQ(Caption(), QStringLiteral("   Stop"));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(fakes.InOrder({"overlay.ZoomFit", "overlay.LayoutFromImageSize", "pane.SetZoom",
        "toolbar.ShowZoomPercent", "save.UpdateCameraState", "save.SetPlayCaption   Stop",
        "bar.UpdateCameraState", "bar.SetPlayCaption   Stop", "toolbar.UpdateFlipChecks",
        "doc.OnOpenDocument notify=0", "view.UpdateScrollSizes", "view.Repaint",
        "title.UpdateCameraCombo", "measure.UpdateToolStates"}));
    EXPECT_EQ(Posts(WM_EXPOSURE_CHANGED), 1);

    // The canvas: the sensor's size, one 8-bit channel, every pixel 0, opened quietly.
    const std::string canvasPath = dataFolder.path().toStdString() + "/_Dynmeasure_.jpg";
    EXPECT_EQ(fakes.document.openedPath, canvasPath);
    CxImage canvas;
    ASSERT_TRUE(canvas.Load(canvasPath));
    EXPECT_EQ(canvas.GetWidth(), 2048);
    EXPECT_EQ(canvas.GetHeight(), 1536);
    EXPECT_EQ(canvas.GetBpp(), 8);
    EXPECT_EQ(cv::countNonZero(canvas.GetMatView()), 0);
    EXPECT_EQ(engine.GetOpenNotify(), 1);
    EXPECT_FLOAT_EQ(engine.GetZoom(), live->GetZoom());

    // The exposure controls follow the running camera.
    EXPECT_TRUE(panel->ExposureSlider().isEnabled() || CurrentValues().autoExposure);
    EXPECT_EQ(panel->ExposureSlider().GetRangeMax(), 2000); // milliseconds
}

// The second TogglePlay is the Stop; Clear drops the calls made by the first.
TEST_F(CameraPanelTest, StopReleasesTheCameraAndEndsTheRunsWindows)
{
    Make();
    panel->TogglePlay();
    Clear();
    panel->TogglePlay();
    EXPECT_EQ(ManagerRecord().stopped, 1);
    EXPECT_EQ(Caption(), QStringLiteral("   Play"));
    EXPECT_TRUE(fakes.Has("save.StopListWorker"));
    EXPECT_EQ(Posts(WM_CAMERA_STOPPED), 1);
    EXPECT_EQ(Posts(WM_PROGRESS_END), 1);
    EXPECT_TRUE(fakes.InOrder({"save.SetPlayCaption   Play", "bar.SetPlayCaption   Play",
        "toolbar.UpdateFlipChecks", "title.UpdateCameraCombo", "measure.UpdateToolStates"}));
    EXPECT_FALSE(panel->ExposureSlider().isEnabled());
}

// The camera is still chosen but unplugged, so the manager refuses the start; the empty log shows
// no other window was updated.
TEST_F(CameraPanelTest, AStartTheManagerRefusesShowsTheMessageAndChangesNothing)
{
    Make();
    ASSERT_EQ(VlxSimUnplugCamera(kColourPath), 1); // still chosen, no longer there
    Clear();
    panel->TogglePlay();
    EXPECT_EQ(boxes, std::vector<QString> {QStringLiteral("Camera Initialization Failed!")});
    EXPECT_EQ(ManagerRecord().stopped, 1);
    EXPECT_EQ(Caption(), QStringLiteral("   Play"));
    EXPECT_TRUE(fakes.log.empty());
    EXPECT_EQ(Posts(WM_EXPOSURE_CHANGED), 0);
}

// Timeline: the press makes the first try and posts WM_CAMERA_STOPPED; at +199 nothing; at +200
// the second try is still busy and posts again; after FinishRun, the try 200 later releases the
// camera, and the 2000 ms after it post nothing more, since the retry timer is gone.
TEST_F(CameraPanelTest, ABusyStopIsRetriedEveryTwoHundredMillisecondsUntilReleased)
{
    Make();
    panel->TogglePlay();
    StartBusyRun();
    Clear();

    panel->TogglePlay();
    EXPECT_EQ(ManagerRecord().stopped, 0);
    EXPECT_EQ(panel->GetPlayState(), camera::PlayState::Stopping);
    EXPECT_EQ(Caption(), QStringLiteral("   Stop"));
    EXPECT_EQ(Posts(WM_CAMERA_STOPPED), 1);

    clock.Advance(199);
    EXPECT_EQ(Posts(WM_CAMERA_STOPPED), 1);
    clock.Advance(1); // second try: still busy
    EXPECT_EQ(Posts(WM_CAMERA_STOPPED), 2);
    EXPECT_EQ(ManagerRecord().stopped, 0);

    FinishRun();
    clock.Advance(200); // third try goes through
    EXPECT_EQ(Posts(WM_CAMERA_STOPPED), 3);
    EXPECT_EQ(ManagerRecord().stopped, 1);
    EXPECT_EQ(Caption(), QStringLiteral("   Play"));
    EXPECT_FALSE(panel->HasTimer(IDT_STOP_RETRY));
    EXPECT_EQ(panel->GetPlayState(), camera::PlayState::Idle);
    clock.Advance(2000);
    EXPECT_EQ(Posts(WM_CAMERA_STOPPED), 3);
}

// The last check shows the retry timer left nothing behind: 1000 ms later no new Play caption has
// appeared.
TEST_F(CameraPanelTest, ASecondPressDuringABusyStopStopsAndNothingRestartsLater)
{
    Make();
    panel->TogglePlay();
    StartBusyRun();
    panel->TogglePlay(); // busy: the retry timer runs
    ASSERT_TRUE(panel->HasTimer(IDT_STOP_RETRY));
    FinishRun();
    panel->TogglePlay(); // the user presses again; this stop goes through
    EXPECT_EQ(ManagerRecord().stopped, 1);
    EXPECT_FALSE(panel->HasTimer(IDT_STOP_RETRY));

    Clear();
    clock.Advance(1000);
    EXPECT_EQ(ManagerRecord().stopped, 1);
    EXPECT_FALSE(fakes.Has("save.SetPlayCaption   Stop"));
}

// While stopped, the change only stores the resolution and the camera stays released; while
// running, it is stopped and started again (Play, then Stop caption), and the canvas is made again
// at the new width of 1024.
TEST_F(CameraPanelTest, PreviewChangeRestartsARunningCameraAndOnlyInformsAStoppedOne)
{
    Make();
    ASSERT_GE(panel->PreviewList().count(), 3);
    panel->PreviewList().setCurrentIndex(1);
    panel->OnPreviewResolutionChanged();
    EXPECT_EQ(ManagerRecord().previewResolution, 1);
    EXPECT_EQ(ManagerRecord().stopped, 1);

    panel->PreviewList().setCurrentIndex(0);
    panel->OnPreviewResolutionChanged();
    panel->TogglePlay();
    Clear();
    panel->PreviewList().setCurrentIndex(1);
    panel->OnPreviewResolutionChanged();
    EXPECT_EQ(ManagerRecord().stopped, 0);
    EXPECT_EQ(ManagerRecord().previewResolution, 1);
    int width = 0, height = 0;
    VlxCameraGetImageSize(&width, &height);
    EXPECT_EQ(QSize(width, height), QSize(1024, 768));
    EXPECT_TRUE(fakes.InOrder({"save.SetPlayCaption   Play", "save.SetPlayCaption   Stop"}));
    EXPECT_EQ(panel->PreviewList().currentIndex(), 1);

    CxImage canvas;
    ASSERT_TRUE(canvas.Load(dataFolder.path().toStdString() + "/_Dynmeasure_.jpg"));
    EXPECT_EQ(canvas.GetWidth(), 1024);
}

// The restart waits in the Restarting state until the delayed stop goes through at the next 200 ms
// retry; then it starts once at preview index 2, which is 680 x 510.
TEST_F(CameraPanelTest, ARestartBehindABusyStopStartsOnceTheStopGoesThrough)
{
    Make();
    panel->TogglePlay();
    StartBusyRun();
    Clear();
    panel->PreviewList().setCurrentIndex(2);
    panel->OnPreviewResolutionChanged();
    EXPECT_EQ(panel->GetPlayState(), camera::PlayState::Restarting);
    EXPECT_EQ(ManagerRecord().stopped, 0);

    FinishRun();
    clock.Advance(200);
    EXPECT_EQ(panel->GetPlayState(), camera::PlayState::Idle);
    EXPECT_EQ(ManagerRecord().stopped, 0);
    EXPECT_EQ(fakes.Only("save.SetPlayCaption   Stop").size(), 1u);
    EXPECT_TRUE(fakes.InOrder({"save.SetPlayCaption   Play", "save.SetPlayCaption   Stop"}));
    int width = 0, height = 0;
    VlxCameraGetImageSize(&width, &height);
    EXPECT_EQ(QSize(width, height), QSize(680, 510));
}

// Unlocked, a capture change keeps the preview at index 0 and does not restart. After the lock
// button is pressed, the capture choice also moves the preview to 1, which restarts the camera.
TEST_F(CameraPanelTest, ACaptureChangeRestartsOnlyWhenItMovesThePreview)
{
    Make();
    panel->TogglePlay();
    Clear();
    panel->CaptureList().setCurrentIndex(2);
    panel->OnCaptureResolutionChanged();
    EXPECT_EQ(ManagerRecord().captureResolution, 2);
    EXPECT_EQ(ManagerRecord().previewResolution, 0);
    EXPECT_FALSE(fakes.Has("save.SetPlayCaption   Play"));

    // Locked together, the capture resolution takes the preview with it.
    CSkinButton& lock = panel->Button(CCameraPanelDlg::IDC_RESOLUTION_LOCK);
    Press(&lock, {5, 5});
    Release(&lock, {5, 5});
    ASSERT_EQ(ManagerRecord().resolutionLock, 1);
    EXPECT_TRUE(panel->Control(CCameraPanelDlg::IDC_PREVIEW_LOCK_MARK)->isVisible());
    panel->CaptureList().setCurrentIndex(1);
    panel->OnCaptureResolutionChanged();
    EXPECT_EQ(ManagerRecord().previewResolution, 1);
    EXPECT_EQ(panel->PreviewList().currentIndex(), 1);
    EXPECT_TRUE(fakes.InOrder({"save.SetPlayCaption   Play", "save.SetPlayCaption   Stop"}));
    EXPECT_EQ(ManagerRecord().stopped, 0);
}

// wParam 1 is an unplug. The busy manager keeps the removal timer polling every 100 ms until
// FinishRun lets the run end; then the camera is released, the save worker and the progress window
// stop, and the old stop retry is gone with the removal timer.
TEST_F(CameraPanelTest, UnplugWhileBusyPollsThenEndsTheRunAndReleasesTheCamera)
{
    Make();
    panel->TogglePlay();
    StartBusyRun();
    panel->TogglePlay(); // a busy stop leaves its retry running
    fakes.save.workerRunning = 1;
    Clear();

    ASSERT_EQ(VlxSimUnplugCamera(kColourPath), 1);
    SendMessage(panel->GetHandle(), WM_CAMERA_REMOVED, 1, 0);
    EXPECT_TRUE(panel->HasTimer(IDT_REMOVE_RETRY));
    clock.Advance(100);
    EXPECT_TRUE(panel->HasTimer(IDT_REMOVE_RETRY));
    EXPECT_NE(ManagerRecord().modelCode, -1);

    FinishRun();
    clock.Advance(100);
    EXPECT_FALSE(panel->HasTimer(IDT_REMOVE_RETRY));
    EXPECT_FALSE(panel->HasTimer(IDT_STOP_RETRY));
    EXPECT_EQ(ManagerRecord().modelCode, -1);
    EXPECT_EQ(fakes.save.workerRunning, 0);
    EXPECT_FALSE(fakes.progress.isVisible());
    EXPECT_TRUE(fakes.InOrder({"save.StopListWorker", "frame.RefreshCameraList",
        "imagepage.UpdatePanelStates", "toolbar.EnableByCamera", "measure.UpdateToolStates"}));
    EXPECT_GE(Posts(WM_PROGRESS_END), 1);
    EXPECT_EQ(Caption(), QStringLiteral("   Play"));
    EXPECT_FALSE(panel->Control(CCameraPanelDlg::IDC_PLAY)->isEnabled());

    clock.Advance(1000); // the old Play retry is gone and starts nothing
    EXPECT_TRUE(boxes.empty());
}

// wParam 0 is a deselection. With no run in progress, the camera is released at once without a
// retry timer, and the device stays in the camera list.
TEST_F(CameraPanelTest, DeselectionReleasesAtOnceWhenTheManagerIsFree)
{
    Make();
    panel->TogglePlay();
    fakes.save.workerRunning = 1;
    Clear();
    SendMessage(panel->GetHandle(), WM_CAMERA_REMOVED, 0, 0);
    EXPECT_FALSE(panel->HasTimer(IDT_DESELECT_RETRY));
    EXPECT_EQ(ManagerRecord().modelCode, -1);
    int count = 0;
    VlxGetCameraCount(&count);
    EXPECT_EQ(count, 1); // deselected, still listed
    EXPECT_TRUE(fakes.Has("save.StopListWorker"));
    EXPECT_EQ(Posts(WM_CAMERA_STOPPED), 1);
}

// Slider units as the table shows: the colour camera moves 1 ms per step (250 gives 250000 µs, max
// 2000); the mono camera moves 50 µs per step (2000 gives 100000 µs, max 200000). RefreshValues
// must then read back the same position.
TEST_F(CameraPanelTest, ExposureSliderUnitsFollowTheCamera)
{
    struct Case
    {
        const char* camera;
        int sliderMax;
        int position;
        std::uint32_t microseconds;
    };
    for (const Case& c :
        {Case {"colour", 2000, 250, 250000u}, Case {"mono", 200000, 2000, 100000u}}) {
        SCOPED_TRACE(c.camera);
        panel.reset();
        live.reset();
        VlxSimReset({c.camera, false, true, {}});
        Make();
        panel->TogglePlay();
        VlxCameraSetAeState(0);
        panel->RefreshValues();
        EXPECT_EQ(panel->ExposureSlider().GetRangeMax(), c.sliderMax);
        Clear();
        panel->OnExposureSlider(c.position);
        EXPECT_EQ(std::uint32_t(CurrentValues().exposureUs), c.microseconds);
        EXPECT_EQ(
            panel->ExposureTime().text().toStdString(), camera::FormatExposureTime(c.microseconds));
        EXPECT_EQ(Posts(WM_EXPOSURE_CHANGED), 1);
        EXPECT_TRUE(fakes.Has("exposure.UpdateValues"));
        panel->RefreshValues();
        EXPECT_EQ(panel->ExposureSlider().GetPos(), c.position);
    }
}

// Exposure Control's enabling depends on auto exposure: the check box refreshes it, not
// only its values, in the order the page's reload uses.
TEST_F(CameraPanelTest, AutoExposureRefreshesExposureControlsEnabling)
{
    Make();
    panel->TogglePlay();
    VlxCameraSetAeState(0);
    Clear();
    panel->Button(CCameraPanelDlg::IDC_AUTO_EXPOSURE).SetCheck(1);
    panel->OnAutoExposure();
    EXPECT_EQ(CurrentValues().autoExposure, 1);
    EXPECT_TRUE(fakes.InOrder({"exposure.UpdateControlRanges", "exposure.UpdateValues",
        "exposure.UpdateLabels", "histogram.LoadValues"}));
}

// Each drag restarts a 200 ms delay: drags at 0 and 150 ms, nothing at 300, and the exposure is
// applied at 350, 200 ms after the last drag, with the last position: 500 gives 500000 µs.
TEST_F(CameraPanelTest, TwoStepModelsApplyTheExposureTwoHundredMillisecondsAfterTheLastDrag)
{
    VlxSimReset({"model9", false, true, {}});
    Make();
    panel->TogglePlay();
    VlxCameraSetAeState(0);
    Clear();
    panel->OnExposureSlider(400);
    clock.Advance(150);
    panel->OnExposureSlider(500);
    clock.Advance(150);
    EXPECT_EQ(Posts(WM_EXPOSURE_CHANGED), 0);
    clock.Advance(50);
    EXPECT_EQ(Posts(WM_EXPOSURE_CHANGED), 1);
    EXPECT_FALSE(panel->HasTimer(IDT_EXPOSURE_REAPPLY));
    EXPECT_EQ(CurrentValues().exposureUs, 500000);
}

// With long exposure on, the slider and the time box stay disabled while the fluorescence wizard
// stays enabled.
TEST_F(CameraPanelTest, LongExposureKeepsTheSliderAndTimeTextDisabled)
{
    VlxSimReset({"mono", false, true, {}});
    Make();
    panel->TogglePlay();
    VlxCameraSetAeState(0);
    ASSERT_EQ(VlxCameraSetLongExposureState(1), 1);
    panel->UpdateControlRanges();
    EXPECT_FALSE(panel->ExposureSlider().isEnabled());
    EXPECT_FALSE(panel->ExposureTime().isEnabled());
    EXPECT_TRUE(panel->Control(CCameraPanelDlg::IDC_FLUO_WIZARD)->isEnabled());
}

// A picker that returns nothing leaves the image uncropped; the bounds it is offered are the
// drawing surface. With the vertical scroll bar shown, the bounds lose its width. A 200 x 150
// region at (100, 50) gives a show rect narrower than the 2048-wide sensor, and Stop restores the
// full width before it releases the camera.
TEST_F(CameraPanelTest, CropTakesTheChosenRegionAndStopRestoresIt)
{
    Make();
    panel->TogglePlay();
    QRect offered;
    panel->SetAreaPicker([&](QWidget*, QRect bounds) -> std::optional<QRect> {
        offered = bounds;
        return std::nullopt;
    });
    panel->CropIfRunning();
    EXPECT_EQ(panel->IsCropped(), 0);
    EXPECT_EQ(offered, live->GetDrawingChild()->geometry());
    EXPECT_TRUE(panel->Button(CCameraPanelDlg::IDC_CROP).isEnabled());

    // A scroll bar on the overlay takes its width off the bounds.
    fakes.overlay.scrollV = 1;
    const QRect surface = live->GetDrawingChild()->geometry();
    panel->SetAreaPicker([&](QWidget*, QRect bounds) -> std::optional<QRect> {
        offered = bounds;
        return QRect(surface.topLeft() + QPoint(100, 50), QSize(200, 150));
    });
    Clear();
    panel->CropIfRunning();
    EXPECT_LE(
        offered.width(), live->width() - panel->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    EXPECT_EQ(panel->IsCropped(), 1);
    RECT shown {};
    VlxCameraGetShowRect(&shown);
    EXPECT_LT(shown.right - shown.left, 2048);
    EXPECT_TRUE(panel->Button(CCameraPanelDlg::IDC_RESTORE).isEnabled());
    EXPECT_TRUE(fakes.InOrder({"overlay.ZoomFit", "overlay.LayoutFromShowRect",
        "layers.RefreshLayerList", "measure.DisableAllTools"}));

    panel->TogglePlay(); // the stop restores first
    EXPECT_EQ(panel->IsCropped(), 0);
    VlxCameraGetShowRect(&shown);
    EXPECT_EQ(shown.right - shown.left, 2048);
    EXPECT_FALSE(panel->Button(CCameraPanelDlg::IDC_RESTORE).isEnabled());
}

// Toggling a flip while stopped changes nothing; while running, one toggle of H sets it, and two
// toggles of V cancel each other.
TEST_F(CameraPanelTest, FlipsOnlyWhileRunning)
{
    Make();
    panel->ToggleFlipH();
    EXPECT_EQ(CurrentValues().flipH, 0);
    panel->TogglePlay();
    panel->ToggleFlipH();
    panel->ToggleFlipV();
    panel->ToggleFlipV();
    EXPECT_EQ(CurrentValues().flipH, 1);
    EXPECT_EQ(CurrentValues().flipV, 0);
}

// The frames pumped before the second shot make sure the running panel and the live view have
// drawn content.
TEST_F(CameraPanelTest, Screenshots)
{
    Make();
    Screenshot(panel.get(), "camera", "main_panel_stopped");
    panel->TogglePlay();
    VlxCameraSetAeState(0);
    panel->RefreshValues();
    panel->RefreshResolutions();
    VlxSimPumpFrames(2);
    Pump();
    Screenshot(panel.get(), "camera", "main_panel_running");
    const QImage whole = Screenshot(&host, "camera", "live_and_panel");
    EXPECT_TRUE(HasContent(whole));
}

} // namespace
