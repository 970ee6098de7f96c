// The live-video window.
#include "camera/LiveVideoDlg.h"

#include "camera/ExitBarDlg.h"
#include "camera/LiveDrawingSurface.h"
#include "camera/LiveZoom.h"
#include "picture/ImageManager.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/ui/TickClock.h"
#include "resources/MessageIds.h"
#include "services/Services.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

CLiveVideoDlg::CLiveVideoDlg(CImageManager& engine, Services& services, QWidget* parent)
    : QWidget(parent)
    , engine_(engine)
    , services_(services)
    , throttle_(GetTickCount())
{
    setObjectName(QString::number(IDD));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);

    surface_ = new CLiveDrawingSurface(this);
    surface_->setObjectName(QString::number(IDC_DRAWING));
    surface_->SetBackColor(backColor_);
    surface_->setGeometry(0, 0, 0, 0);
    surface_->show();

    // The manager posts its frame notices to this window itself; the hidden notification
    // child only stands where the template has it.
    notify_ = new QWidget(this);
    notify_->setObjectName(QString::number(IDC_NOTIFY));
    notify_->hide();

    scroll_ = std::make_unique<camera::LiveScrollBars>(
        *this, [this](Qt::Orientation axis, camera::ScrollAction action, int track) {
            OnScroll(axis, action, track);
        });
    scroll_->Place();

    OnMessage(WM_CAMERA_FRAME, [this](WPARAM w, LPARAM l) { return OnCameraFrame(w, l); });
    services_.BindLiveVideo(this);
    SetExitBar(new CExitBarDlg(*this, engine_, services_, this));
}

CLiveVideoDlg::~CLiveVideoDlg()
{
    delete exitBar_.data();
    if (&services_.LiveVideo() == static_cast<ILiveVideoDlg*>(this))
        services_.BindLiveVideo(nullptr);
}

CameraFrameSink* CLiveVideoDlg::GetDrawTarget()
{
    return surface_;
}

QWidget* CLiveVideoDlg::GetDrawingChild()
{
    return surface_;
}

// ---------------------------------------------------------------- camera state

bool CLiveVideoDlg::CameraRunning()
{
    CameraMgrParameter record;
    VlxCameraGetMgrParameter(&record);
    return record.stopped == 0;
}

void CLiveVideoDlg::ImageSizeOrFallback(int& width, int& height)
{
    if (VlxCameraGetImageSize(&width, &height) != 1 || width <= 0 || height <= 0) {
        width = camera::kFallbackImageWidth;
        height = camera::kFallbackImageHeight;
    }
}

// ---------------------------------------------------------------- zoom

void CLiveVideoDlg::ZoomIn()
{
    if (CameraRunning()) {
        zoom_ = camera::ZoomInStep(zoom_);
        LayoutFromShowRect();
    }
    update();
}

void CLiveVideoDlg::ZoomOut()
{
    if (CameraRunning()) {
        zoom_ = camera::ZoomOutStep(zoom_);
        LayoutFromShowRect();
    }
    update();
}

void CLiveVideoDlg::ZoomActual()
{
    if (CameraRunning()) {
        zoom_ = 1.0f;
        LayoutFromShowRect();
    }
    update();
}

void CLiveVideoDlg::ZoomFit()
{
    if (CameraRunning()) {
        const QRect client = ClientRect();
        if (camera::CanLayOut(client.width(), client.height())) {
            int width = 0, height = 0;
            ImageSizeOrFallback(width, height);
            zoom_ = camera::FitZoom(width, height, client.width(), client.height());
            fitPending_ = false;
        } else {
            // Fitted once the frame has given the window its size.
            fitPending_ = true;
        }
        LayoutFromShowRect();
        LayoutFromImageSize();
    }
    update();
}

// ---------------------------------------------------------------- layouts

QRect CLiveVideoDlg::ClientRect() const
{
    return scroll_->ClientRect();
}

void CLiveVideoDlg::LayoutFromImageSize()
{
    int width = 0, height = 0;
    ImageSizeOrFallback(width, height);
    LayOutZoomed(width, height, Layout::ImageSize);
}

void CLiveVideoDlg::LayoutFromShowRect()
{
    RECT shown {};
    VlxCameraGetShowRect(&shown);
    LayOutZoomed(shown.right - shown.left, shown.bottom - shown.top, Layout::ShowRect);
}

