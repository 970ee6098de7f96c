// The fixed splitter of the main frame.
#include "controls/FixedSplitterWnd.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSplitterHandle>

namespace {

// A gap that ignores the mouse: pressing and dragging on it never moves the split, and
// it keeps the ordinary arrow instead of a split cursor.
class FixedHandle final : public QSplitterHandle
{
public:
    FixedHandle(Qt::Orientation orientation, QSplitter* parent)
        : QSplitterHandle(orientation, parent)
    {
        setCursor(Qt::ArrowCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseMoveEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
    bool event(QEvent* event) override
    {
        // The style would restore its split cursor on hover.
        if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverMove)
            return true;
        return QSplitterHandle::event(event);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QSplitterHandle::resizeEvent(event);
        // A gap narrower than a few pixels gets a wider invisible grab area over the
        // panes; since this gap grabs nothing, the panes keep their edge pixels.
        setAttribute(Qt::WA_MouseNoMask, false);
    }
    // The gap draws nothing (nor would the style's grip): what lies behind it shows.
    void paintEvent(QPaintEvent*) override { }
};

} // namespace

CFixedSplitterWnd::CFixedSplitterWnd(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent)
{
    setChildrenCollapsible(false);
    setOpaqueResize(false);
    setContentsMargins(kBorderWidth, kBorderWidth, kBorderWidth, kBorderWidth);
}

CFixedSplitterWnd::~CFixedSplitterWnd() = default;

void CFixedSplitterWnd::SetThinGaps()
{
    setHandleWidth(1);
}

QSplitterHandle* CFixedSplitterWnd::createHandle()
{
    return new FixedHandle(orientation(), this);
}

void CFixedSplitterWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QColor(kBorder));
    const QRect outer = rect().adjusted(0, 0, -1, -1);
    painter.drawRect(outer);
    painter.drawRect(outer.adjusted(1, 1, -1, -1));
}
