// The transparent window over the live picture that measurements are drawn on and taken
// from: the ruler, the measurements and the crop tracker of the measuring canvas, drawn
// over the live picture without hiding it, with the mouse handed to the picture view's
// measuring, cropping and panning, and scroll bars that move the live picture with it.
//
// Made by the main frame right after the live-video window, as a sibling stacked over it
// and placed on the same rectangle:
//     auto* overlay = new CLiveOverlayDlg(engine, services, *live, frame);
// It binds itself as the services' live overlay and as the picture engine's overlay
// window, and unbinds when it dies (unless something else was bound meanwhile).
//
// No colour key: the window is a plain transparent child, so white graphics show and take
// clicks like any other colour. Its drawing is cached in an ARGB pixmap and made again
// only when the measurements, the zoom, the scroll position or the size change; the live
// picture beneath repaints every frame and each such repaint only copies the cache.
//
// UI thread only.
#pragma once

#include "camera/LiveOverlayRules.h"
#include "camera/LiveScrollBars.h"
#include "camera/ScrollAxis.h"
#include "platform/ui/MessageWindow.h"
#include "services/CameraServices.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <memory>

class CImageManager;
class CLiveVideoDlg;
class QScrollBar;
class Services;

class CLiveOverlayDlg : public QWidget, public MessageWindow, public ILiveOverlayDlg
{
public:
    static constexpr int IDD = 658;

    CLiveOverlayDlg(
        CImageManager& engine, Services& services, CLiveVideoDlg& live, QWidget* parent = nullptr);
    ~CLiveOverlayDlg() override;

    // ---- ILiveOverlayDlg ----
    QWidget* GetWidget() override { return this; }
    HWND GetHandle() const override { return GetSafeHwnd(); }
    // The zoom operations act only while the camera runs; otherwise they only repaint.
    void ZoomIn() override;
    void ZoomOut() override;
    void ZoomActual() override;
    void ZoomFit() override;
    void LayoutFromImageSize() override;
    // Also gives the picture engine and the picture view the live window's zoom.
    void LayoutFromShowRect() override;
    void GetScrollFlags(int* horizontal, int* vertical) const override;
    void OnLButtonDown(Qt::MouseButtons buttons, QPoint point) override;
    void OnLButtonUp(Qt::MouseButtons buttons, QPoint point) override;
    void OnLButtonDblClk(Qt::MouseButtons buttons, QPoint point) override;
    void OnMouseMove(Qt::MouseButtons buttons, QPoint point) override;

    float GetZoom() const { return zoom_; }
    // Scroll ranges for content of this size; the offsets go back to 0.
    void SetScrollSizes(int width, int height);
    // A scroll of one axis, as its scroll bar reports it: the live picture scrolls with
    // it and the picture view takes the same offset.
    void OnScroll(Qt::Orientation axis, camera::ScrollAction action, int trackPosition = 0);
    // WM_OVERLAY_REDRAW: the ruler's look changed.
    LRESULT OnOverlayRedraw(WPARAM wParam, LPARAM lParam);

    // The area measurements are drawn on and clicked in: the window less its scroll bars.
    QWidget* Canvas() const { return canvas_; }
    QRect ClientRect() const;
    const camera::ScrollAxis& Axis(Qt::Orientation axis) const;
    QScrollBar* ScrollBar(Qt::Orientation axis) const;
    QPoint ScrollOffset() const { return offset_; }
    // The content size of the last SetScrollSizes.
    QSize ContentSize() const { return content_; }
    // How many times the drawing was made (not merely copied to the screen).
    std::uint64_t RenderCount() const { return renders_; }

    // The canvas's painting: the cached drawing, made again first when it is stale.
    void PaintCanvas(QPainter& painter);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // What the cached drawing was made from; any difference makes it stale.
    struct DrawnState
    {
        std::uint64_t revision = 0;
        float zoom = 0.0f;
        QPoint offset;
        QSize size;
        int pictureWidth = 0;
        int pictureHeight = 0;
        friend bool operator==(const DrawnState&, const DrawnState&) = default;
    };
    enum class Layout
    {
        None,
        ImageSize,
        ShowRect,
    };
    static bool CameraRunning();
    DrawnState CurrentState() const;
    void Redraw();
    void AfterMouse(camera::OverlayMouse event);
    void LayOut(int width, int height, Layout layout);
    void PlaceChildren();

    CImageManager& engine_;
    Services& services_;
    CLiveVideoDlg& live_;
    QWidget* canvas_ = nullptr;
    std::unique_ptr<camera::LiveScrollBars> scroll_;

    QPoint offset_; // scroll position x 10 per axis
    QSize content_;
    float zoom_ = 1.0f;
    // Everything runs on the UI thread; this only keeps a layout from starting inside
    // another (a scroll bar's signal, say).
    bool layingOut_ = false;
    Layout lastLayout_ = Layout::None;

    QImage cache_; // premultiplied: a transparent pixel is all zero
    QRect drawnRows_; // of `cache_`, in its own pixels
    DrawnState drawn_;
    bool stale_ = true;
    std::uint64_t renders_ = 0;
};