void CLiveVideoDlg::LayOutZoomed(int baseWidth, int baseHeight, Layout layout)
{
    lastLayout_ = layout;
    if (layingOut_)
        return;
    const QRect client = ClientRect();
    if (!camera::CanLayOut(client.width(), client.height()))
        return;
    layingOut_ = true;
    camera::LivePlacement placement
        = camera::PlaceZoomed(baseWidth, baseHeight, zoom_, client.width(), client.height());
    SetScrollSizes(placement.width, placement.height);
    // The scroll bars keep their place whether needed or not, so the client area is the
    // one measured above and the placement stands.
    PlaceChild(placement);
    layingOut_ = false;
}

void CLiveVideoDlg::FitToWindow()
{
    lastLayout_ = Layout::FitWindow;
    const QRect client = ClientRect();
    if (!camera::CanLayOut(client.width(), client.height()))
        return;
    int width = 0, height = 0;
    ImageSizeOrFallback(width, height);
    PlaceFitted(camera::PlaceFitToWindow(width, height, client.width(), client.height()));
}

void CLiveVideoDlg::FitShowRect()
{
    lastLayout_ = Layout::FitShowRect;
    const QRect client = ClientRect();
    if (!camera::CanLayOut(client.width(), client.height()))
        return;
    RECT shown {};
    VlxCameraGetShowRect(&shown);
    PlaceFitted(camera::PlaceFitShowRect(
        shown.right - shown.left, shown.bottom - shown.top, client.width(), client.height()));
}

void CLiveVideoDlg::PlaceFitted(const camera::LivePlacement& placement)
{
    // A fitted picture needs no scrolling; the bars follow, so nothing scrolls it away.
    SetScrollSizes(placement.width, placement.height);
    PlaceChild(placement);
}

void CLiveVideoDlg::PlaceChild(const camera::LivePlacement& placement)
{
    placement_ = placement;
    surface_->setGeometry(
        placement.x - Axis(Qt::Horizontal).Position() * camera::ScrollAxis::kUnitPixels,
        placement.y - Axis(Qt::Vertical).Position() * camera::ScrollAxis::kUnitPixels,
        placement.width, placement.height);
    surface_->show();
    // The manager paints into the child's own client rectangle.
    RECT drawing {0, 0, placement.width, placement.height};
    VlxCameraSetShowRect(&drawing);
}

void CLiveVideoDlg::ReplayLayout()
{
    if (fitPending_) {
        ZoomFit();
        return;
    }
    switch (lastLayout_) {
    case Layout::None:
        break;
    case Layout::ImageSize:
        LayoutFromImageSize();
        break;
    case Layout::ShowRect:
        LayoutFromShowRect();
        break;
    case Layout::FitWindow:
        FitToWindow();
        break;
    case Layout::FitShowRect:
        FitShowRect();
        break;
    }
}

// ---------------------------------------------------------------- scrolling

void CLiveVideoDlg::SetScrollSizes(int width, int height)
{
    scroll_->SetContent(width, height);
}

void CLiveVideoDlg::GetScrollFlags(int* horizontal, int* vertical) const
{
    scroll_->GetFlags(horizontal, vertical);
}

const camera::ScrollAxis& CLiveVideoDlg::Axis(Qt::Orientation axis) const
{
    return scroll_->Axis(axis);
}

QScrollBar* CLiveVideoDlg::ScrollBar(Qt::Orientation axis) const
{
    return scroll_->Bar(axis);
}

void CLiveVideoDlg::OnScroll(Qt::Orientation axis, camera::ScrollAction action, int trackPosition)
{
    const int change = scroll_->Apply(axis, action, trackPosition);
    if (change == 0)
        return;
    // The content moves against the position, 10 pixels a unit.
    const int pixels = -change * camera::ScrollAxis::kUnitPixels;
    surface_->move(
        surface_->pos() + (axis == Qt::Horizontal ? QPoint(pixels, 0) : QPoint(0, pixels)));
}

// ---------------------------------------------------------------- frame notices

LRESULT CLiveVideoDlg::OnCameraFrame(WPARAM wParam, LPARAM lParam)
{
    const camera::FrameNoticeActions actions
        = camera::RouteFrameNotice(throttle_, wParam, GetTickCount());
    if (actions.forwardStats) {
        PostMessage(services_.FrameRateBar().GetHandle(), WM_FRAME_STATS, 1, lParam);
        PostMessage(services_.HistogramPanel().GetHandle(), WM_HISTOGRAM_REFRESH, 0, 0);
        FollowAutomaticExposure();
    }
    if (actions.requestCapture)
        PostMessage(services_.CaptureSave().GetHandle(), WM_CAPTURE_REQUEST, 0, 0);
    return 0;
}

