// The live tool bar against the simulated camera manager and the real live window: its
// button column, the zoom of both live windows (and of the comparison pane), the camera
// buttons with and without a running camera, comparison mode, the flips and the shared
// black background.
#include "camera/LiveToolBarDlg.h"
#include "PanelFakes.h"
#include "camera/BlackBackground.h"
#include "camera/LiveVideoDlg.h"

#include "controls/SkinButton.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/cameramgr/VlxSimulation.h"
#include "support/WidgetTestSupport.h"

#include <QScrollBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Bar = CLiveToolBarDlg;

// The main camera panel's crop and flip actions, the comparison pane and the frame's
// comparison flag, each call logged.
class RecordingCameraSide final : public ICameraPanelDlg, public IImagePaneDlg, public IMainFrame
{
public:
    // One object stands in for three roles, so Make binds it as camera panel, comparison pane and
    // main frame, and a single log shows which role each call reached.
    explicit RecordingCameraSide(CallLog& log)
        : log_(log)
    { }
    // ICameraPanelDlg
    HWND GetHandle() const override { return 0; }
    void TogglePlay() override { }
    void UpdateControlRanges() override { }
    void RefreshValues() override { }
    void RefreshResolutions() override { }
    void ShowExposureTime() override { }
    // Only crop, restore and flip calls are logged on the panel side, so a filter on "panel." sees
    // nothing but the actions the tool bar forwarded.
    void CropIfRunning() override { log_.push_back("panel.CropIfRunning"); }
    void RestoreIfRunning() override { log_.push_back("panel.RestoreIfRunning"); }
    // Reports the public field, which tests set before clicking Crop or Restore to choose which of
    // the two the bar lets through.
    int IsCropped() const override { return cropped; }
    void ToggleFlipH() override { log_.push_back("panel.ToggleFlipH"); }
    void ToggleFlipV() override { log_.push_back("panel.ToggleFlipV"); }
    void SelectFluoPreviewResolution() override { }
    void EnableCaptureButton(BOOL) override { }
    // IImagePaneDlg
    QWidget* GetWidget() override { return nullptr; }
    BOOL LoadCurrentListImage() override { return 0; }
    BOOL LoadFile(const QString&, BOOL) override { return 0; }
    void ReleaseImages() override { }
    CImageManager* GetEngine() override { return nullptr; }
    // std::to_string prints six decimals, so a zoom of 1.5 is logged as "pane.SetZoom 1.500000".
    void SetZoom(float zoom) override { log_.push_back("pane.SetZoom " + std::to_string(zoom)); }
    void ZoomToFit() override { log_.push_back("pane.ZoomToFit"); }
    float GetZoom() const override { return 1.0f; }
    void FlipHorizontal() override { log_.push_back("pane.FlipHorizontal"); }
    void FlipVertical() override { log_.push_back("pane.FlipVertical"); }
    // IMainFrame
    void SetFullScreen(BOOL) override { }
    BOOL IsFullScreen() const override { return 0; }
    // Stores the flag as well as logging it: the bar reads it back through IsComparisonMode, so a
    // second Comparison click turns the mode off again.
    void SetComparisonMode(BOOL on) override
    {
        log_.push_back("frame.SetComparisonMode " + std::to_string(on));
        comparison = on;
    }
    BOOL IsComparisonMode() const override { return comparison; }
    void SetMultiViewMode(BOOL) override { }
    BOOL IsMultiViewMode() const override { return 0; }
    void RefreshCameraList() override { }
    IPrintLayoutDlg* GetPrintLayout() override { return nullptr; }
    // Deletes whatever dialog it is handed, so nothing given here outlives the call.
    void SetPrintLayout(IPrintLayoutDlg* dialog) override { delete dialog; }

    int cropped = 0;
    BOOL comparison = 0;

private:
    CallLog& log_;
};

// The parameter groups panel's share of the background toggle: the flag it keeps.
class FlagKeeper final : public IParamGroupDlg
{
public:
    FlagKeeper(Services& services, CImageManager& engine)
        : services_(services)
        , engine_(engine)
    { }
    void UpdateControls() override { }
    void RefillGroups() override { }
    // Hands its own flag to the shared toggle; the tests read black after each click and see it go
    // from 0 to 1 and back.
    BOOL ToggleBlackBackground() override
    {
        return camera::ToggleBlackBackground(services_, engine_, black);
    }
    int black = 0;

private:
    Services& services_;
    CImageManager& engine_;
};

