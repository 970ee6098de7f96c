// The live-video window against the simulated camera manager: layouts and zoom, scrolling,
// the frame notices by the tick, painting the manager's frames, full screen in and out
// whatever the camera does, and mouse input handed to the overlay.
#include "camera/LiveVideoDlg.h"
#include "PanelFakes.h"
#include "camera/LiveDrawingSurface.h"
#include "camera/LiveZoom.h"

#include "platform/cameramgr/CameraManager.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/cameramgr/VlxSimulation.h"
#include "platform/ui/TickClock.h"
#include "resources/MessageIds.h"
#include "support/WidgetTestSupport.h"

#include <QScrollBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

class LiveVideoTest : public ::testing::Test
{
protected:
    // 1.5 s before the tick count wraps, so the throttle's tests cross zero.
    static constexpr std::uint32_t kStartTick = 0xFFFFFA00u;

    void SetUp() override { VlxSimReset({"colour", false, true, {}}); }
    void TearDown() override
    {
        live.reset();
        VlxSimReset({"none", false, true, {}});
    }

    // A live window whose client area (less its scroll bars) is `client`.
    void Make(QSize client)
    {
        live = std::make_unique<CLiveVideoDlg>(engine, services, &host);
        const QSize bars(live->ScrollBar(Qt::Vertical)->sizeHint().width(),
            live->ScrollBar(Qt::Horizontal)->sizeHint().height());
        host.resize(client + bars + QSize(40, 40));
        live->setGeometry(QRect(QPoint(0, 0), client + bars));
        host.show();
        Pump();
    }
    void Start(int preview = 0)
    {
        ASSERT_EQ(VlxCameraInit(preview, live->GetDrawTarget(), live->GetHandle(), 1), 1);
    }
    QRect Surface() const { return live->GetDrawingChild()->geometry(); }
    RECT Dest() const { return VlxSimManager().DestRect(); }

    ManualClock clock {kStartTick};
    CImageManager engine;
    Services services;
    PanelFakes fakes {services, engine};
    QWidget host;
    std::unique_ptr<CLiveVideoDlg> live;
};

TEST_F(LiveVideoTest, WithoutAnImageSizeTheLayoutIsFor640x480)
{
    VlxSimReset({"none", false, true, {}});
    Make({1000, 700});
    live->LayoutFromImageSize();
    EXPECT_EQ(Surface(), QRect(180, 110, 640, 480));
    EXPECT_EQ(Dest(), (RECT {0, 0, 640, 480}));
}

TEST_F(LiveVideoTest, ZoomsOnlyWhileTheCameraRunsAndTheManagerDrawsWhereTheChildIs)
{
    Make({1024, 768});
    live->ZoomIn();
    live->ZoomFit();
    EXPECT_FLOAT_EQ(live->GetZoom(), 1.0f);

    Start(); // 2048 x 1536
    live->ZoomFit();
    EXPECT_FLOAT_EQ(live->GetZoom(), 0.5f);
    EXPECT_EQ(Surface(), QRect(0, 0, 1024, 768));
    EXPECT_EQ(Dest(), (RECT {0, 0, 1024, 768}));
    int horizontal = -1, vertical = -1;
    live->GetScrollFlags(&horizontal, &vertical);
    EXPECT_EQ(horizontal, 0);
    EXPECT_EQ(vertical, 0);

    live->ZoomIn();
    EXPECT_FLOAT_EQ(live->GetZoom(), 0.75f);
    EXPECT_EQ(Surface().size(), QSize(1536, 1152));
    live->GetScrollFlags(&horizontal, &vertical);
    EXPECT_EQ(horizontal, 1);
    EXPECT_EQ(vertical, 1);
    live->ZoomActual();
    EXPECT_EQ(Dest(), (RECT {0, 0, 2048, 1536}));
}

TEST_F(LiveVideoTest, ShownRectangleAtOneAndAHalfRoundsToFour)
{
    Make({800, 600});
    Start();
    live->ZoomActual();
    // The manager takes the crop in the drawing child's coordinates: at zoom 1, sensor pixels.
    RECT crop {0, 0, 1366, 768};
    ASSERT_EQ(VlxCameraCropImage(&crop), 1);
    live->ZoomIn(); // 1 -> 1.5, laid out from the shown rectangle
    EXPECT_FLOAT_EQ(live->GetZoom(), 1.5f);
    EXPECT_EQ(Surface().size(), QSize(2048, 1152));
}

