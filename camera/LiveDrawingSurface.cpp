// The live picture's drawing target.
#include "camera/LiveDrawingSurface.h"

#include "platform/cameramgr/VlxCamera.h"

#include <QPaintEvent>
#include <QPainter>

CLiveDrawingSurface::CLiveDrawingSurface(QWidget* parent)
    : QWidget(parent)
    , handle_(GetSafeHwnd())
    , back_(189, 189, 189)
{
    OnMessage(kFrameWaiting, [this](WPARAM, LPARAM) -> LRESULT {
        repaintPending_ = false;
        update();
        return 0;
    });
    // The manager paints every pixel of the exposed part; nothing needs erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

CLiveDrawingSurface::~CLiveDrawingSurface()
{
    // The manager holds its sink lock while it calls FrameArrived, so once the target is
    // replaced no call is under way or to come; a repaint already posted is dropped.
    CameraFrameSink* target = nullptr;
    VlxCameraGetDrawHDC(&target);
    if (target == this)
        VlxCameraSetDrawHWnd(nullptr);
}

void CLiveDrawingSurface::FrameArrived()
{
    // Frames come faster than a slow paint may take; one queued repaint covers them all.
    // The frame thread only posts; a post that arrives after the surface died is dropped
    // with its dead handle.
    if (!repaintPending_.exchange(true))
        PostMessage(handle_, kFrameWaiting);
}

void CLiveDrawingSurface::paintEvent(QPaintEvent* event)
{
    ++paints_;
    QPainter painter(this);
    if (!VlxCameraDrawFrame(this, &painter, event->rect()))
        painter.fillRect(event->rect(), back_);
}
