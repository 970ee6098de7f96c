// The Capture page against the simulated camera manager: its sections, the capture notices
// of real and scripted runs, the count texts, the stacking with the logo, the scroll rule
// of a relayout and the logo's link.
#include "camera/CapturePageDlg.h"
#include "PanelFakes.h"
#include "camera/CameraPanelDlg.h"
#include "camera/LiveVideoDlg.h"

#include "controls/PanelHeaderDlg.h"
#include "controls/SkinComboBox.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/cameramgr/VlxSimulation.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TickClock.h"
#include "resources/MessageIds.h"
#include "support/WidgetTestSupport.h"

#include <QDesktopServices>
#include <QLabel>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

// Takes the web addresses the desktop would open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // URLs in the order they were opened.
    std::vector<QString> opened;
public slots:
    // QDesktopServices calls this by the name "Open", so it must stay a slot with this signature.
    void Open(const QUrl& url) { opened.push_back(url.toString()); }
};

namespace {

class CapturePageTest : public ::testing::Test
{
protected:
    // The live window sits at x 230, to the right of the 218-pixel-wide page. Data files go to a
    // temporary folder whose path is given with a trailing slash.
    void SetUp() override
    {
        VlxSimReset({"colour", false, true, {}});
        engine.SetDataFolder(dataFolder.path().toStdString() + "/");
        live = std::make_unique<CLiveVideoDlg>(engine, services, &host);
        live->setGeometry(230, 0, 660, 500);
    }
    // The frame-rate bar belongs to fakes but may have been made the page's child. Qt deletes
    // children with their parent, so it is detached before the page is destroyed. The page goes
    // before the live window, and then the simulation is reset to no camera.
    void TearDown() override
    {
        if (fakes.frameRate.parentWidget())
            fakes.frameRate.setParent(nullptr);
        page.reset();
        live.reset();
        VlxSimReset({"none", false, true, {}});
    }
    // The page sits 24 pixels down, and the host is made 24 pixels taller to fit it. The final
    // Pump lets the layout and the bindings settle before a test acts.
    void Make(int height = 700)
    {
        page = std::make_unique<CCapturePageDlg>(engine, services, &host);
        // The page's own camera panels bind themselves; these tests watch what the page
        // asks of them through the recording stand-ins.
        services.BindExposurePanel(&fakes.exposure);
        services.BindColorPanel(&fakes.colour);
        services.BindHistogramPanel(&fakes.histogram);
        services.BindFrameRateBar(&fakes.frameRate);
        services.BindCaptureProgress(&fakes.progress);
        services.BindCaptureSave(&fakes.save);
        page->setGeometry(0, 24, 218, height);
        host.resize(900, height + 24);
        host.show();
        Pump();
    }
    void Clear()
    {
        Pump();
        fakes.log.clear();
    }
    // frameCount 10 gives the "/ 10" of still count texts. With stopInSeconds set, the video stop
    // value of 30 is read as seconds. Notices are sent to the page's handle.
    void StoreConfig(bool continuous, std::uint8_t format = CAPTURE_FORMAT_JPG)
    {
        CaptureConfig config;
        config.folder = captureFolder.path().toStdString();
        config.fileName = "Cells";
        config.format = format;
        config.continuous = continuous ? 1 : 0;
        config.frameCount = 10;
        config.stopValue = 30;
        config.stopInSeconds = 1;
        config.notifyWnd = page->GetHandle();
        VlxCameraSetCameraCaptureConfig(&config);
    }
    // One still captured for real; its notices are handled by the page.
    std::string CaptureOneStill()
    {
        // The smallest resolution, preview and capture alike, keeps the files quick.
        VlxCameraSetResLockState(1);
        // The resolution is chosen and applied before playing, so the camera starts at it.
        page->CameraPanel()->PreviewList().setCurrentIndex(2);
        page->CameraPanel()->OnPreviewResolutionChanged();
        page->CameraPanel()->TogglePlay();
        CaptureConfig config;
        config.folder = captureFolder.path().toStdString();
        config.fileName = "Cells";
        config.notifyWnd = page->GetHandle();
        // The capture must be accepted, and the simulation is then advanced 500 ms so the file is
        // saved and its notice posted. The name comes from save index 0 and is empty if nothing
        // was saved.
        EXPECT_EQ(VlxCameraCapture(&config), 1);
        VlxSimPump(500);
        std::string name;
        VlxCameraGetSaveImageFileName(0, &name);
        return name;
    }
    // Qt's bottom() is y + height - 1, so adding 1 gives the first row below the section.
    int HeaderBottom(int index) const { return page->Section(index)->geometry().bottom() + 1; }

