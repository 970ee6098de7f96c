// The main frame: its layout of the floating windows, the camera list, camera arrival and
// removal, the restart request, the busy close with the windows it owns, and the tab switch.
#include "ShellFakes.h"

#include "app/BackPanelDlg.h"
#include "app/HarrowbyDoc.h"
#include "app/HarrowbyView.h"
#include "app/HostViews.h"
#include "app/MainFrame.h"
#include "app/ManageView.h"
#include "app/TitleBarDlg.h"
#include "controls/FixedSplitterWnd.h"
#include "controls/SkinComboBox.h"
#include "controls/SkinEdit.h"
#include "picture/ImageManager.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/cameramgr/VlxSimulation.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TickClock.h"
#include "resources/MessageIds.h"
#include "support/WidgetTestSupport.h"

#include <QCloseEvent>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

#include <memory>

namespace {

// Passed to VlxCameraInit so a camera can run in these tests; the frames it gets are ignored.
class NoSink final : public CameraFrameSink
{
public:
    void FrameArrived() override { }
};

// What the frame's close ends with, in this order.
const CallLog kCloseTail {
    "Browse.EndStitching", "Browse.WaitForCombine", "Browse.DestroyPanes", "ManagerUninitialize"};

// Start builds the document and the frame over fakes that append their calls to log_, so a test
// can check which steps ran and in what order.
class MainFrameTest : public ::testing::Test
{
protected:
    // The frame goes before the simulation is reset, so its teardown still finds the simulated
    // manager in the state the test left it.
    void TearDown() override
    {
        frame_.reset();
        VlxSimReset({"", false, true, {}});
    }

    // The simulation is reset before the frame is built, so the camera list the frame reads on
    // construction already holds the given cameras.
    void Start(const std::string& cameras)
    {
        VlxSimReset({cameras, false, true, {}});
        browse_.BindTo(services_);
        services_.BindCaptureSave(&panels_);
        services_.BindFrameRateBar(&panels_);
        services_.BindImagePage(&panels_);
        document_ = std::make_unique<CHarrowbyDoc>(engine_, services_);
        services_.BindDocument(document_.get());
        CMainFrame::Options options;
        // System device watching, the adjust worker and the real browse panels are turned off;
        // browse_ stands in for the panels.
        options.watchSystemDevices = false;
        options.startAdjustWorker = false;
        options.browsePanels = false;
        // Stands in for the manager's UnInit: it logs each try and reports busy (0) while
        // busyTries_ is above zero, counting it down, then calls the real one.
        options.unInit = [this] {
            log_.push_back("UnInit");
            if (busyTries_ > 0) {
                --busyTries_;
                return 0;
            }
            return VlxCameraUnInit();
        };
        // Logged so the close tests can check that shutting down the manager comes last.
        options.managerUninitialize = [this] {
            log_.push_back("ManagerUninitialize");
            VlxCameraMgrUninitialize();
        };
        frame_ = std::make_unique<CMainFrame>(engine_, services_, *document_, options);
        // In place of the camera panels and the live windows of the camera side (the
        // Capture page's own File Save panel and frame-rate bar bound themselves).
        services_.BindCameraPanel(&cameraPanel_);
        services_.BindCaptureSave(&panels_);
        services_.BindFrameRateBar(&panels_);
        live_ = new FakeLiveVideo(log_, frame_.get());
        overlay_ = new FakeLiveOverlay(log_, frame_.get());
        toolBar_ = new FakeLiveToolBar(log_, frame_.get());
        services_.BindLiveVideo(live_);
        services_.BindLiveOverlay(overlay_);
        services_.BindLiveToolBar(toolBar_);
        // A fixed 1280 x 800 frame gives every test the same layout; the pump lets the resize
        // settle, and the log is cleared so a test sees only its own calls.
        frame_->resize(1280, 800);
        frame_->show();
        frame_->RecalcLayout();
        Pump();
        log_.clear();
    }

    // Camera 0 is started with the ignoring sink; the assertion expects 1 as the return of a
    // successful start.
    void StartCamera() { ASSERT_EQ(VlxCameraInit(0, &sink_, 0, 1), 1); }

