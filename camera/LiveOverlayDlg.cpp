// The live overlay window.
#include "camera/LiveOverlayDlg.h"

#include "camera/LiveLayout.h"
#include "camera/LiveVideoDlg.h"
#include "camera/LiveZoom.h"
#include "picture/ImageManager.h"
#include "platform/cameramgr/VlxCamera.h"
#include "resources/MessageIds.h"
#include "services/Services.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstdint>

namespace {

// The part of the overlay measurements live on. It only paints the overlay's cache and
// hands the mouse to the overlay's handlers, in its own (client) coordinates.
class OverlayCanvas final : public QWidget
{
public:
    explicit OverlayCanvas(CLiveOverlayDlg& overlay)
        : QWidget(&overlay)
        , overlay_(overlay)
    {
        // Rubber bands of a shape being drawn follow the mouse with no button held.
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        overlay_.PaintCanvas(painter);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            overlay_.OnLButtonDown(event->buttons(), event->position().toPoint());
        event->accept();
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        // Qt's default would run the press handler a second time.
        if (event->button() == Qt::LeftButton)
            overlay_.OnLButtonDblClk(event->buttons(), event->position().toPoint());
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            overlay_.OnLButtonUp(event->buttons(), event->position().toPoint());
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        overlay_.OnMouseMove(event->buttons(), event->position().toPoint());
        event->accept();
    }

private:
    CLiveOverlayDlg& overlay_;
};

// The band of rows (in the picture's own pixels) holding anything not fully transparent;
// empty when nothing is drawn.
QRect DrawnRows(const QImage& drawing)
{
    const auto clear = [&](int y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(drawing.constScanLine(y));
        return std::all_of(row, row + drawing.width(), [](std::uint32_t p) { return p == 0; });
    };
    int top = 0, bottom = drawing.height();
    while (top < bottom && clear(top))
        ++top;
    while (bottom > top && clear(bottom - 1))
        --bottom;
    return top < bottom ? QRect(0, top, drawing.width(), bottom - top) : QRect();
}

} // namespace

CLiveOverlayDlg::CLiveOverlayDlg(
    CImageManager& engine, Services& services, CLiveVideoDlg& live, QWidget* parent)
    : QWidget(parent)
    , engine_(engine)
    , services_(services)
    , live_(live)
{
    setObjectName(QString::number(IDD));
    setFocusPolicy(Qt::ClickFocus);
    // Nothing of its own is painted: whatever the canvas leaves clear shows the live
    // picture beneath.
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);

    canvas_ = new OverlayCanvas(*this);
    canvas_->setAttribute(Qt::WA_NoSystemBackground);

    scroll_ = std::make_unique<camera::LiveScrollBars>(
        *this, [this](Qt::Orientation axis, camera::ScrollAction action, int track) {
            OnScroll(axis, action, track);
        });
    PlaceChildren();

    OnMessage(WM_OVERLAY_REDRAW, [this](WPARAM w, LPARAM l) { return OnOverlayRedraw(w, l); });
    services_.BindLiveOverlay(this);
    engine_.SetOverlayWnd(canvas_);
}

CLiveOverlayDlg::~CLiveOverlayDlg()
{
    if (&services_.LiveOverlay() == static_cast<ILiveOverlayDlg*>(this))
        services_.BindLiveOverlay(nullptr);
}

bool CLiveOverlayDlg::CameraRunning()
{
    CameraMgrParameter record;
    VlxCameraGetMgrParameter(&record);
    return record.stopped == 0;
}

// ---------------------------------------------------------------- zoom and layout

void CLiveOverlayDlg::ZoomIn()
{
    if (CameraRunning()) {
        zoom_ = camera::ZoomInStep(zoom_);
        LayoutFromShowRect();
    }
    Redraw();
}

void CLiveOverlayDlg::ZoomOut()
{
    if (CameraRunning()) {
        zoom_ = camera::ZoomOutStep(zoom_);
        LayoutFromShowRect();
    }
    Redraw();
}

