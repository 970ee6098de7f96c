// The drawing child of the live-video window: the camera manager's drawing target. The
// manager's frame thread only says a new frame waits; the surface then repaints on the UI
// thread, and its paint has the manager draw the newest frame into the exposed part.
//
// Created by CLiveVideoDlg as its child; it lets mouse input through to the live window,
// which hands it on to the overlay.
#pragma once

#include "platform/cameramgr/CameraFrameSink.h"
#include "platform/ui/MessageWindow.h"
#include "platform/ui/Messages.h"

#include <QColor>
#include <QWidget>

#include <atomic>

class CLiveDrawingSurface : public QWidget, public MessageWindow, public CameraFrameSink
{
public:
    explicit CLiveDrawingSurface(QWidget* parent);
    // Takes itself out of the manager first, so no frame notice reaches a dead surface.
    ~CLiveDrawingSurface() override;

    // Called on the manager's frame thread: schedules one repaint and returns.
    void FrameArrived() override;

    // What shows where the manager has no frame to paint (camera stopped, not started).
    void SetBackColor(const QColor& colour) { back_ = colour; }

    // Repaints taken since construction (tests count them).
    int PaintCount() const { return paints_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Posted by the frame thread to this window alone: a frame waits to be painted.
    static constexpr UINT kFrameWaiting = WM_USER + 1;

    const HWND handle_;
    std::atomic<bool> repaintPending_ {false};
    QColor back_;
    int paints_ = 0;
};