    ManualClock clock {1000};
    QTemporaryDir dataFolder;
    QTemporaryDir captureFolder;
    CImageManager engine;
    Services services;
    PanelFakes fakes {services, engine};
    ScopedMessageBoxSink sink {[](const QString&, UINT) { return IDOK; }};
    QWidget host;
    std::unique_ptr<CLiveVideoDlg> live;
    // page is declared last, so on scope exit it is destroyed before live, host and fakes.
    std::unique_ptr<CCapturePageDlg> page;
};

TEST_F(CapturePageTest, EightSectionsUnderTheBarWithTheMainControlOpen)
{
    Make();
    ASSERT_EQ(page->SectionCount(), 8);
    const std::vector<QString> titles {"Main Control", "File Save", "Exposure Control",
        "Color Control", "Fluorescence", "Temperature", "Fluorescence Color", "Parameter"};
    for (int i = 0; i < 8; ++i) {
        const auto* title
            = page->Section(i)->findChild<QLabel*>(QString::number(CPanelHeaderDlg::kTitleId));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), titles[std::size_t(i)]);
        EXPECT_EQ(page->Section(i)->IsExpanded(), i == 0 ? 1 : 0) << i;
        EXPECT_EQ(page->Section(i)->x(), 5);
        EXPECT_EQ(page->Section(i)->width(), CCapturePageDlg::kSectionWidth);
    }
    EXPECT_EQ(page->Section(-1), nullptr);
    EXPECT_EQ(page->Section(8), nullptr);

    ASSERT_NE(page->CameraPanel(), nullptr);
    EXPECT_EQ(page->CameraPanel()->parentWidget(), page->Section(0));
    EXPECT_TRUE(page->CameraPanel()->isVisible());
    EXPECT_EQ(&services.CapturePage(), static_cast<ICapturePageDlg*>(page.get()));
    EXPECT_EQ(&services.CameraPanel(), static_cast<ICameraPanelDlg*>(page->CameraPanel()));

    // Without a frame-rate bar the sections start under its corner, five pixels apart.
    EXPECT_EQ(page->Section(0)->y(), 27);
    // Each section starts five pixels below the previous section's last row.
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(page->Section(i)->y(), HeaderBottom(i - 1) + 5) << i;
}

// With the bar's widget in the page, the bar goes to (5, 22). Its height of 40 pushes the first
// section to 67.
TEST_F(CapturePageTest, TheFrameRateBarTakesTheTopAndTheSectionsMoveBelowIt)
{
    Make();
    fakes.frameRate.withWidget = true;
    fakes.frameRate.setParent(page.get());
    page->LayoutPanels();
    EXPECT_EQ(fakes.frameRate.pos(), QPoint(5, 22));
    EXPECT_EQ(page->Section(0)->y(), 22 + 40 + 5);
}

// The order is bar, exposure, colour, histogram, then the save panel, with each panel's ranges,
// values and labels in that order.
TEST_F(CapturePageTest, ReloadAsksEveryPanelInOrder)
{
    Make();
    Clear();
    page->ReloadCameraPanels();
    EXPECT_TRUE(fakes.InOrder({"bar.UpdateCameraState", "exposure.UpdateControlRanges",
        "exposure.UpdateValues", "exposure.UpdateLabels", "colour.UpdateControlRanges",
        "colour.UpdateValues", "colour.UpdateLabels", "histogram.UpdateControlRanges",
        "histogram.UpdateValues", "histogram.UpdateLabels", "save.UpdateCameraState"}));
}