TEST_F(LiveVideoTest, NoLayoutBelowSevenPixelsAndTheFitWaitsForRoom)
{
    Make({5, 5});
    Start();
    const QRect before = Surface();
    live->ZoomFit();
    live->LayoutFromImageSize();
    EXPECT_FLOAT_EQ(live->GetZoom(), 1.0f); // never the 0 a fit into nothing would give
    EXPECT_EQ(Surface(), before);

    // Once the frame gives the window its size, the fit asked for before is made.
    const QSize bars(live->ScrollBar(Qt::Vertical)->sizeHint().width(),
        live->ScrollBar(Qt::Horizontal)->sizeHint().height());
    live->resize(QSize(1024, 768) + bars);
    EXPECT_FLOAT_EQ(live->GetZoom(), 0.5f);
    EXPECT_EQ(Surface(), QRect(0, 0, 1024, 768));
}

TEST_F(LiveVideoTest, ZoomFitStaysWithinItsRangeForAHugeImageInASmallWindow)
{
    Make({8, 8});
    Start();
    live->ZoomFit();
    EXPECT_GE(live->GetZoom(), camera::kMinLiveZoom);
    EXPECT_GT(Surface().width(), 0);
}

TEST_F(LiveVideoTest, PageLeftFromThreeScrollsThirtyPixelsToTheStart)
{
    Make({800, 600});
    Start();
    live->ZoomActual(); // 2048 x 1536 in 800 x 600
    const int x = Surface().x();
    live->OnScroll(Qt::Horizontal, camera::ScrollAction::Track, 3);
    EXPECT_EQ(Surface().x(), x - 30);
    // Through the bar itself, as a click left of its thumb.
    live->ScrollBar(Qt::Horizontal)->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(live->Axis(Qt::Horizontal).Position(), 0);
    EXPECT_EQ(Surface().x(), x);
    EXPECT_EQ(live->ScrollBar(Qt::Horizontal)->value(), 0);

    live->ScrollBar(Qt::Vertical)->triggerAction(QAbstractSlider::SliderToMaximum);
    const camera::ScrollAxis& vertical = live->Axis(Qt::Vertical);
    EXPECT_EQ(vertical.Position(), vertical.LastPosition());
    EXPECT_EQ(Surface().y(), -10 * vertical.LastPosition());
}

TEST_F(LiveVideoTest, ScrollRangesNeverGoNegative)
{
    VlxSimReset({"none", false, true, {}});
    Make({800, 600});
    live->LayoutFromShowRect(); // no camera: an empty rectangle
    for (Qt::Orientation axis : {Qt::Horizontal, Qt::Vertical}) {
        EXPECT_EQ(live->Axis(axis).Maximum(), 0);
        EXPECT_EQ(live->ScrollBar(axis)->maximum(), 0);
        EXPECT_FALSE(live->ScrollBar(axis)->isEnabled());
    }
    live->OnScroll(Qt::Vertical, camera::ScrollAction::PageForward);
    EXPECT_EQ(live->Axis(Qt::Vertical).Position(), 0);
}

TEST_F(LiveVideoTest, FrameStatisticsOnceASecondByTheWrappingTickAndCapturesAlways)
{
    Make({640, 480});
    const HWND window = live->GetHandle();
    auto notice = [&](WPARAM w) {
        SendMessage(window, WM_CAMERA_FRAME, w, 25000);
        Pump();
    };
    const std::string stats = PostEntry("bar", WM_FRAME_STATS, 1, 25000);
    const std::string histogram = PostEntry("histogram", WM_HISTOGRAM_REFRESH, 0, 0);
    const std::string capture = PostEntry("save", WM_CAPTURE_REQUEST, 0, 0);

    clock.Advance(1000);
    notice(1);
    EXPECT_TRUE(fakes.Only("post bar").empty());
    clock.Advance(1);
    notice(1);
    EXPECT_EQ(fakes.Only("post bar"), std::vector<std::string> {stats});
    EXPECT_EQ(fakes.Only("post histogram"), std::vector<std::string> {histogram});

    // Throttled, yet the camera's capture request goes through.
    clock.Advance(300);
    notice(2);
    EXPECT_EQ(fakes.Only("post bar").size(), 1u);
    EXPECT_EQ(fakes.Only("post save"), std::vector<std::string> {capture});

    // The tick passes zero on the way; the difference still counts right.
    clock.Advance(700);
    ASSERT_LT(clock.Now(), kStartTick);
    notice(1);
    EXPECT_EQ(fakes.Only("post bar").size(), 1u);
    clock.Advance(1);
    notice(1);
    EXPECT_EQ(fakes.Only("post bar").size(), 2u);
    EXPECT_EQ(fakes.Only("post histogram").size(), 2u);
}

