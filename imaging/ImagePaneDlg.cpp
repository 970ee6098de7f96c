// The picture pane.
#include "imaging/ImagePaneDlg.h"

#include "picture/ImageManager.h"
#include "services/Services.h"

#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace {

// The same grey fills the pane's own window, which shows only in the corner between the two bars,
// and the client area in PaintClient, so the two read as one surface.
const QColor kBackground(189, 189, 189);

} // namespace

void CImagePaneDlg::EngineDeleter::operator()(CImageManager* engine) const
{
    // The engine came from CImageManager::NewInstance, so it is given back through DeleteInstance
    // rather than deleted directly.
    CImageManager::DeleteInstance(engine);
}

// NewInstance may yield no engine; each method below checks engine_ first, and CMultiViewDlg
// reports a pane without one as an incomplete set.
CImagePaneDlg::CImagePaneDlg(Services& services, QWidget* parent)
    : QWidget(parent)
    , services_(services)
    , engine_(CImageManager::NewInstance())
{
    setObjectName(QString::number(IDD));
    resize(303, 177);
    // The corner between the scroll bars is the pane's own, not the view's beneath it.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kBackground);
    setPalette(colours);
    setAutoFillBackground(true);

    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    // PaintClient fills the whole client rect before drawing, so Qt need not clear it first.
    client_->setAttribute(Qt::WA_OpaquePaintEvent);
    // The client's paint and mouse events are routed to this pane's eventFilter.
    client_->installEventFilter(this);
    // Without tracking, the client gets MouseMove only while a button is held, which is when a
    // drag scrolls.
    client_->setMouseTracking(false);

    // Only a surface that marks where the picture is; the client area paints it.
    picture_ = new QWidget(client_);
    picture_->setObjectName(QString::number(IDC_PICTURE));
    // Presses on the picture must fall through to the client area, where they start a drag.
    picture_->setAttribute(Qt::WA_TransparentForMouseEvents);
    picture_->setGeometry(11, 11, 30, 33);
    picture_->hide();

    horizontalBar_ = new QScrollBar(Qt::Horizontal, this);
    verticalBar_ = new QScrollBar(Qt::Vertical, this);
    // Both bars stay disabled with an empty range until SetScrollRanges gives them real axes;
    // actionTriggered reports a user action before the bar applies it.
    for (QScrollBar* bar : {horizontalBar_, verticalBar_}) {
        bar->setEnabled(false);
        bar->setRange(0, 0);
        connect(bar, &QAbstractSlider::actionTriggered, this,
            [this, bar](int action) { OnBarAction(bar, action); });
    }
}

CImagePaneDlg::~CImagePaneDlg() = default;

BOOL CImagePaneDlg::LoadFile(const QString& path, BOOL readInfo)
{
    if (!engine_)
        return 0;
    // The engine takes a narrow path, so the name is encoded as the platform's file names are.
    const int result = engine_->LoadImage(QFile::encodeName(path).constData(), readInfo);
    // The fit runs even when loading failed, so the layout follows whatever the engine now holds.
    ZoomToFit();
    return result ? 1 : 0;
}

BOOL CImagePaneDlg::LoadCurrentListImage()
{
    // The strip's current picture, not the main view's: on the Capture tab the main view
    // holds the blank measurement canvas, which is in no list.
    IThumbnailStripDlg& strip = services_.ThumbnailStrip();
    std::vector<QString> files;
    strip.GetList().CopyFilesTo(files);
    // The flat index counts whole pages before the current slot: page 2 of 12 slots, slot 3, gives
    // 27. The wide type keeps the product from overflowing.
    const long long index
        = static_cast<long long>(strip.GetCurrentPage()) * strip.GetList().GetPageLength()
        + strip.GetCurrentSlot();
    BOOL result = 0;
    if (index >= 0 && index < static_cast<long long>(files.size())) {
        const QString& current = files[std::size_t(index)];
        // A path containing ".avi" or ".raw" anywhere is treated as video or raw data and not
        // loaded.
        if (!current.contains(QLatin1String(".avi")) && !current.contains(QLatin1String(".raw")))
            result = LoadFile(current, 0);
    }
    if (!result) {
        if (engine_)
            engine_->ReleaseImages();
        // A 0 x 0 picture with ranges the size of the client leaves nothing to scroll. A client
        // 283 wide gives maximum 27 and page 28, so Last is 0.
        picture_->resize(0, 0);
        SetScrollRanges(client_->width(), client_->height());
    }
    return result;
}