// One frame: the file is listed before the strip refreshes, progress steps before it ends, the
// capture buttons come back and the progress window hides.
TEST_F(CapturePageTest, AStillOfOneFrameIsListedStepsAndEndsTheRun)
{
    Make();
    const std::string name = CaptureOneStill();
    ASSERT_FALSE(name.empty());
    Pump();
    EXPECT_TRUE(fakes.Has("list.AddOrReplaceFile " + name + " 1"));
    EXPECT_TRUE(fakes.InOrder({"list.AddOrReplaceFile " + name + " 1", "strip.RefreshStrip"}));
    EXPECT_TRUE(fakes.InOrder({PostEntry("progress", WM_PROGRESS_STEP, 0, 0),
        PostEntry("progress", WM_PROGRESS_END, 0, 0)}));
    EXPECT_TRUE(fakes.Has("bar.ShowRateLabels 1"));
    EXPECT_TRUE(fakes.Has("save.EnableCaptureButton 1"));
    EXPECT_TRUE(fakes.Has("histogram.EnableCaptureButton 1"));
    EXPECT_TRUE(fakes.Has("save.SetVideoIdle 1"));
    EXPECT_FALSE(fakes.progress.isVisible());
}

TEST_F(CapturePageTest, CaptureSavedTable)
{
    Make();
    const std::string name = CaptureOneStill();
    ASSERT_FALSE(name.empty());
    const std::string listed = "list.AddOrReplaceFile " + name + " 1";
    const std::string queued = "save.QueueCapturedFile " + name;
    const std::string step = PostEntry("progress", WM_PROGRESS_STEP, 0, 0);
    const std::string end = PostEntry("progress", WM_PROGRESS_END, 0, 0);

    struct Case
    {
        const char* name;
        WPARAM index;
        LPARAM state;
        bool worker;
        bool continuous;
        bool list, queue, postStep, stopWorker, endRun, videoIdle, released;
    };
    const WPARAM none = WPARAM(-1); // the manager's index of an aborted run's notice
    // released rows disable the run controls and hide the count text without ending the run, which
    // is the case only for "recording ended". An index never saved lists nothing, yet still steps
    // and ends the run.
    const std::vector<Case> cases {
        {"last file", 0, 0, false, false, true, false, true, false, true, true, false},
        {"last file, worker lists", 0, 0, true, true, false, true, false, false, false, true,
            false},
        {"aborted", none, -1, false, true, false, false, false, false, true, true, false},
        {"aborted, worker lists", none, -1, true, true, false, false, false, true, true, true,
            false},
        {"recording ended", 0, 1, false, false, true, false, false, false, false, true, true},
        {"more to come", 0, 3, false, false, true, false, true, false, false, false, false},
        {"more to come, worker lists", 0, 3, true, true, false, true, false, false, false, false,
            false},
        {"an index never saved", 9999, 0, false, false, false, false, true, false, true, true,
            false},
    };
    // Each row stores its own config and worker flag, then clears the log so earlier rows leave no
    // trace. SendMessage handles the notice at once, and Pump delivers what it posted.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreConfig(c.continuous);
        fakes.save.workerRunning = c.worker ? 1 : 0;
        Clear();
        SendMessage(page->GetHandle(), WM_CAPTURE_SAVED, c.index, c.state);
        Pump();
        EXPECT_EQ(fakes.Has(listed), c.list);
        EXPECT_EQ(fakes.Has(queued), c.queue);
        EXPECT_EQ(fakes.Has(step), c.postStep);
        EXPECT_EQ(fakes.Has("save.StopListWorker"), c.stopWorker);
        EXPECT_EQ(fakes.Has(end), c.endRun);
        EXPECT_EQ(fakes.Has("bar.ShowRateLabels 1"), c.endRun);
        EXPECT_EQ(fakes.Has("save.DisableRunControls"), c.endRun || c.released);
        EXPECT_EQ(fakes.Has("save.SetVideoIdle 1"), c.videoIdle);
        EXPECT_EQ(fakes.Has("bar.ShowCountText 0"), c.endRun || c.released);
        // An empty file name would produce "list.AddOrReplaceFile " + "" + " 1". That text has two
        // spaces after the word, which this prefix catches.
        EXPECT_TRUE(fakes.Only("list.AddOrReplaceFile  ").empty()); // never an empty name
    }
}

