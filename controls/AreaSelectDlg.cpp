// The area-selection layer over the picture area.
#include "controls/AreaSelectDlg.h"

#include "controls/SkinBitmap.h"
#include "controls/SkinButton.h"
#include "platform/ui/SystemFonts.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

TrackerPoint ToPoint(const QPoint& p)
{
    return {p.x(), p.y()};
}

QRect ToQRect(const TrackerRect& r)
{
    return QRect(QPoint(r.left, r.top), QSize(r.Width(), r.Height()));
}

// The still at half brightness: blended at half strength onto black.
QImage Dimmed(const QImage& image)
{
    QImage result = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            row[x] = qRgb(qRed(row[x]) / 2, qGreen(row[x]) / 2, qBlue(row[x]) / 2);
    }
    return result;
}

// The frame (a 2-pixel dotted line in the tracker's colour around the rectangle grown
// by 1) and the filled resize handles.
void DrawTracker(QPainter& painter, const CBoundedTracker& tracker)
{
    const QColor colour = SkinBitmap::ToColor(tracker.GetColor());
    const TrackerRect frame = tracker.m_rect.Normalized().Inflated(1);
    painter.save();
    if (tracker.m_nStyle & (CBoundedTracker::dottedLine | CBoundedTracker::solidLine)) {
        QPen pen(colour, 2,
            (tracker.m_nStyle & CBoundedTracker::dottedLine) ? Qt::DotLine : Qt::SolidLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(ToQRect(frame));
    }
    const QRect body = ToQRect(tracker.m_rect.Normalized());
    if (tracker.m_nStyle & CBoundedTracker::hatchInside)
        painter.fillRect(body, QBrush(colour, Qt::BDiagPattern));
    if (tracker.m_nStyle & CBoundedTracker::hatchedBorder) {
        const int width = tracker.GetHandleSize() - 1;
        QRegion border(body.adjusted(-width, -width, width, width));
        border -= QRegion(body);
        painter.setClipRegion(border);
        painter.fillRect(border.boundingRect(), QBrush(colour, Qt::BDiagPattern));
        painter.setClipping(false);
    }
    if (tracker.m_nStyle & (CBoundedTracker::resizeInside | CBoundedTracker::resizeOutside)) {
        const UINT mask = tracker.GetHandleMask();
        for (int hit = 0; hit < 8; ++hit) {
            if (mask & (1u << hit))
                painter.fillRect(ToQRect(tracker.GetHandleRect(hit)), colour);
        }
    }
    painter.restore();
}

// No cursor resources are shipped with the program; Qt's standard shapes mean the same
// (a resize arrow per handle, a move cross inside, a crosshair elsewhere).
Qt::CursorShape CursorForHit(int hit)
{
    switch (hit) {
    case CBoundedTracker::hitTopLeft:
    case CBoundedTracker::hitBottomRight:
        return Qt::SizeFDiagCursor;
    case CBoundedTracker::hitTopRight:
    case CBoundedTracker::hitBottomLeft:
        return Qt::SizeBDiagCursor;
    case CBoundedTracker::hitTop:
    case CBoundedTracker::hitBottom:
        return Qt::SizeVerCursor;
    case CBoundedTracker::hitLeft:
    case CBoundedTracker::hitRight:
        return Qt::SizeHorCursor;
    case CBoundedTracker::hitMiddle:
        return Qt::SizeAllCursor;
    default:
        return Qt::CrossCursor; // the dialog's own pointer
    }
}

bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// While the layer runs modally, user input meant for anything outside it is dropped:
// the rest of the window must not start work that re-enters the caller waiting in
// DoModal, nor close the window the layer lives in.
class ModalInputFilter : public QObject
{
public:
    explicit ModalInputFilter(QWidget* layer)
        : layer_(layer)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~ModalInputFilter() override { QCoreApplication::instance()->removeEventFilter(this); }
    ModalInputFilter(const ModalInputFilter&) = delete;
    ModalInputFilter& operator=(const ModalInputFilter&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A close the user asks for is input; a close by the program's own code is not.
        const bool userClose = event->type() == QEvent::Close && event->spontaneous();
        if (!layer_ || !(userClose || IsUserInput(event->type())))
            return false;
        // Window-level objects pass: they hand the event on to the widget it is for,
        // which is checked in turn. Shortcuts go to actions, so they are checked here.
        if (!watched->isWidgetType())
            return event->type() == QEvent::Shortcut ? Swallow(event) : false;
        const auto* widget = static_cast<const QWidget*>(watched);
        if (widget == layer_ || layer_->isAncestorOf(widget))
            return false;
        return Swallow(event);
    }

private:
    static bool Swallow(QEvent* event)
    {
        event->ignore(); // an ignored close keeps the window open
        return true;
    }

    QPointer<QWidget> layer_;
};

} // namespace

CAreaSelectDlg::CAreaSelectDlg(QWidget* pictureArea)
    // A child of the area's window rather than of the area, so it can stand above whatever
    // the window stacks over the area (the live overlay, which would take every click).
    : QWidget(pictureArea ? pictureArea->window() : nullptr)
    , area_(pictureArea)
{
    setObjectName(QString::number(IDD));
    hide();
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::CrossCursor);

    ok_ = new CSkinButton(this);
    ok_->SetDlgCtrlID(static_cast<int>(kOkButtonId));
    ok_->setObjectName(QString::number(kOkButtonId));
    ok_->setText(QStringLiteral("OK"));
    ok_->SetBitmaps(198, 200, 199, 201, 0, 0, 0, 0, 4);
    cancel_ = new CSkinButton(this);
    cancel_->SetDlgCtrlID(static_cast<int>(kCancelButtonId));
    cancel_->setObjectName(QString::number(kCancelButtonId));
    cancel_->setText(QStringLiteral("Cancel"));
    cancel_->SetBitmaps(194, 196, 195, 197, 0, 0, 0, 0, 4);
    for (CSkinButton* button : {ok_, cancel_}) {
        button->setFont(SystemFonts::MenuFont(QStringLiteral("Arial")));
        button->setCursor(Qt::ArrowCursor);
        button->hide();
    }
    connect(ok_, &QAbstractButton::clicked, this, [this] {
        state_.Enter();
        AfterEvent();
    });
    connect(cancel_, &QAbstractButton::clicked, this, [this] {
        state_.CancelButton();
        AfterEvent();
    });
}