void CImagePaneDlg::ReleaseImages()
{
    if (engine_)
        engine_->ReleaseImages();
}

void CImagePaneDlg::RedrawPicture()
{
    // The picture is painted by the client area, not by the pane around it.
    client_->repaint();
}

void CImagePaneDlg::ZoomToFit()
{
    if (!engine_)
        return;
    // The client must have the pane's current size before the engine fits the picture into it.
    PlaceChildren();
    const QRect client = client_->rect();
    engine_->ZoomToFit(&client);
    UpdateImageLayout();
}

void CImagePaneDlg::SetZoom(float zoom)
{
    // Kept even without an engine; with one, UpdateImageLayout reads the engine's zoom back into
    // zoom_.
    zoom_ = zoom;
    if (!engine_)
        return;
    engine_->SetZoom(zoom);
    UpdateImageLayout();
}

float CImagePaneDlg::GetZoom() const
{
    return engine_ ? engine_->GetZoom() : 1.0f;
}

void CImagePaneDlg::FlipHorizontal()
{
    if (!engine_)
        return;
    engine_->Mirror();
    client_->update();
}

void CImagePaneDlg::FlipVertical()
{
    if (!engine_)
        return;
    engine_->Flip();
    client_->update();
}

void CImagePaneDlg::UpdateImageLayout()
{
    if (!engine_ || !engine_->HasImage())
        return;
    zoom_ = engine_->GetZoom();
    int width = 0;
    int height = 0;
    engine_->GetImageSize(&width, &height);
    // A 1000 x 750 picture at zoom 0.333 gives a 332 x 248 window.
    const int windowWidth = imaging::PictureWindowExtent(width, zoom_);
    const int windowHeight = imaging::PictureWindowExtent(height, zoom_);
    // The window returns to the origin, matching the axes that SetScrollRanges rebuilds at
    // position 0.
    picture_->setGeometry(0, 0, windowWidth, windowHeight);
    picture_->show();
    SetScrollRanges(windowWidth, windowHeight);
}

// The axes are made anew, so both positions go back to 0. A 1200-pixel picture in a 500-pixel
// client gives maximum 119, page 50 and a bar range of 0..70.
void CImagePaneDlg::SetScrollRanges(int width, int height)
{
    PlaceChildren();
    horizontal_ = imaging::MakeScrollAxis(width, client_->width());
    vertical_ = imaging::MakeScrollAxis(height, client_->height());
    SyncBar(horizontalBar_, horizontal_);
    SyncBar(verticalBar_, vertical_);
    client_->update();
}

void CImagePaneDlg::SyncBar(QScrollBar* bar, const imaging::ScrollAxis& axis)
{
    // OnBarAction ignores any action raised while the bars are being set here.
    syncing_ = true;
    bar->setRange(axis.minimum, axis.Last());
    // A client narrower than one unit has page 0; the bar is given at least 1.
    bar->setPageStep(std::max(1, axis.page));
    bar->setSingleStep(1);
    bar->setValue(axis.position);
    bar->setEnabled(axis.CanScroll());
    syncing_ = false;
}

void CImagePaneDlg::ScrollContent(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return;
    // The delta is in pixels and has the opposite sign to the axis movement. The picture's
    // position stays at -10 times the axis position.
    picture_->move(picture_->pos() + QPoint(dx, dy));
    client_->update();
}

void CImagePaneDlg::OnHScroll(imaging::ScrollRequest request, int trackPosition)
{
    // The axis moves first, then the bar shows it, then the picture follows. From position 3,
    // LineForward makes it 4 and moves the picture from x -30 to -40.
    const int moved = imaging::ApplyScroll(horizontal_, request, trackPosition);
    SyncBar(horizontalBar_, horizontal_);
    ScrollContent(moved, 0);
}