// Here the camera is stopped before the last-file notice. The run then ends with the capture
// buttons disabled and the video not idle.
TEST_F(CapturePageTest, WithTheCameraStoppedTheRunEndsWithTheButtonsOff)
{
    Make();
    const std::string name = CaptureOneStill();
    page->CameraPanel()->TogglePlay();
    Clear();
    SendMessage(page->GetHandle(), WM_CAPTURE_SAVED, 0, 0);
    EXPECT_TRUE(fakes.Has("bar.EnableCaptureButton 0"));
    EXPECT_TRUE(fakes.Has("save.EnableCaptureButton 0"));
    EXPECT_TRUE(fakes.Has("save.SetVideoIdle 0"));
}

TEST_F(CapturePageTest, AnAbortedSequenceEndsTheRunItsWorkerWasListing)
{
    Make();
    page->CameraPanel()->TogglePlay();
    CaptureConfig config = SlowSequence(captureFolder.path(), page->GetHandle());
    ASSERT_EQ(VlxCameraCapture(&config), 1);
    VlxSimPump(100); // the first frame is saved and queued for the worker
    fakes.save.workerRunning = 1;
    Clear();

    // Shutting down returns 0 here. Both queues are then advanced so the abort notice is produced
    // and handled.
    EXPECT_EQ(VlxCameraUnInit(), 0); // asks the run to end
    VlxSimPump(100);
    Pump();
    EXPECT_TRUE(fakes.Has("save.StopListWorker"));
    EXPECT_TRUE(fakes.Has(PostEntry("progress", WM_PROGRESS_END, 0, 0)));
    EXPECT_TRUE(fakes.Has("save.EnableCaptureButton 1"));
}

// Index 4 gives counter 5. Whole-log equality proves nothing else was called.
TEST_F(CapturePageTest, CountNoticesWriteTheCounterAndTheTextOnly)
{
    Make();
    StoreConfig(false);
    Clear();
    SendMessage(page->GetHandle(), WM_CAPTURE_COUNT, 4, 0);
    EXPECT_EQ(fakes.log,
        (CallLog {
            "save.SetFrameCounter 5", "bar.SetCountText 5 / 10", "save.SetCountText 5 / 10"}));

    // The text becomes "4S" here, the raw index with S, rather than a count out of 10.
    StoreConfig(false, CAPTURE_FORMAT_VIDEO); // stops after 30 seconds
    Clear();
    SendMessage(page->GetHandle(), WM_CAPTURE_COUNT, 4, 0);
    EXPECT_EQ(fakes.log,
        (CallLog {"save.SetFrameCounter 5", "bar.SetCountText 4S", "save.SetCountText 4S"}));

    // While the worker lists a sequence, the texts are the capture panel's.
    StoreConfig(true);
    fakes.save.workerRunning = 1;
    Clear();
    SendMessage(page->GetHandle(), WM_CAPTURE_COUNT, 4, 0);
    EXPECT_EQ(fakes.log, (CallLog {"save.SetFrameCounter 5"}));
}