CAreaSelectDlg::~CAreaSelectDlg()
{
    if (loop_)
        loop_->exit(IDCANCEL);
}

BOOL CAreaSelectDlg::SetBounds(const QRect& bounds)
{
    state_.SetBounds({bounds.left(), bounds.top(), bounds.left() + bounds.width(),
        bounds.top() + bounds.height()});
    return 1;
}

void CAreaSelectDlg::SetSnapshot(const QImage& snapshot)
{
    plain_ = snapshot.convertToFormat(QImage::Format_RGB32);
    dimmed_ = Dimmed(plain_);
    snapshotGiven_ = true;
}

void CAreaSelectDlg::Open()
{
    if (area_) {
        // The still is taken before the layer shows, so it holds the picture only.
        if (!snapshotGiven_) {
            plain_ = area_->grab().toImage().convertToFormat(QImage::Format_RGB32);
            dimmed_ = Dimmed(plain_);
        }
        setGeometry(QRect(area_->mapTo(parentWidget(), QPoint(0, 0)), area_->size()));
    }
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
    update();
}

int CAreaSelectDlg::DoModal()
{
    Open();
    if (Finished())
        return Result();
    QEventLoop loop;
    loop_ = &loop;
    const QPointer<CAreaSelectDlg> alive(this); // the caller may delete the layer under the loop
    const ModalInputFilter blockOthers(this);
    // The picture area or its window may close under the loop. The window's children
    // would go with it, and a dialog the caller keeps on the stack must not be deleted by
    // Qt: it leaves the window first (a widget emits destroyed before it deletes its
    // children) and the run ends as cancelled. The caller then owns the detached layer.
    const auto leave = [this] {
        hide();
        setParent(nullptr);
        state_.CancelButton();
        if (loop_)
            loop_->exit(IDCANCEL);
    };
    QMetaObject::Connection areaGone;
    QMetaObject::Connection windowGone;
    if (area_) {
        areaGone = connect(area_, &QObject::destroyed, this, leave);
        if (parentWidget() != nullptr && parentWidget() != area_)
            windowGone = connect(parentWidget(), &QObject::destroyed, this, leave);
    }
    const int result = loop.exec();
    if (alive) {
        loop_ = nullptr;
        disconnect(areaGone);
        disconnect(windowGone);
    }
    return result;
}

int CAreaSelectDlg::Result() const
{
    return state_.GetOutcome() == AreaSelectState::Outcome::Ok ? IDOK : IDCANCEL;
}

BOOL CAreaSelectDlg::GetSelection(QRect* out) const
{
    TrackerRect selection;
    const bool found = state_.GetSelection(selection);
    if (out)
        *out = QRect(
            QPoint(selection.left, selection.top), QSize(selection.Width(), selection.Height()));
    return found ? 1 : 0;
}

void CAreaSelectDlg::AfterEvent()
{
    if (state_.ButtonsVisible()) {
        ok_->setGeometry(ToQRect(state_.OkButtonRect()));
        cancel_->setGeometry(ToQRect(state_.CancelButtonRect()));
        ok_->show();
        cancel_->show();
    } else {
        ok_->hide();
        cancel_->hide();
    }
    update();
    if (Finished()) {
        hide();
        if (loop_)
            loop_->exit(Result());
    }
}

void CAreaSelectDlg::UpdateCursor(const QPoint& at)
{
    setCursor(CursorForHit(state_.CursorHit(ToPoint(at))));
}

void CAreaSelectDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (dimmed_.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawImage(0, 0, dimmed_);
    if (state_.HasSelection()) {
        const QRect selection = ToQRect(state_.Tracker().m_rect.Normalized());
        if (!plain_.isNull())
            painter.drawImage(selection.topLeft(), plain_, selection);
        DrawTracker(painter, state_.Tracker());
    }
}

void CAreaSelectDlg::mousePressEvent(QMouseEvent* event)
{
    const TrackerPoint at = ToPoint(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        state_.LButtonDown(at);
    else if (event->button() == Qt::RightButton)
        state_.RButtonDown(at);
    AfterEvent();
}

void CAreaSelectDlg::mouseMoveEvent(QMouseEvent* event)
{
    state_.MouseMove(ToPoint(event->position().toPoint()));
    setFocus(Qt::MouseFocusReason);
    UpdateCursor(event->position().toPoint());
    AfterEvent();
}

void CAreaSelectDlg::mouseReleaseEvent(QMouseEvent* event)
{
    const TrackerPoint at = ToPoint(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        state_.LButtonUp(at);
    else if (event->button() == Qt::RightButton)
        state_.RButtonUp(at);
    UpdateCursor(event->position().toPoint());
    AfterEvent();
}

void CAreaSelectDlg::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        state_.LButtonDoubleClick(ToPoint(event->position().toPoint()));
    AfterEvent();
}

void CAreaSelectDlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        state_.Escape();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        state_.Enter();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    AfterEvent();
}