void CLiveOverlayDlg::ZoomActual()
{
    if (CameraRunning()) {
        zoom_ = 1.0f;
        LayoutFromShowRect();
    }
    Redraw();
}

void CLiveOverlayDlg::ZoomFit()
{
    if (CameraRunning()) {
        const QRect client = ClientRect();
        if (camera::CanLayOut(client.width(), client.height())) {
            int width = 0, height = 0;
            if (VlxCameraGetImageSize(&width, &height) != 1 || width <= 0 || height <= 0) {
                width = camera::kFallbackImageWidth;
                height = camera::kFallbackImageHeight;
            }
            zoom_ = camera::FitZoom(width, height, client.width(), client.height());
        }
        LayoutFromShowRect();
        LayoutFromImageSize();
    }
    Redraw();
}

void CLiveOverlayDlg::LayoutFromImageSize()
{
    int width = 0, height = 0;
    if (VlxCameraGetImageSize(&width, &height) != 1 || width <= 0 || height <= 0) {
        width = camera::kFallbackImageWidth;
        height = camera::kFallbackImageHeight;
    }
    // The same extent as the live picture's, so both scroll over the same range.
    LayOut(
        camera::ZoomedExtent(width, zoom_), camera::ZoomedExtent(height, zoom_), Layout::ImageSize);
}

void CLiveOverlayDlg::LayoutFromShowRect()
{
    RECT shown {};
    VlxCameraGetShowRect(&shown);
    LayOut(camera::OverlayExtent(shown.right - shown.left, zoom_),
        camera::OverlayExtent(shown.bottom - shown.top, zoom_), Layout::ShowRect);
    // The measuring canvas is drawn at the live picture's zoom.
    engine_.SetZoom(live_.GetZoom());
    services_.PictureView().UpdateScrollSizes();
}

void CLiveOverlayDlg::LayOut(int width, int height, Layout layout)
{
    lastLayout_ = layout;
    if (layingOut_)
        return;
    layingOut_ = true;
    SetScrollSizes(width, height);
    layingOut_ = false;
}

// ---------------------------------------------------------------- scrolling

QRect CLiveOverlayDlg::ClientRect() const
{
    return scroll_->ClientRect();
}

void CLiveOverlayDlg::SetScrollSizes(int width, int height)
{
    content_ = QSize(width, height);
    scroll_->SetContent(width, height);
    offset_ = QPoint(0, 0);
    Redraw();
}

void CLiveOverlayDlg::GetScrollFlags(int* horizontal, int* vertical) const
{
    scroll_->GetFlags(horizontal, vertical);
}

const camera::ScrollAxis& CLiveOverlayDlg::Axis(Qt::Orientation axis) const
{
    return scroll_->Axis(axis);
}

QScrollBar* CLiveOverlayDlg::ScrollBar(Qt::Orientation axis) const
{
    return scroll_->Bar(axis);
}

void CLiveOverlayDlg::OnScroll(Qt::Orientation axis, camera::ScrollAction action, int trackPosition)
{
    if (scroll_->Apply(axis, action, trackPosition) == 0)
        return;
    const camera::ScrollAxis& model = Axis(axis);
    // The live picture goes to the same position rather than taking the same step: its
    // range, rounded to 4 pixels, may end a unit earlier.
    live_.OnScroll(axis, camera::ScrollAction::Track, model.Position());
    const int pixels = model.Position() * camera::ScrollAxis::kUnitPixels;
    (axis == Qt::Horizontal ? offset_.rx() : offset_.ry()) = pixels;
    Redraw();
    services_.PictureView().SetScrollOffset(axis, pixels);
}

void CLiveOverlayDlg::PlaceChildren()
{
    canvas_->setGeometry(ClientRect());
    scroll_->Place();
}

void CLiveOverlayDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlaceChildren();
    // The frame resizes both live windows together (full screen in and out, comparison):
    // the overlay takes the live picture's zoom again and its ranges for the new size.
    if (CameraRunning()) {
        zoom_ = live_.GetZoom();
        if (lastLayout_ == Layout::ImageSize)
            LayoutFromImageSize();
        else if (lastLayout_ == Layout::ShowRect)
            LayoutFromShowRect();
    }
    Redraw();
}

// ---------------------------------------------------------------- drawing

CLiveOverlayDlg::DrawnState CLiveOverlayDlg::CurrentState() const
{
    DrawnState state;
    state.revision = engine_.OverlayRevision();
    state.zoom = engine_.GetZoom();
    state.offset = offset_;
    state.size = canvas_->size();
    engine_.GetImageSize(&state.pictureWidth, &state.pictureHeight);
    return state;
}

void CLiveOverlayDlg::Redraw()
{
    stale_ = true;
    canvas_->update();
}

void CLiveOverlayDlg::PaintCanvas(QPainter& painter)
{
    const DrawnState now = CurrentState();
    if (stale_ || !(now == drawn_)) {
        const qreal ratio = canvas_->devicePixelRatioF();
        QImage fresh(canvas_->size() * ratio, QImage::Format_ARGB32_Premultiplied);
        fresh.setDevicePixelRatio(ratio);
        if (fresh.isNull() && !canvas_->size().isEmpty())
            return; // no memory for the drawing: nothing is painted
        fresh.fill(Qt::transparent);
        if (!fresh.isNull()) {
            QPainter drawing(&fresh);
            drawing.setRenderHint(QPainter::Antialiasing);
            engine_.DrawOverlay(canvas_, &drawing, offset_.x(), offset_.y());
        }
        cache_ = std::move(fresh);
        drawnRows_ = DrawnRows(cache_);
        drawn_ = now;
        stale_ = false;
        ++renders_;
    }
    // The canvas is repainted with every live frame beneath it, and mostly nothing is drawn
    // on it: blending a whole transparent picture over each frame cost the live view more
    // than a tenth of its time.
    if (!drawnRows_.isEmpty()) {
        const qreal ratio = cache_.devicePixelRatio();
        painter.drawImage(QRectF(drawnRows_.x() / ratio, drawnRows_.y() / ratio,
                              drawnRows_.width() / ratio, drawnRows_.height() / ratio),
            cache_, QRectF(drawnRows_));
    }
}

LRESULT CLiveOverlayDlg::OnOverlayRedraw(WPARAM, LPARAM)
{
    Redraw();
    return 0;
}

// ---------------------------------------------------------------- mouse and keys

void CLiveOverlayDlg::AfterMouse(camera::OverlayMouse event)
{
    if (camera::OverlayRedrawsAfter(event, services_.Document().GetToolMode()))
        Redraw();
}

void CLiveOverlayDlg::OnLButtonDown(Qt::MouseButtons buttons, QPoint point)
{
    services_.PictureView().OnLButtonDown(buttons, point);
    AfterMouse(camera::OverlayMouse::ButtonDown);
}

void CLiveOverlayDlg::OnLButtonDblClk(Qt::MouseButtons buttons, QPoint point)
{
    services_.PictureView().OnLButtonDblClk(buttons, point);
    AfterMouse(camera::OverlayMouse::DoubleClick);
}

void CLiveOverlayDlg::OnLButtonUp(Qt::MouseButtons buttons, QPoint point)
{
    services_.PictureView().OnLButtonUp(buttons, point);
    AfterMouse(camera::OverlayMouse::ButtonUp);
}

void CLiveOverlayDlg::OnMouseMove(Qt::MouseButtons buttons, QPoint point)
{
    services_.PictureView().OnMouseMove(buttons, point);
    services_.PictureView().UpdateScrollSizes();
    AfterMouse(camera::OverlayMouse::Move);
}

void CLiveOverlayDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter and Esc never act here, not even on the frame's full-screen mode.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}