// At 300 pixels the page is shorter than the sections plus 80, so the logo goes 30 pixels under
// the last section, centred on x 100. At 900 pixels its bottom edge ends 30 pixels above the
// bottom, at 870.
TEST_F(CapturePageTest, TheLogoStandsUnderTheSectionsOrThirtyPixelsAboveTheBottom)
{
    Make(300); // shorter than the sections and 80 pixels
    const int lastBottom = HeaderBottom(7);
    ASSERT_LT(page->ClientRect().height(), lastBottom + 80);
    EXPECT_EQ(page->Logo()->y(), lastBottom + 30);
    EXPECT_EQ(page->Logo()->x(), 100 - page->Logo()->width() / 2);

    page->resize(page->width(), 900);
    EXPECT_EQ(page->Logo()->geometry().bottom() + 1, 900 - 30);
}

// Tracking to position 3 moves the sections 30 pixels up, so one position is 10 pixels here. The
// position survives relayouts that keep or grow the content, and resets to 0 when the content
// shrinks.
TEST_F(CapturePageTest, RelayoutKeepsTheScrollOnlyWhenTheContentDidNotShrink)
{
    Make(200);
    CPanelHeaderDlg* main = page->Section(0);
    main->SetExpanded(0);
    ASSERT_TRUE(page->VerticalAxis().Scrollable());
    page->OnScroll(camera::ScrollAction::Track, 3);
    ASSERT_EQ(page->VerticalAxis().Position(), 3);
    EXPECT_EQ(main->y(), 27 - 30);

    // A relayout that changes nothing (as the caption bar's after maximising) keeps it.
    SendMessage(page->GetHandle(), WM_PANEL_RELAYOUT, 0, 0);
    EXPECT_EQ(page->VerticalAxis().Position(), 3);
    EXPECT_EQ(main->y(), 27 - 30);

    main->SetExpanded(1); // grows: kept
    EXPECT_EQ(page->VerticalAxis().Position(), 3);
    EXPECT_EQ(main->y(), 27 - 30);
    EXPECT_EQ(page->ScrollBar()->value(), 3);

    main->SetExpanded(0); // shrinks: back to the top
    EXPECT_EQ(page->VerticalAxis().Position(), 0);
    EXPECT_EQ(main->y(), 27);
}

TEST_F(CapturePageTest, TheLogoOpensTheMakersSiteAndNothingElseDoes)
{
    Make(700);
    UrlCatcher catcher;
    // Both schemes are routed to the catcher so no real browser opens.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "Open");
    Press(page.get(), page->Logo()->geometry().center());
    // This second press lands two pixels above and left of the logo, so it must open nothing.
    Press(page.get(), page->Logo()->geometry().topLeft() - QPoint(2, 2));
    // The handlers are removed before asserting, so a failed assert cannot leave them pointing at
    // the catcher after it goes out of scope.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    ASSERT_EQ(catcher.opened.size(), 1u);
    const QUrl site(catcher.opened.front());
    EXPECT_TRUE(site.scheme() == QLatin1String("https") || site.scheme() == QLatin1String("http"));
}

TEST_F(CapturePageTest, DeletedSectionsTakeTheirPanelsAndLeaveStandIns)
{
    Make();
    page->DeleteSectionHeaders();
    EXPECT_EQ(page->SectionCount(), 0);
    EXPECT_EQ(page->CameraPanel(), nullptr);
    services.CameraPanel().TogglePlay(); // a stand-in now: nothing happens
    page->ReloadCameraPanels();
    page->LayoutPanels();
    EXPECT_EQ(ManagerRecord().stopped, 1);
}

TEST_F(CapturePageTest, Screenshots)
{
    Make(640);
    Screenshot(page.get(), "camera", "capture_page_stopped");
    page->CameraPanel()->TogglePlay();
    // Two frames are pumped so the live window has an image before the host is captured.
    VlxSimPumpFrames(2);
    Pump();
    const QImage running = Screenshot(&host, "camera", "capture_page_running");
    EXPECT_TRUE(HasContent(running));
}

} // namespace

#include "CapturePageDlgTest.moc"
