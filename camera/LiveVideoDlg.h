// The window the camera manager paints the live picture into: a drawing child sized and
// centred for the live zoom, scroll bars over a zoomed picture, the frame notices turned
// into once-a-second statistics and capture requests, mouse input handed to the overlay,
// and the switch into and out of full-screen mode.
//
// Made by the main frame, as a child widget over the picture area that the frame places
// (normal, comparison and full-screen layouts):
//     auto* live = new CLiveVideoDlg(engine, services, frame);
// It binds itself as the services' live-video window at once and unbinds when it dies
// (unless something else was bound meanwhile). The main camera panel hands its drawing
// target (GetDrawTarget) and its handle (GetHandle, the receiver of WM_CAMERA_FRAME) to
// VlxCameraInit. The window makes its exit bar of full-screen mode itself (SetExitBar
// replaces it).
//
// UI thread only; the manager's frame thread reaches it only through the drawing child's
// FrameArrived and posted WM_CAMERA_FRAME notices.
#pragma once

#include "camera/FrameNotice.h"
#include "camera/LiveLayout.h"
#include "camera/LiveScrollBars.h"
#include "camera/ScrollAxis.h"
#include "platform/ui/MessageWindow.h"
#include "services/CameraServices.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <memory>

class CImageManager;
class CLiveDrawingSurface;
class QScrollBar;
class Services;

class CLiveVideoDlg : public QWidget, public MessageWindow, public ILiveVideoDlg
{
public:
    static constexpr int IDD = 130;
    static constexpr int IDC_DRAWING = 146;
    static constexpr int IDC_NOTIFY = 1213;
    static constexpr QColor kDefaultBackColor {189, 189, 189};

    CLiveVideoDlg(CImageManager& engine, Services& services, QWidget* parent = nullptr);
    ~CLiveVideoDlg() override;

    // ---- the live window's operations ----
    QWidget* GetWidget() override { return this; }
    HWND GetHandle() const override { return GetSafeHwnd(); }
    CameraFrameSink* GetDrawTarget() override;
    QWidget* GetDrawingChild() override;

    float GetZoom() const override { return zoom_; }
    // The zoom operations, ZoomFit and ToggleFullScreen's entry act only while the camera
    // runs; otherwise they only repaint.
    void ZoomIn() override;
    void ZoomOut() override;
    void ZoomActual() override;
    void ZoomFit() override;
    void LayoutFromImageSize() override;
    void LayoutFromShowRect() override;
    void FitToWindow() override;
    void FitShowRect() override;
    // Entering needs a running camera; leaving never does, so a camera that stopped or
    // went away in full screen cannot keep the user there.
    void ToggleFullScreen() override;
    void SetBackColor(int red, int green, int blue) override;
    void GetScrollFlags(int* horizontal, int* vertical) const override;
    // Scroll bars for content of this size (the drawing child's size); position 0.
    void SetScrollSizes(int width, int height);

    // The one-button bar shown at this window's bottom-right corner in full screen; it
    // becomes a sibling of this window (a child of the frame), so it stands above the
    // overlay stacked over this window; hidden until full screen.
    void SetExitBar(QWidget* bar);
    QWidget* GetExitBar() const { return exitBar_; }

    // ---- message handlers ----
    LRESULT OnCameraFrame(WPARAM wParam, LPARAM lParam);
    // A scroll of one axis, as its scroll bar reports it.
    void OnScroll(Qt::Orientation axis, camera::ScrollAction action, int trackPosition = 0);

    // The client area the picture is laid out in: the window less its scroll bars.
    QRect ClientRect() const;
    const camera::ScrollAxis& Axis(Qt::Orientation axis) const;
    QScrollBar* ScrollBar(Qt::Orientation axis) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Which layout placed the drawing child last: a resize of the window repeats it.
    enum class Layout
    {
        None,
        ImageSize,
        ShowRect,
        FitWindow,
        FitShowRect,
    };
    static bool CameraRunning();
    static void ImageSizeOrFallback(int& width, int& height);
    // While automatic exposure (or its lock) rules the exposure, Main Control's and
    // Exposure Control's exposure readouts show the camera's exposure afresh.
    void FollowAutomaticExposure();
    void LayOutZoomed(int baseWidth, int baseHeight, Layout layout);
    void PlaceChild(const camera::LivePlacement& placement);
    void PlaceFitted(const camera::LivePlacement& placement);
    void ReplayLayout();
    void PlaceExitBar();

    CImageManager& engine_;
    Services& services_;
    CLiveDrawingSurface* surface_ = nullptr;
    QWidget* notify_ = nullptr;
    std::unique_ptr<camera::LiveScrollBars> scroll_;
    QPointer<QWidget> exitBar_;
    QColor backColor_ = kDefaultBackColor;

    float zoom_ = 1.0f;
    camera::LivePlacement placement_; // the child's place at scroll position 0
    camera::FrameStatsThrottle throttle_;

    // The layout lock of the two zoomed layouts. Everything runs on the UI thread, so it
    // only keeps a layout from starting inside another (a scroll bar's signal, say).
    bool layingOut_ = false;
    Layout lastLayout_ = Layout::None;
    bool fitPending_ = false; // a fit asked for before the window had room for one
};
