// The live picture's drawing target.
#include "camera/LiveDrawingSurface.h"

#include "platform/cameramgr/VlxCamera.h"

#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>

CLiveDrawingSurface::CLiveDrawingSurface(QWidget* parent)
    : QWidget(parent)
    , back_(189, 189, 189)
{
    // The manager paints every pixel of the exposed part; nothing needs erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

CLiveDrawingSurface::~CLiveDrawingSurface()
{
    // The manager holds its sink lock while it calls FrameArrived, so once the target is
    // replaced no call is under way or to come; a repaint already queued dies with us.
    CameraFrameSink* target = nullptr;
    VlxCameraGetDrawHDC(&target);
    if (target == this)
        VlxCameraSetDrawHWnd(nullptr);
}

void CLiveDrawingSurface::FrameArrived()
{
    // Frames come faster than a slow paint may take; one queued repaint covers them all.
    if (repaintPending_.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            repaintPending_ = false;
            update();
        },
        Qt::QueuedConnection);
}

void CLiveDrawingSurface::paintEvent(QPaintEvent* event)
{
    ++paints_;
    QPainter painter(this);
    if (!VlxCameraDrawFrame(this, &painter, event->rect()))
        painter.fillRect(event->rect(), back_);
}