void CImagePaneDlg::OnVScroll(imaging::ScrollRequest request, int trackPosition)
{
    const int moved = imaging::ApplyScroll(vertical_, request, trackPosition);
    SyncBar(verticalBar_, vertical_);
    ScrollContent(0, moved);
}

void CImagePaneDlg::OnBarAction(QScrollBar* bar, int action)
{
    if (syncing_)
        return;
    using imaging::ScrollRequest;
    ScrollRequest request = ScrollRequest::EndScroll;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        request = ScrollRequest::LineBack;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        request = ScrollRequest::LineForward;
        break;
    case QAbstractSlider::SliderPageStepSub:
        request = ScrollRequest::PageBack;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        request = ScrollRequest::PageForward;
        break;
    case QAbstractSlider::SliderToMinimum:
        request = ScrollRequest::First;
        break;
    case QAbstractSlider::SliderToMaximum:
        request = ScrollRequest::Last;
        break;
    case QAbstractSlider::SliderMove:
        request = ScrollRequest::ThumbTrack;
        break;
    default:
        return;
    }
    // During actionTriggered the slider position already holds the action's result, which is what
    // ThumbTrack needs.
    const int track = bar->sliderPosition();
    // The bar moves itself after this signal; our axis is what counts, so it is put back.
    if (bar == horizontalBar_)
        OnHScroll(request, track);
    else
        OnVScroll(request, track);
    // The bar's own page step is the client's page (50 units for 500 pixels), but a page request
    // moves at most kPageUnits, so the thumb is put where the axis ended.
    bar->setSliderPosition(bar == horizontalBar_ ? horizontal_.position : vertical_.position);
}

void CImagePaneDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlaceChildren();
    // Each resize with a picture loaded rebuilds the layout, which returns the scroll to the
    // origin.
    UpdateImageLayout();
}

void CImagePaneDlg::PlaceChildren()
{
    // A hidden pane gets its resize events only when shown, but fits and scroll ranges
    // are asked of it before that: the children follow the pane's size at once.
    const int thickness = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // With a 16-pixel bar extent on a 303 x 177 pane, the client is 287 x 161. The bars take the
    // strips below and to the right, and the 16 x 16 corner shows the pane itself.
    const int clientWidth = std::max(0, width() - thickness);
    const int clientHeight = std::max(0, height() - thickness);
    client_->setGeometry(0, 0, clientWidth, clientHeight);
    horizontalBar_->setGeometry(0, clientHeight, clientWidth, thickness);
    verticalBar_->setGeometry(clientWidth, 0, thickness, clientHeight);
}

bool CImagePaneDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != client_)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Paint:
        PaintClient();
        // Returning true keeps the client's own paint handler from running after PaintClient.
        return true;
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            dragStart_ = mouse->position().toPoint();
        return false;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (!(mouse->buttons() & Qt::LeftButton))
            return false;
        // The press point stays: the farther the pointer is from it, the faster the
        // picture moves, on every move while the button is held.
        const QPoint at = mouse->position().toPoint();
        // dragStart_ is never advanced. With the pointer 120 pixels right of the press, each move
        // backs the axis by up to 2 units and moves the picture 20 pixels right.
        const int dx = imaging::ApplyDrag(horizontal_, at.x(), dragStart_.x());
        const int dy = imaging::ApplyDrag(vertical_, at.y(), dragStart_.y());
        SyncBar(horizontalBar_, horizontal_);
        SyncBar(verticalBar_, vertical_);
        ScrollContent(dx, dy);
        return false;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void CImagePaneDlg::PaintClient()
{
    QPainter painter(client_);
    painter.fillRect(client_->rect(), kBackground);
    if (!engine_)
        return;
    // A picture larger than the client is drawn from the corner; scrolling moved the
    // picture window, and the picture moves with it.
    painter.translate(picture_->pos());
    engine_->DrawPane(client_, &painter);
}
