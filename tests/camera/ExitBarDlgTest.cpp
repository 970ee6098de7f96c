// The full-screen exit bar made by the live-video window: where it stands, what Exit does
// and in which order, with the camera running, stopped or unplugged, and dragging.
#include "camera/ExitBarDlg.h"
#include "PanelFakes.h"
#include "camera/LiveVideoDlg.h"

#include "controls/SkinButton.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/cameramgr/VlxSimulation.h"
#include "support/WidgetTestSupport.h"

#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// SetUp gives each test a colour camera, and TearDown destroys the live dialog before the
// simulation goes back to having no camera.
class ExitBarTest : public ::testing::Test
{
protected:
    void SetUp() override { VlxSimReset({"colour", false, true, {}}); }
    void TearDown() override
    {
        live.reset();
        VlxSimReset({"none", false, true, {}});
    }

    // The live window is placed at 20,10 with size 900x640 inside a 1000x700 host. The host is
    // shown and events pumped before the bar is fetched. The ASSERT stops only Make, leaving bar
    // null.
    void Make()
    {
        live = std::make_unique<CLiveVideoDlg>(engine, services, &host);
        host.resize(1000, 700);
        live->setGeometry(20, 10, 900, 640);
        host.show();
        Pump();
        bar = dynamic_cast<CExitBarDlg*>(live->GetExitBar());
        ASSERT_NE(bar, nullptr);
    }
    // Camera 0 is initialised against the dialog's own draw target and handle, and must report 1.
    void Start() { ASSERT_EQ(VlxCameraInit(0, live->GetDrawTarget(), live->GetHandle(), 1), 1); }
    // Press and release at the button's centre, then pump events so the click's handlers run
    // before the test checks anything.
    void ClickExit()
    {
        CSkinButton& exit = bar->ExitButton();
        Press(&exit, exit.rect().center());
        Release(&exit, exit.rect().center());
        Pump();
    }

    CImageManager engine;
    Services services;
    // Members are built in declaration order, so engine and services exist before the fakes are
    // built on them.
    PanelFakes fakes {services, engine};
    QWidget host;
    std::unique_ptr<CLiveVideoDlg> live;
    CExitBarDlg* bar = nullptr;
};

TEST_F(ExitBarTest, ShowsAtTheLiveWindowsCornerOnlyInFullScreen)
{
    Make();
    EXPECT_FALSE(bar->isVisible());
    // The bar has its fixed 79x42 size even before it is ever shown.
    EXPECT_EQ(bar->size(), QSize(79, 42));
    Start();
    live->ToggleFullScreen();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->geometry().bottomRight(), live->geometry().bottomRight());
    Screenshot(&host, "camera", "live_full_screen_exit_bar");

    // Dragged away by its background, it still works; the next full screen puts it back.
    Press(bar, {2, 2});
    // The drag runs from 2,2 to -300,-200, an offset of -302,-202. A 79x42 rectangle's bottomRight
    // lies 78,41 past its top-left, which gives the expected position.
    Move(bar, {-300, -200});
    Release(bar, {-300, -200});
    const QPoint moved = bar->pos();
    EXPECT_EQ(moved, live->geometry().bottomRight() - QPoint(78, 41) - QPoint(302, 202));
    // The bar stays visible after Esc and Return. Only the Exit button hides it.
    SendKey(bar, Qt::Key_Escape);
    SendKey(bar, Qt::Key_Return);
    EXPECT_TRUE(bar->isVisible()) << "Enter and Esc do nothing on the bar";
    ClickExit();
    EXPECT_FALSE(bar->isVisible());
    // Entering full screen again moves the bar back to the live window's corner, undoing the drag.
    live->ToggleFullScreen();
    EXPECT_EQ(bar->geometry().bottomRight(), live->geometry().bottomRight());
}

TEST_F(ExitBarTest, ExitLeavesFullScreenThenGivesTheViewTheLiveZoom)
{
    // An image is loaded into the engine first, so Exit has a picture to zoom and the log includes
    // the zoom steps.
    QTemporaryDir folder;
    QImage canvas(640, 480, QImage::Format_RGB888);
    canvas.fill(Qt::black);
    ASSERT_TRUE(canvas.save(folder.filePath("canvas.png")));
    ASSERT_NE(engine.LoadImage(folder.filePath("canvas.png").toStdString().c_str(), 0), 0);
    Make();
    Start();
    live->ToggleFullScreen();
    fakes.log.clear();
    ClickExit();
    // The order is checked exactly: full screen is left first, then the fit, the zoom percentage,
    // the scroll sizes and finally the repaint.
    EXPECT_EQ(fakes.log,
        (CallLog {"frame.SetFullScreen 0", "overlay.ZoomFit", "toolbar.ShowZoomPercent",
            "view.UpdateScrollSizes", "view.Repaint"}));
    EXPECT_FLOAT_EQ(engine.GetZoom(), live->GetZoom());
}

TEST_F(ExitBarTest, ExitWorksWithTheCameraStoppedOrUnplugged)
{
    struct Case
    {
        const char* name;
        bool unplug;
    };
    for (const Case& c : {Case {"stopped", false}, Case {"unplugged", true}}) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh colour camera and a new dialog. The dialog is destroyed
        // again at the end of the case.
        VlxSimReset({"colour", false, true, {}});
        Make();
        Start();
        live->ToggleFullScreen();
        ASSERT_EQ(fakes.frame.fullScreen, 1);
        if (c.unplug) {
            // Unplugging must succeed. After UnInit and removal, a model code of -1 shows the
            // manager has no current camera left.
            ASSERT_EQ(VlxSimUnplugCamera("USB#VID_F0E2&PID_0001#SIM-COLOUR-1"), 1);
            VlxCameraUnInit();
            VlxRemoveCurrentCamera();
            ASSERT_EQ(ManagerRecord().modelCode, -1);
        } else {
            VlxCameraUnInit();
        }
        fakes.log.clear();
        ClickExit();
        EXPECT_EQ(fakes.frame.fullScreen, 0);
        EXPECT_FALSE(bar->isVisible());
        // In both cases Exit still leaves full screen and hides the bar. The log has no zoom
        // steps, only the full-screen call, the scroll sizes and the repaint.
        EXPECT_EQ(fakes.log,
            (CallLog {"frame.SetFullScreen 0", "view.UpdateScrollSizes", "view.Repaint"}));
        live.reset();
    }
}

} // namespace
