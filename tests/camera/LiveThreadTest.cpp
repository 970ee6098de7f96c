// The live window with the manager's real frame thread: frames announced on that thread
// become repaints on the UI thread, and the window may die while frames keep coming.
// Bounded by repaints, never by time; the ThreadSanitizer run covers it.
#include "PanelFakes.h"
#include "camera/LiveDrawingSurface.h"
#include "camera/LiveVideoDlg.h"

#include "platform/cameramgr/CameraManager.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/cameramgr/VlxSimulation.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

// Handles events until the surface painted `count` times (frame notices keep the queue
// busy while the camera runs, so a wait never hangs).
bool AwaitPaints(const CLiveDrawingSurface& surface, int count, int rounds = 5000)
{
    for (int i = 0; i < rounds && surface.PaintCount() < count; ++i)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return surface.PaintCount() >= count;
}

TEST(LiveThread, FramesFromTheManagersThreadRepaintTheSurfaceUntilTheWindowDies)
{
    VlxSimReset({"colour", false, false, {}});
    CImageManager engine;
    Services services;
    PanelFakes fakes(services, engine);
    QWidget host;
    auto live = std::make_unique<CLiveVideoDlg>(engine, services, &host);
    live->setGeometry(0, 0, 360, 280);
    host.resize(400, 300);
    // Qt draws the scroll bars' lines on a painting pool of its own, which is not built with
    // the thread sanitizer and would report on itself; this test is about the surface.
    live->ScrollBar(Qt::Horizontal)->hide();
    live->ScrollBar(Qt::Vertical)->hide();
    host.show();
    ASSERT_EQ(VlxCameraInit(2, live->GetDrawTarget(), live->GetHandle(), 1), 1);
    live->ZoomFit();

    const auto* surface = static_cast<const CLiveDrawingSurface*>(live->GetDrawingChild());
    const int before = surface->PaintCount();
    EXPECT_TRUE(AwaitPaints(*surface, before + 3));

    // The window goes while the camera still runs: the next frames must find no target.
    live.reset();
    const std::uint64_t produced = VlxSimManager().FramesProduced();
    for (long i = 0; i < 100000000L && VlxSimManager().FramesProduced() < produced + 3; ++i)
        std::this_thread::yield();
    EXPECT_GE(VlxSimManager().FramesProduced(), produced + 3);
    QCoreApplication::processEvents();
    VlxCameraUnInit();
    VlxSimReset({"none", false, true, {}});
}

} // namespace