// Stands in for a panel whose colours the black background changes; the name prefixes every entry,
// so "side." and "row." can be filtered apart in one log.
class RecordingBar final : public IBackPanelDlg
{
public:
    RecordingBar(CallLog& log, const char* name)
        : log_(log)
        , name_(name)
    { }
    void SetBackColor(int r, int g, int b) override { Log("back", r, g, b); }
    void SetHighlightColor(int r, int g, int b) override { Log("highlight", r, g, b); }
    void SetLowerColor(int r, int g, int b) override { Log("lower", r, g, b); }

private:
    // Entries read like "side.back 0,0,0": the name, the setter, then the three components.
    void Log(const char* what, int r, int g, int b)
    {
        log_.push_back(std::string(name_) + "." + what + " " + std::to_string(r) + ","
            + std::to_string(g) + "," + std::to_string(b));
    }
    CallLog& log_;
    // Kept as a bare pointer, so the name must outlive the bar; the tests pass string literals.
    const char* name_;
};

class LiveToolBarTest : public ::testing::Test
{
protected:
    // Every test starts with the simulation reset to a colour camera, and TearDown resets it to
    // none, so no camera state reaches the next test.
    void SetUp() override { VlxSimReset({"colour", false, true, {}}); }
    // The windows go first, then every role is unbound, including those bound to objects local to
    // a test, so Services holds no pointer to anything already destroyed.
    void TearDown() override
    {
        bar.reset();
        live.reset();
        services.BindCameraPanel(nullptr);
        services.BindComparisonPane(nullptr);
        services.BindMainFrame(nullptr);
        services.BindParamGroupPanel(nullptr);
        services.BindSideBar(nullptr);
        services.BindRowBar(nullptr);
        VlxSimReset({"none", false, true, {}});
    }

    // The live window is 800 by 600 with the 38-wide bar to its right; the roles are bound after
    // both exist, and the log is cleared so a test sees only the calls its own clicks cause.
    void Make()
    {
        live = std::make_unique<CLiveVideoDlg>(engine, services, &host);
        live->setGeometry(0, 0, 800, 600);
        bar = std::make_unique<Bar>(engine, services, &host);
        bar->setGeometry(820, 0, 38, 600);
        services.BindCameraPanel(&side);
        services.BindComparisonPane(&side);
        services.BindMainFrame(&side);
        host.resize(900, 620);
        host.show();
        Pump();
        fakes.log.clear();
    }
    // Preview 0 draws into the live window; the ASSERT leaves only this helper, so a failed start
    // still lets the calling test go on.
    void Start() { ASSERT_EQ(VlxCameraInit(0, live->GetDrawTarget(), live->GetHandle(), 1), 1); }
    // A press and release at the button's centre, then a pump, so the click handler has run before
    // the test checks anything.
    void Click(int id)
    {
        CSkinButton& button = bar->Button(id);
        const QPoint centre = button.rect().center();
        Press(&button, centre);
        Release(&button, centre);
        Pump();
    }

    CImageManager engine;
    Services services;
    PanelFakes fakes {services, engine};
    RecordingCameraSide side {fakes.log};
    QWidget host;
    std::unique_ptr<CLiveVideoDlg> live;
    std::unique_ptr<Bar> bar;
};

TEST_F(LiveToolBarTest, ButtonsSpreadDownTheColumnAndStackWhenTheBarIsTooShort)
{
    Make();
    const std::vector<int> column {Bar::IDC_FLIP_H, Bar::IDC_FLIP_V, Bar::IDC_ZOOM_IN,
        Bar::IDC_ZOOM_OUT, Bar::IDC_ZOOM_ACTUAL, Bar::IDC_ZOOM_FIT, Bar::IDC_FULL_SCREEN,
        Bar::IDC_CROP, Bar::IDC_RESTORE, Bar::IDC_COMPARISON, Bar::IDC_BLACK_GROUND};
    for (int id : column)
        bar->Button(id).resize(28, 28);
    // Taken before any resize, to prove that the column layout never moves the hidden twin.
    const QPoint hidden = bar->Button(Bar::IDC_FLIP_H_ANY).pos();

    struct Case
    {
        int height, first, step;
    };
    // At 400 the eleven 28-high buttons leave spare room shared as gaps of 6, a step of 34 from a
    // first top of 29; at 200 they do not fit, so the gap is 0, the step 28 and the column starts
    // at 26.
    for (const Case& c : std::vector<Case> {{400, 29, 34}, {200, 26, 28}}) {
        bar->resize(38, c.height);
        for (std::size_t i = 0; i < column.size(); ++i)
            EXPECT_EQ(bar->Button(column[i]).pos(), QPoint(8, c.first + int(i) * c.step))
                << c.height << " button " << column[i];
    }
    EXPECT_EQ(bar->Button(Bar::IDC_FLIP_H_ANY).pos(), hidden);
    EXPECT_FALSE(bar->Button(Bar::IDC_FLIP_H_ANY).isVisible());
    EXPECT_FALSE(bar->Button(Bar::IDC_FLIP_V_ANY).isVisible());
    Screenshot(bar.get(), "camera", "live_toolbar");
}