void CLiveVideoDlg::FollowAutomaticExposure()
{
    // The camera changes its exposure itself and tells no panel; the panels' own
    // refreshes come only with the operator's changes. The controls are disabled while
    // automatic exposure or its lock is on, so no typing is overwritten.
    CameraMgrParameter record;
    VlxCameraGetMgrParameter(&record);
    CameraCurParameter current;
    VlxCameraGetCurParameter(&current);
    if (record.stopped != 0 || (current.autoExposure == 0 && record.aeLock == 0))
        return;
    services_.CameraPanel().ShowExposureTime();
    services_.ExposurePanel().UpdateLabels();
}

// ---------------------------------------------------------------- full screen

void CLiveVideoDlg::ToggleFullScreen()
{
    IMainFrame& frame = services_.MainFrame();
    const bool leaving = frame.IsFullScreen() != 0;
    const bool running = CameraRunning();
    if (!leaving && !running) {
        update();
        return;
    }
    if (!leaving && !services_.TitleBar().IsMaximized())
        services_.TitleBar().ToggleMaximized();
    frame.SetFullScreen(leaving ? 0 : 1);
    raise();
    // The overlay, a sibling here, stays over the picture it measures.
    if (QWidget* overlay = services_.LiveOverlay().GetWidget())
        overlay->raise();
    if (running) {
        ZoomFit();
        FitShowRect();
        FitToWindow();
        // The overlay's zoom and scroll ranges follow, or measurements would be drawn and
        // taken at the zoom the window had before.
        services_.LiveOverlay().ZoomFit();
        // Whichever way full screen was entered or left (the tool bar, the exit bar, Esc),
        // the tool bar's label shows the zoom the picture now has, not the one before.
        services_.LiveToolBar().ShowZoomPercent(zoom_);
    }
    if (exitBar_) {
        if (frame.IsFullScreen()) {
            PlaceExitBar();
            exitBar_->show();
            exitBar_->raise();
        } else {
            exitBar_->hide();
        }
    }
    // Esc reaches this window in full screen even when nothing was clicked in it yet.
    if (frame.IsFullScreen())
        setFocus(Qt::OtherFocusReason);
    update();
}

void CLiveVideoDlg::SetExitBar(QWidget* bar)
{
    // The bar lives beside this window, not in it, so it goes with it by hand; the bar it
    // replaces too.
    if (exitBar_ && exitBar_ != bar)
        delete exitBar_.data();
    exitBar_ = bar;
    if (!bar)
        return;
    // A sibling, so it stands above the overlay that covers this window.
    bar->setParent(parentWidget() ? parentWidget() : this);
    bar->hide();
}

void CLiveVideoDlg::PlaceExitBar()
{
    if (!exitBar_)
        return;
    // From this window's rectangle, which fills the screen in full screen. The bar is this
    // window's sibling, so the corner is moved into the parent's coordinates.
    const QSize size = exitBar_->size();
    const camera::LivePlacement place
        = camera::PlaceExitBar(width(), height(), size.width(), size.height());
    const QPoint origin = exitBar_->parentWidget() == this ? QPoint(0, 0) : pos();
    exitBar_->move(origin + QPoint(place.x, place.y));
}

// ---------------------------------------------------------------- painting and input

void CLiveVideoDlg::SetBackColor(int red, int green, int blue)
{
    backColor_ = QColor(red & 0xFF, green & 0xFF, blue & 0xFF);
    surface_->SetBackColor(backColor_);
}

void CLiveVideoDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), backColor_);
}

void CLiveVideoDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    scroll_->Place();
    ReplayLayout();
    if (exitBar_ && exitBar_->isVisible())
        PlaceExitBar();
}

void CLiveVideoDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        services_.LiveOverlay().OnLButtonDown(event->buttons(), event->position().toPoint());
    QWidget::mousePressEvent(event);
}

void CLiveVideoDlg::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt's default would run the press handler a second time.
    if (event->button() == Qt::LeftButton)
        services_.LiveOverlay().OnLButtonDblClk(event->buttons(), event->position().toPoint());
    event->accept();
}

void CLiveVideoDlg::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        services_.LiveOverlay().OnLButtonUp(event->buttons(), event->position().toPoint());
    QWidget::mouseReleaseEvent(event);
}

void CLiveVideoDlg::mouseMoveEvent(QMouseEvent* event)
{
    if (services_.Document().GetToolMode() == IHarrowbyDoc::kToolMeasure)
        services_.LiveOverlay().OnMouseMove(event->buttons(), event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void CLiveVideoDlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    case Qt::Key_Escape:
        event->accept();
        if (services_.MainFrame().IsFullScreen()) {
            ToggleFullScreen();
            engine_.SetZoom(zoom_);
            services_.PictureView().UpdateScrollSizes();
            services_.PictureView().Repaint();
        }
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}