    static QRect Rect(const shell::LayoutRect& r) { return QRect(r.x, r.y, r.width, r.height); }

    // Settings and the data folder resolve under this private home, as the data folder test
    // asserts.
    PrivateHome home_;
    // Whatever a test does not expect to be asked is answered, never left on screen.
    ScopedMessageBoxSink unexpected_ {[](const QString& text, UINT) {
        ADD_FAILURE() << "unexpected message: " << text.toStdString();
        return IDOK;
    }};
    CallLog log_;
    FakeBrowsePanels browse_ {log_};
    FakeCameraPanel cameraPanel_ {log_};
    FakeCapturePanels panels_ {log_};
    Services services_;
    CImageManager engine_;
    std::unique_ptr<CHarrowbyDoc> document_;
    // Declared after document_, so it is destroyed first and never outlives the document it holds.
    std::unique_ptr<CMainFrame> frame_;
    FakeLiveVideo* live_ = nullptr;
    FakeLiveOverlay* overlay_ = nullptr;
    FakeLiveToolBar* toolBar_ = nullptr;
    NoSink sink_;
    // How many UnInit tries still report busy before the real one runs.
    int busyTries_ = 0;
};

TEST_F(MainFrameTest, FloatingWindowsFollowTheLayoutOfEachMode)
{
    Start("colour");
    const shell::FrameLayout& l = frame_->CurrentLayout();
    EXPECT_EQ(live_->geometry(), Rect(l.liveVideo));
    EXPECT_EQ(overlay_->geometry(), Rect(l.liveVideo));
    EXPECT_EQ(toolBar_->geometry(), Rect(l.liveToolBar));
    EXPECT_EQ(frame_->SideBar().geometry(), Rect(l.sideBar));
    EXPECT_EQ(frame_->RowBar().geometry(), Rect(l.rowBar));
    // The picture view lies under the live window, the tool column under the tool bar.
    const QRect view(
        frame_->PictureView().mapTo(frame_.get(), QPoint()), frame_->PictureView().size());
    // The live window may be offset from the picture view by up to 4 pixels in either direction.
    EXPECT_LE(std::abs(view.left() - live_->x()), 4);
    EXPECT_LE(std::abs(view.top() - live_->y()), 4);
    EXPECT_EQ(frame_->ImageToolView().width(), shell::kToolColumnWidth);
    // The live tool bar stands over the tool column, and the live picture stops where the
    // column begins, in the normal and the comparison layout alike.
    const QRect column(
        frame_->ImageToolView().mapTo(frame_.get(), QPoint()), frame_->ImageToolView().size());
    // The union keeps the column's width only if the tool bar lies within the column horizontally,
    // and the top and bottom checks make it span the column's height.
    EXPECT_TRUE(toolBar_->geometry().united(column).width() == column.width()
        && toolBar_->geometry().top() <= column.top()
        && toolBar_->geometry().bottom() >= column.bottom())
        << "tool bar " << toolBar_->x() << "," << toolBar_->y() << " column " << column.x() << ","
        << column.y();
    // QRect::right() is left + width - 1, so right() + 1 is the first pixel past the live window.
    EXPECT_EQ(live_->geometry().right() + 1, column.left());
    // Every page sits 24 pixels below the top of the tab view and is 2 pixels narrower.
    CManageView& tabs = frame_->ManageView();
    EXPECT_EQ(tabs.width(), shell::kLeftPaneWidth);
    for (QWidget* page : {tabs.GetCapturePage(), tabs.GetBrowsePage(), tabs.GetImagePage()})
        EXPECT_EQ(page->geometry(), QRect(0, 24, tabs.width() - 2, tabs.height() - 24));

    // In comparison the live window takes half the picture width, and the pane beside it must stop
    // at or before the tool column; entering the mode disables all browse tools once.
    frame_->SetComparisonMode(1);
    const int half = frame_->CurrentLayout().liveVideo.width;
    EXPECT_EQ(live_->width(), half);
    EXPECT_LT(half, 600);
    EXPECT_LE(frame_->CurrentLayout().comparisonPane.x + half, column.left());
    EXPECT_EQ(CountOf(log_, "Browse.DisableAllTools"), 1);
    frame_->SetComparisonMode(0);
    EXPECT_EQ(live_->geometry(), Rect(frame_->CurrentLayout().liveVideo));

    // Full screen puts the live window over the whole frame and hides the tool bar and the
    // splitters; leaving it shows them again and the live window returns to the layout.
    frame_->SetFullScreen(1);
    EXPECT_EQ(live_->geometry(), QRect(QPoint(), frame_->size()));
    EXPECT_FALSE(toolBar_->isVisible());
    EXPECT_FALSE(frame_->OuterSplitter().isVisible());
    frame_->SetFullScreen(0);
    EXPECT_TRUE(toolBar_->isVisible());
    EXPECT_TRUE(frame_->OuterSplitter().isVisible());
    EXPECT_EQ(live_->geometry(), Rect(frame_->CurrentLayout().liveVideo));
}

TEST_F(MainFrameTest, CameraListShowsTheManagersCamerasOrTheDeviceName)
{
    Start("colour,mono");
    CSkinComboBox& combo = frame_->TitleBar().CameraCombo();
    EXPECT_EQ(combo.count(), 2);
    EXPECT_FALSE(combo.isHidden());
    EXPECT_TRUE(frame_->TitleBar().CameraName().isHidden());
    // The combo can be chosen from only while the camera is stopped; RefreshCameraList reads the
    // state again after the start.
    EXPECT_TRUE(combo.isEnabled()) << "the camera is stopped";
    StartCamera();
    frame_->RefreshCameraList();
    EXPECT_FALSE(combo.isEnabled()) << "no choice while the camera runs";
    VlxCameraUnInit();

    // With no camera listed, the combo is hidden and still holds one entry, and the name label
    // shows the device name instead.
    VlxSimReset({"none", false, true, {}});
    frame_->RefreshCameraList();
    EXPECT_TRUE(combo.isHidden());
    EXPECT_FALSE(frame_->TitleBar().CameraName().isHidden());
    EXPECT_EQ(frame_->TitleBar().CameraName().text(), QStringLiteral("Unknown Device"));
    EXPECT_EQ(combo.count(), 1);
}

TEST_F(MainFrameTest, ArrivalAndRemovalTables)
{
    Start("colour,mono");
    // Every arrival, whatever its parameters, runs this refresh in this order and returns 1.
    const CallLog refresh = {"CameraPanel.UpdateControlRanges", "CameraPanel.RefreshResolutions",
        "Panels.UpdateCameraState", "Panels.UpdateCameraState", "Panels.UpdatePanelStates",
        "LiveToolBar.EnableByCamera"};
    const struct
    {
        const char* name;
        WPARAM wParam;
        LPARAM lParam;
    } arrivals[] = {
        {"taken by the manager", 1, 1},
        {"not taken", WPARAM(-1), 1},
        {"built-in model", 1, 0},
        {"nothing counted", WPARAM(-1), 0},
    };
    for (const auto& c : arrivals) {
        SCOPED_TRACE(c.name);
        log_.clear();
        EXPECT_EQ(frame_->OnCameraArrived(c.wParam, c.lParam), 1);
        EXPECT_EQ(log_, refresh);
    }

    // Only the camera in use is stopped; other removals rebuild the camera list.
    CSkinComboBox& combo = frame_->TitleBar().CameraCombo();
    // posted is what the camera panel receives once the queue is pumped; listed says whether the
    // combo is rebuilt with the two simulated cameras.
    const struct
    {
        const char* name;
        WPARAM wParam;
        LPARAM lParam;
        CallLog posted;
        bool listed;
    } removals[] = {
        {"the camera in use", 1, 1, {"CameraPanel.message(1271,1,0)"}, false},
        {"another camera", 0, 1, {}, true},
        {"not taken", WPARAM(-1), 1, {}, true},
        {"built-in model", 3, 0, {"CameraPanel.message(1271,0,0)"}, false},
        {"nothing", WPARAM(-1), 0, {}, false},
    };
    for (const auto& c : removals) {
        SCOPED_TRACE(c.name);
        log_.clear();
        // Clearing the combo first makes its count show whether this removal rebuilt the list.
        combo.clear();
        EXPECT_EQ(frame_->OnCameraRemoved(c.wParam, c.lParam), 1);
        EXPECT_TRUE(log_.empty()) << "the panel is told by a posted message";
        EXPECT_EQ(combo.count(), c.listed ? 2 : 0);
        Pump();
        EXPECT_EQ(log_, c.posted);
    }
    // Ties the 1271 in the expected panel messages to WM_CAMERA_REMOVED.
    static_assert(WM_CAMERA_REMOVED == 1271);
}

TEST_F(MainFrameTest, RestartListsTheCaptureFolderAndStartsOnlyAStoppedCamera)
{
    Start("colour");
    CameraMgrParameter record;
    VlxCameraGetMgrParameter(&record);
    // The folder comes from the manager's record, so the expectation follows whatever capture
    // folder the simulation holds.
    const std::string listed = "Browse.LoadFolder(" + record.captureConfig.folder + ")";

    // The restart goes through the message queue, so nothing runs until the pump.
    PostMessage(frame_->GetSafeHwnd(), WM_CAMERA_RESTART, 0, 0);
    Pump();
    EXPECT_EQ(log_, (CallLog {listed, "CameraPanel.TogglePlay"}));

    log_.clear();
    StartCamera();
    PostMessage(frame_->GetSafeHwnd(), WM_CAMERA_RESTART, 0, 0);
    Pump();
    EXPECT_EQ(log_, CallLog {listed}) << "a running camera is not stopped by a restart";
    VlxCameraUnInit();

    log_.clear();
    VlxSimReset({"none", false, true, {}});
    std::vector<QString> messages;
    ScopedMessageBoxSink sink([&](const QString& text, UINT) {
        messages.push_back(text);
        return IDOK;
    });
    PostMessage(frame_->GetSafeHwnd(), WM_CAMERA_RESTART, 0, 0);
    Pump();
    EXPECT_EQ(messages, std::vector<QString> {QStringLiteral("No Camera!")});
    // With no camera the user is told and play is never toggled, though the folder may still be
    // listed.
    EXPECT_EQ(CountOf(log_, "CameraPanel.TogglePlay"), 0);
}

// The close calls UnInit at once and then every 100 ms while it reports busy, on the manual clock.
// For busy = 1: the try at 0 ms is busy, at 99 ms the count is still 1, and the try at 100 ms
// succeeds, so busy + 1 tries in all.
TEST_F(MainFrameTest, CloseRetriesEvery100msWhileBusyThenTearsDownInOrder)
{
    for (const int busy : {0, 1, 5}) {
        SCOPED_TRACE(busy);
        Start("colour");
        ManualClock clock(1000);
        StartCamera();
        busyTries_ = busy;
        frame_->close();
        for (int i = 0; i < busy; ++i) {
            EXPECT_TRUE(frame_->isVisible());
            EXPECT_FALSE(frame_->IsCloseComplete());
            clock.Advance(99);
            EXPECT_EQ(CountOf(log_, "UnInit"), i + 1);
            clock.Advance(1);
        }
        EXPECT_EQ(CountOf(log_, "UnInit"), busy + 1);
        EXPECT_TRUE(frame_->IsCloseComplete());
        EXPECT_FALSE(frame_->isVisible());
        // A completed close has released the camera listener.
        EXPECT_EQ(frame_->GetCameraListener(), nullptr);
        // The image panels' workers end before the multi-picture panes whose engines
        // they use go, and the panes before the manager is shut down.
        const CallLog tail(log_.end() - 4, log_.end());
        EXPECT_EQ(tail, kCloseTail);
        // A second later the count is unchanged, so the retries ended with the close.
        clock.Advance(1000);
        EXPECT_EQ(CountOf(log_, "UnInit"), busy + 1) << "no tries after the close";
        // Each pass builds a new frame in Start, so the old one is destroyed and the log emptied
        // first.
        frame_.reset();
        log_.clear();
    }
}

TEST_F(MainFrameTest, ClosingAStoppedCameraNeverAsksTheManagerToStop)
{
    // With no camera started there is nothing to stop: the close completes at once and its log is
    // exactly the tail.
    Start("none");
    frame_->close();
    EXPECT_EQ(CountOf(log_, "UnInit"), 0);
    EXPECT_TRUE(frame_->IsCloseComplete());
    EXPECT_EQ(log_, kCloseTail);
}

// A window of the frame's that waits for its owner to end it, as the white balance wizard
// and the stitching progress window do.
class RefusingWindow : public QWidget
{
public:
    // A tool window owned by its parent that ignores every close request.
    explicit RefusingWindow(QWidget* parent)
        : QWidget(parent, Qt::Tool)
    { }

protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

// The windows hang off the frame and off a panel inside it, and one refuses to close; while the
// camera is busy they stay up, and once the close completes all of them are hidden.
TEST_F(MainFrameTest, TheWindowsTheFrameOwnsGoWithItsCloseOnceItCompletes)
{
    for (const int busy : {0, 2}) {
        SCOPED_TRACE(busy);
        Start("colour");
        ManualClock clock(1000);
        StartCamera();
        busyTries_ = busy;
        // One on the frame, one on a panel deep inside it, one that refuses to close.
        auto* toolBar = new QWidget(frame_.get(), Qt::Tool);
        auto* progress = new QWidget(&frame_->ManageView(), Qt::Tool);
        auto* wizard = new RefusingWindow(&frame_->ManageView());
        for (QWidget* window : {toolBar, progress, static_cast<QWidget*>(wizard)})
            window->show();
        frame_->close();
        for (int i = 0; i < busy; ++i) {
            EXPECT_TRUE(wizard->isVisible()) << "the program goes on while the camera is busy";
            // Each 100 ms step brings one more UnInit try, which still reports busy.
            clock.Advance(100);
        }
        ASSERT_TRUE(frame_->IsCloseComplete());
        for (QWidget* window : {toolBar, progress, static_cast<QWidget*>(wizard)})
            EXPECT_FALSE(window->isVisible()) << "it would keep the program from ending";
        frame_.reset();
        log_.clear();
    }
}

TEST_F(MainFrameTest, ABusyManagerBringsTheNoticeEveryTenSecondsUntilTheUserStops)
{
    Start("colour");
    ManualClock clock(0);
    StartCamera();
    // Busy for far more tries than the test reaches.
    busyTries_ = 1 << 30;
    std::vector<std::uint32_t> askedAt;
    int answer = IDNO;
    ScopedMessageBoxSink sink([&](const QString& text, UINT type) {
        EXPECT_TRUE(text.startsWith(QStringLiteral("The camera is still busy")));
        // The low four bits of the type hold the button set; the notice asks Yes or No.
        EXPECT_EQ(type & 0xF, MB_YESNO);
        askedAt.push_back(clock.Now());
        return answer;
    });
    frame_->close();
    // The notice comes every 10000 ms from the close: none at 9999, the first at 10000.
    clock.Advance(9999);
    EXPECT_TRUE(askedAt.empty());
    clock.Advance(1);
    EXPECT_EQ(askedAt, std::vector<std::uint32_t> {10000});
    EXPECT_FALSE(frame_->IsCloseComplete()) << "No keeps waiting";
    clock.Advance(10000);
    EXPECT_EQ(askedAt, (std::vector<std::uint32_t> {10000, 20000}));
    // One try at the close and one every 100 ms up to 20000 ms: 1 + 200 = 201.
    EXPECT_EQ(CountOf(log_, "UnInit"), 201);

    // Yes at 30000 ms stops waiting: the close completes, ends with the same tail and leaves the
    // manager's record stopped.
    answer = IDYES;
    clock.Advance(10000);
    EXPECT_TRUE(frame_->IsCloseComplete());
    EXPECT_FALSE(frame_->isVisible());
    EXPECT_EQ(CallLog(log_.end() - 4, log_.end()), kCloseTail);
    CameraMgrParameter record;
    VlxCameraGetMgrParameter(&record);
    EXPECT_NE(record.stopped, 0) << "stopping the run stopped the camera";
}

TEST_F(MainFrameTest, TabSwitchRunsItsStepsInOrder)
{
    Start("colour");
    // Bound to the services so the view's calls go to log_.
    FakePictureView view(log_);
    services_.BindPictureView(&view);
    const CallLog resets = {"View.UpdateScrollSizes", "Browse.ResetTools", "View.Repaint",
        "Browse.ShowImageInfo", "Browse.HighlightCurrentImage(0)", "Browse.ResetSliders",
        "Browse.ClearLabel", "Browse.RefreshLayerList"};
    const CallLog after = {"Browse.RefreshStrip", "Browse.HighlightCurrentImage(0)"};
    // Concatenates the expected step lists in the given order.
    auto join = [](std::initializer_list<CallLog> parts) {
        CallLog all;
        for (const CallLog& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };

    // The Browse tab repaints before updating tools, hides the live window and its tool bar, and
    // sets the engine's measure window mode to 1.
    frame_->ManageView().SelectTab(IManageView::kBrowseTab);
    EXPECT_EQ(log_,
        join({{"View.Repaint", "Browse.UpdateToolStates", "Browse.SyncToolChecks",
                  "Browse.RefreshLayerList"},
            resets, after}));
    EXPECT_FALSE(live_->isVisible());
    EXPECT_FALSE(toolBar_->isVisible());
    EXPECT_EQ(engine_.GetMeasureWndMode(), 1);
    EXPECT_TRUE(frame_->ManageView().GetBrowsePage()->isVisible());
    EXPECT_FALSE(frame_->ManageView().GetCapturePage()->isVisible());

    log_.clear();
    // The Image tab updates the tools before repainting, then runs the same resets.
    frame_->ManageView().SelectTab(IManageView::kImageTab);
    EXPECT_EQ(log_,
        join({{"Browse.UpdateToolStates", "Browse.SyncToolChecks", "View.Repaint",
                  "Browse.RefreshLayerList"},
            resets, after}));
    EXPECT_TRUE(frame_->ManageView().GetImagePage()->isVisible());

    log_.clear();
    // The Capture tab runs no repaint before its resets but updates the scroll sizes and repaints
    // after them, and shows the live windows again.
    frame_->ManageView().SelectTab(IManageView::kCaptureTab);
    EXPECT_EQ(log_,
        join({{"Browse.UpdateToolStates", "Browse.SyncToolChecks", "Browse.RefreshLayerList"},
            resets, {"View.UpdateScrollSizes", "View.Repaint"}, after}));
    EXPECT_TRUE(live_->isVisible());
    EXPECT_TRUE(overlay_->isVisible());
    EXPECT_TRUE(toolBar_->isVisible());
    EXPECT_TRUE(frame_->ManageView().GetCapturePage()->isVisible());
}

TEST_F(MainFrameTest, PrintLayoutClosedDeletesItOnceAndNothingWithoutOne)
{
    Start("none");
    // With no print layout the handler returns 0 and does nothing.
    EXPECT_EQ(frame_->OnPrintClosed(0, 0), 0);
    bool deleted = false;
    frame_->SetPrintLayout(new FakePrintLayout(log_, &deleted));
    EXPECT_NE(frame_->GetPrintLayout(), nullptr);
    // The close notice is posted, so the layout is deleted only once the queue is pumped, and the
    // frame's pointer is cleared.
    PostMessage(frame_->GetSafeHwnd(), WM_PRINT_CLOSED, 0, 0);
    Pump();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(frame_->GetPrintLayout(), nullptr);
}

TEST_F(MainFrameTest, AFileWhereTheDataFolderBelongsIsReportedOnceAndLeftAlone)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Quillmoor");
    // The folder must lie under the private home so the file written below touches no real data.
    ASSERT_TRUE(folder.startsWith(home_.Path()));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).path()));
    // A plain file where the data folder belongs, created before any frame starts.
    std::ofstream(folder.toStdString()) << "in the way";
    std::vector<QString> shown;
    ScopedMessageBoxSink sink([&](const QString& text, UINT) {
        shown.push_back(text);
        return IDOK;
    });
    Start("none");
    // A second frame over the same home must not show the message again.
    frame_.reset();
    Start("none");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("Quillmoor")));
    EXPECT_TRUE(QFileInfo(folder).isFile()) << "nothing was written in its place";
    std::string data;
    engine_.GetDataFolder(data);
    // The engine still uses the folder's path, with a trailing slash.
    EXPECT_EQ(data, folder.toStdString() + "/");
}

} // namespace