TEST_F(LiveToolBarTest, EveryButtonFollowsWhetherThereIsACamera)
{
    Make();
    for (int id : {Bar::IDC_ZOOM_IN, Bar::IDC_CROP, Bar::IDC_BLACK_GROUND, Bar::IDC_FLIP_V_ANY})
        EXPECT_TRUE(bar->Button(id).isEnabled()) << id;

    // With no camera left, EnableByCamera disables every button, the hidden twins included.
    VlxSimReset({"none", false, true, {}});
    bar->EnableByCamera();
    for (int id : {Bar::IDC_FLIP_H, Bar::IDC_FLIP_V, Bar::IDC_ZOOM_IN, Bar::IDC_ZOOM_OUT,
             Bar::IDC_ZOOM_ACTUAL, Bar::IDC_ZOOM_FIT, Bar::IDC_FULL_SCREEN, Bar::IDC_CROP,
             Bar::IDC_RESTORE, Bar::IDC_COMPARISON, Bar::IDC_BLACK_GROUND, Bar::IDC_FLIP_H_ANY,
             Bar::IDC_FLIP_V_ANY})
        EXPECT_FALSE(bar->Button(id).isEnabled()) << id;
}

// Without a running camera neither click changes the zoom; each one only updates the view's scroll
// sizes and repaints it, and no overlay call appears.
TEST_F(LiveToolBarTest, AStoppedCameraOnlyRefreshesTheLabelAndTheEngineZoom)
{
    Make();
    Click(Bar::IDC_ZOOM_IN);
    Click(Bar::IDC_ZOOM_FIT);
    EXPECT_FLOAT_EQ(live->GetZoom(), 1.0f);
    EXPECT_EQ(bar->ZoomText(), "100.0%");
    EXPECT_EQ(fakes.log,
        (CallLog {
            "view.UpdateScrollSizes", "view.Repaint", "view.UpdateScrollSizes", "view.Repaint"}));
}

TEST_F(LiveToolBarTest, ZoomsBothLiveWindowsAndShowsTheLiveZoom)
{
    Make();
    Start();
    // The whole camera image fitted into 800 by 600 needs a zoom below 1.
    Click(Bar::IDC_ZOOM_FIT);
    const float fitted = live->GetZoom();
    EXPECT_LT(fitted, 1.0f);
    Click(Bar::IDC_ZOOM_IN);
    EXPECT_GT(live->GetZoom(), fitted);
    Click(Bar::IDC_ZOOM_ACTUAL);
    EXPECT_EQ(bar->ZoomText(), "100.0%");
    // From actual size, one step out gives 75%.
    Click(Bar::IDC_ZOOM_OUT);
    EXPECT_EQ(bar->ZoomText(), "75.0%");
    // Each zoom click reaches the overlay exactly once, in the order clicked.
    EXPECT_EQ(fakes.Only("overlay."),
        (CallLog {"overlay.ZoomFit", "overlay.ZoomIn", "overlay.ZoomActual", "overlay.ZoomOut"}));
    EXPECT_TRUE(fakes.Only("pane.").empty()) << "no comparison, no pane";
    EXPECT_TRUE(fakes.InOrder({"overlay.ZoomOut", "view.UpdateScrollSizes", "view.Repaint"}));
}

TEST_F(LiveToolBarTest, InComparisonModeCropAndRestoreRestAndZoomReachesThePane)
{
    Make();
    Start();
    Click(Bar::IDC_COMPARISON);
    EXPECT_EQ(fakes.Only("frame."), (CallLog {"frame.SetComparisonMode 1"}));
    // In comparison mode both Crop and Restore are ignored whatever IsCropped says, so the cropped
    // value set here makes no difference.
    side.cropped = 0;
    Click(Bar::IDC_CROP);
    side.cropped = 1;
    Click(Bar::IDC_RESTORE);
    EXPECT_TRUE(fakes.Only("panel.").empty());

    Click(Bar::IDC_ZOOM_ACTUAL);
    Click(Bar::IDC_ZOOM_IN);
    Click(Bar::IDC_ZOOM_FIT);
    // Actual sets the pane to 1.0, In steps it to 1.5, and Fit asks the pane to fit itself rather
    // than passing a number.
    EXPECT_EQ(fakes.Only("pane."),
        (CallLog {"pane.SetZoom 1.000000", "pane.SetZoom 1.500000", "pane.ZoomToFit"}));

    // Out of comparison mode the crop goes to the main panel, only when not cropped yet,
    // and the restore only when cropped.
    Click(Bar::IDC_COMPARISON);
    EXPECT_EQ(fakes.Only("frame.").back(), "frame.SetComparisonMode 0");
    // Cropped: Crop is skipped and Restore goes through; then uncropped: Crop goes through and
    // Restore is skipped, which gives the two entries below in that order.
    side.cropped = 1;
    Click(Bar::IDC_CROP);
    Click(Bar::IDC_RESTORE);
    side.cropped = 0;
    Click(Bar::IDC_CROP);
    Click(Bar::IDC_RESTORE);
    EXPECT_EQ(fakes.Only("panel."), (CallLog {"panel.RestoreIfRunning", "panel.CropIfRunning"}));
}