TEST_F(LiveVideoTest, PaintsTheManagersNewestFrameAndTheBackgroundWithoutOne)
{
    Make({340, 255});
    Start(2); // 680 x 510
    live->ZoomFit();
    ASSERT_EQ(Surface().size(), QSize(340, 252));
    ASSERT_GE(VlxSimPumpFrames(2), 2);
    Pump();
    const QImage shown = Screenshot(live->GetDrawingChild(), "camera", "live_surface");
    EXPECT_TRUE(HasContent(shown));

    VlxCameraUnInit();
    const QImage stopped = live->GetDrawingChild()->grab().toImage();
    EXPECT_EQ(QColor(stopped.pixel(10, 10)), CLiveVideoDlg::kDefaultBackColor);
    live->SetBackColor(0, 0, 0);
    EXPECT_EQ(QColor(live->GetDrawingChild()->grab().toImage().pixel(10, 10)), QColor(0, 0, 0));
    EXPECT_EQ(QColor(live->grab().toImage().pixel(1, 1)), QColor(0, 0, 0));
}

TEST_F(LiveVideoTest, ADestroyedWindowIsNoLongerTheManagersTarget)
{
    Make({340, 255});
    Start(2);
    live->ZoomFit();
    live.reset();
    CameraFrameSink* target = reinterpret_cast<CameraFrameSink*>(1);
    VlxCameraGetDrawHDC(&target);
    EXPECT_EQ(target, nullptr);
    EXPECT_GE(VlxSimPumpFrames(3), 3); // frames keep coming and reach nothing dead
    Pump();
}

TEST_F(LiveVideoTest, FullScreenNeedsACameraToEnterButNotToLeave)
{
    Make({800, 600});
    auto* bar = new QWidget;
    bar->resize(60, 30);
    live->SetExitBar(bar);

    live->ToggleFullScreen(); // stopped: nothing
    EXPECT_FALSE(fakes.Has("frame.SetFullScreen 1"));

    Start();
    fakes.title.maximized = 0;
    live->ToggleFullScreen();
    EXPECT_TRUE(fakes.InOrder({"title.ToggleMaximized", "frame.SetFullScreen 1"}));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->geometry().bottomRight(), live->geometry().bottomRight());

    // The camera stops while the window fills the screen: Esc still leaves.
    VlxCameraUnInit();
    fakes.log.clear();
    SendKey(live.get(), Qt::Key_Escape);
    EXPECT_EQ(
        fakes.log, (CallLog {"frame.SetFullScreen 0", "view.UpdateScrollSizes", "view.Repaint"}));
    EXPECT_FALSE(bar->isVisible());

    // Esc outside full screen does nothing.
    fakes.log.clear();
    SendKey(live.get(), Qt::Key_Escape);
    SendKey(live.get(), Qt::Key_Return);
    EXPECT_TRUE(fakes.log.empty());
}

// Entering and leaving refit the picture; the tool bar's label follows each time, or it
// would go on showing the zoom the user had before.
TEST_F(LiveVideoTest, FullScreenShowsTheRefittedZoomOnTheToolBar)
{
    Make({800, 600});
    Start();
    live->ZoomIn();
    fakes.toolBar.shownZoom = 0.0f;
    for (const int fullScreen : {1, 0}) {
        live->ToggleFullScreen();
        ASSERT_EQ(fakes.frame.fullScreen, fullScreen);
        EXPECT_EQ(fakes.toolBar.shownZoom, live->GetZoom()) << "full screen " << fullScreen;
        fakes.toolBar.shownZoom = 0.0f;
    }
}

TEST_F(LiveVideoTest, AnUnpluggedCameraDoesNotKeepTheUserInFullScreen)
{
    Make({800, 600});
    Start();
    live->ToggleFullScreen();
    ASSERT_EQ(fakes.frame.fullScreen, 1);
    ASSERT_EQ(VlxSimUnplugCamera("USB#VID_F0E2&PID_0001#SIM-COLOUR-1"), 1);
    VlxCameraUnInit();
    VlxRemoveCurrentCamera();
    ASSERT_EQ(ManagerRecord().modelCode, -1);
    live->ToggleFullScreen();
    EXPECT_EQ(fakes.frame.fullScreen, 0);
}

TEST_F(LiveVideoTest, MouseInputGoesToTheOverlayMovesOnlyWhileMeasuring)
{
    Make({400, 300});
    Press(live.get(), {30, 40});
    DoubleClick(live.get(), {30, 40});
    Release(live.get(), {31, 41});
    Move(live.get(), {32, 42});
    EXPECT_EQ(fakes.Only("overlay."),
        (CallLog {"overlay.down 30,40", "overlay.dblclk 30,40", "overlay.up 31,41"}));
    fakes.document.toolMode = IHarrowbyDoc::kToolMeasure;
    Move(live.get(), {33, 43});
    EXPECT_EQ(fakes.Only("overlay.move"), (CallLog {"overlay.move 33,43"}));
}

} // namespace
