// The drawing target the manager paints the live picture into: the live window's drawing
// child implements it in place of a native window handle.
#pragma once

class CameraFrameSink
{
public:
    virtual ~CameraFrameSink() = default;

    // A new frame waits in the manager's slot. Called on the manager's frame thread: the
    // implementation only schedules a repaint (for instance a queued QWidget::update) and
    // returns; its paint handler then calls VlxCameraDrawFrame. Never called after the
    // sink was replaced with VlxCameraSetDrawHWnd/VlxCameraSetDrawHDC or the camera
    // stopped, so a sink may die once it is no longer the drawing target.
    virtual void FrameArrived() = 0;
};