TEST_F(LiveToolBarTest, FlipsNeedTheRunningCameraExceptTheHiddenTwins)
{
    Make();
    Click(Bar::IDC_FLIP_H);
    Click(Bar::IDC_FLIP_V);
    EXPECT_TRUE(fakes.Only("panel.").empty());
    EXPECT_TRUE(fakes.Only("pane.").empty());
    // The toggle still changed at once; the camera follows only while it runs.
    EXPECT_EQ(bar->Button(Bar::IDC_FLIP_H).GetCheck(), 1);
    // UpdateFlipChecks sets the checks from the camera, so with no camera running they are
    // cleared.
    bar->UpdateFlipChecks();
    EXPECT_EQ(bar->Button(Bar::IDC_FLIP_H).GetCheck(), 0) << "stopped: cleared";

    // Called directly, these reach the panel and the pane without a running camera, unlike the
    // buttons.
    bar->OnFlipHorizontal(false);
    bar->OnFlipVertical(false);
    EXPECT_EQ(fakes.log,
        (CallLog {
            "panel.ToggleFlipH", "pane.FlipHorizontal", "panel.ToggleFlipV", "pane.FlipVertical"}));

    Start();
    fakes.log.clear();
    Click(Bar::IDC_FLIP_V);
    EXPECT_EQ(fakes.log, (CallLog {"panel.ToggleFlipV", "pane.FlipVertical"}));
    ASSERT_EQ(VlxCameraSetMirror(0, 1), 1);
    // The checks follow the camera's mirror state: the V click reached only the recording panel
    // and set no mirror, so V reads unchecked while the mirror set above checks H.
    bar->UpdateFlipChecks();
    EXPECT_EQ(bar->Button(Bar::IDC_FLIP_H).GetCheck(), 1);
    EXPECT_EQ(bar->Button(Bar::IDC_FLIP_V).GetCheck(), 0);
}

TEST_F(LiveToolBarTest, FullScreenThenTheViewTakesTheLiveZoom)
{
    Make();
    Start();
    bar->OnFullScreen();
    // Full screen fits the overlay first, and only then does the view take the new zoom.
    EXPECT_TRUE(fakes.InOrder({"overlay.ZoomFit", "view.UpdateScrollSizes", "view.Repaint"}));
}

TEST_F(LiveToolBarTest, BlackGroundTurnsTheLivePictureAndTheBarsBlackThenGreyAgain)
{
    Make();
    FlagKeeper keeper(services, engine);
    RecordingBar sideBar(fakes.log, "side");
    RecordingBar rowBar(fakes.log, "row");
    services.BindParamGroupPanel(&keeper);
    services.BindSideBar(&sideBar);
    services.BindRowBar(&rowBar);

    // The first click turns the live window's background black, sets the side bar's back,
    // highlight and lower colours, and sets only the row bar's back.
    Click(Bar::IDC_BLACK_GROUND);
    EXPECT_EQ(keeper.black, 1);
    EXPECT_EQ(QColor(live->grab().toImage().pixel(2, 2)), QColor(0, 0, 0));
    EXPECT_EQ(fakes.Only("side."),
        (CallLog {"side.back 0,0,0", "side.highlight 149,149,149", "side.lower 189,189,189"}));
    EXPECT_EQ(fakes.Only("row."), (CallLog {"row.back 0,0,0"}));

    // The second click restores the live window's default colour and gives the row bar a grey back
    // again.
    Click(Bar::IDC_BLACK_GROUND);
    EXPECT_EQ(keeper.black, 0);
    EXPECT_EQ(QColor(live->grab().toImage().pixel(2, 2)), CLiveVideoDlg::kDefaultBackColor);
    EXPECT_EQ(fakes.Only("row.").back(), "row.back 189,189,189");
}

} // namespace
