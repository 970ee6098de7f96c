// Event plumbing and drawing of the crop tracker.
#include "picture/CropTracker.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace picture {

namespace {

// Adds the scroll offsets to turn a viewport point into a content point: client (10, 20) with the
// bars at 100 and 50 gives (110, 70).
QPoint ContentPoint(const QAbstractScrollArea& view, QPoint client)
{
    return client + QPoint(view.horizontalScrollBar()->value(), view.verticalScrollBar()->value());
}

// Right and bottom are exclusive, so the size is their difference: {2, 3, 7, 9} becomes a 5 x 6
// rectangle at (2, 3).
QRect ToQRect(const TrackerRect& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

} // namespace

CropTracker::CropTracker(Finished finished)
    : finished_(std::move(finished))
{ }

// Removes the filters so a view that outlives the tracker no longer calls into it.
CropTracker::~CropTracker()
{
    Watch(false);
}

void CropTracker::Watch(bool on)
{
    // A destroyed view has already cleared the QPointer and has no filters left to remove.
    if (!view_)
        return;
    // Mouse events arrive at the viewport, keys at the scroll area that has the focus.
    for (QObject* target :
        {static_cast<QObject*>(view_.data()), static_cast<QObject*>(view_->viewport())}) {
        if (on)
            target->installEventFilter(this);
        else
            target->removeEventFilter(this);
    }
}

void CropTracker::Begin(QAbstractScrollArea* view, QPoint content, const TrackerRect& bounds)
{
    // Takes the filters off any previous view before view_ is replaced, so only the view being
    // tracked feeds the state.
    Watch(false);
    view_ = view;
    state_.Begin({content.x(), content.y()}, bounds);
    Watch(true);
    view->viewport()->update();
}

void CropTracker::Finish(bool accepted)
{
    Watch(false);
    // Keeps a copy for the callback and clears view_ first, so eventFilter lets later events
    // through and the callback may start a new track with Begin.
    QPointer<QAbstractScrollArea> view = view_;
    view_ = nullptr;
    if (view)
        view->viewport()->update();
    if (finished_)
        finished_(view, accepted);
}

bool CropTracker::eventFilter(QObject* watched, QEvent* event)
{
    // Between tracks every event goes on to the view untouched.
    if (!view_ || !state_.IsTracking())
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // Mouse positions are relative to the viewport, so mouse events the scroll area itself
        // receives are left to it.
        if (watched != view_->viewport())
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = ContentPoint(*view_, mouse->position().toPoint());
        const TrackerPoint point {at.x(), at.y()};
        // A right press abandons the track and reports it as not accepted.
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::RightButton) {
            state_.Cancel();
            Finish(false);
        } else if (event->type() == QEvent::MouseButtonRelease
            && mouse->button() == Qt::LeftButton) {
            // End tells whether a rectangle with an area results, which becomes the accepted flag.
            Finish(state_.End(point));
        } else if (event->type() == QEvent::MouseMove && !(mouse->buttons() & Qt::LeftButton)) {
            // The release went elsewhere; the track ends where the pointer is.
            Finish(state_.End(point));
        } else {
            state_.Move(point);
            view_->viewport()->update();
        }
        // The view's own handlers see nothing of a running track.
        return true;
    }
    case QEvent::KeyPress:
        // Only Escape is taken; every other key reaches the view.
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            return false;
        state_.Cancel();
        Finish(false);
        return true;
    default:
        return false;
    }
}

void CropTracker::Draw(QPainter& painter, QPoint offset) const
{
    if (!state_.HasRect())
        return;
    const CBoundedTracker& tracker = state_.Tracker();
    painter.save();
    painter.translate(offset);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The low byte of the tracker colour is read as red, the next as green and the third as blue,
    // so 0x0000FF draws red.
    const QColor colour(int(tracker.GetColor() & 0xFF), int((tracker.GetColor() >> 8) & 0xFF),
        int((tracker.GetColor() >> 16) & 0xFF));
    // The frame runs one pixel outside the rectangle, the handles outside the frame.
    const TrackerRect frame = tracker.m_rect.Normalized().Inflated(1);
    QPen pen(colour, 1, Qt::DotLine);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A one-pixel cosmetic pen covers width + 1 pixels, hence the minus one.
    painter.drawRect(QRect(frame.left, frame.top, frame.Width() - 1, frame.Height() - 1));
    const UINT mask = tracker.GetHandleMask();
    // Each of the eight bits of the mask enables the handle with that hit index.
    for (int hit = 0; hit < 8; ++hit) {
        if (mask & (1u << hit))
            painter.fillRect(ToQRect(tracker.GetHandleRect(hit)), colour);
    }
    painter.restore();
}

} // namespace picture
