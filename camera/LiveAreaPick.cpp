// Picking a rectangle over the live picture.
#include "camera/LiveAreaPick.h"

#include "controls/AreaSelectDlg.h"
#include "services/Services.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace camera {

QRect VisibleLiveArea(
    QSize windowSize, QRect surface, bool horizontalBar, bool verticalBar, int barThickness)
{
    // The origin is clamped to the window's top-left and each side is capped at the window's: a
    // surface at (-20, 10) of 800x600 in a 640x480 window gives (0, 10) with 640x480.
    QRect bounds(std::max(surface.left(), 0), std::max(surface.top(), 0),
        std::min(surface.width(), windowSize.width()),
        std::min(surface.height(), windowSize.height()));
    // A bar in use takes its thickness off that side: with a vertical bar 17 pixels thick, a
    // 640-wide window caps the width at 623.
    if (verticalBar)
        bounds.setWidth(std::min(bounds.width(), windowSize.width() - barThickness));
    if (horizontalBar)
        bounds.setHeight(std::min(bounds.height(), windowSize.height() - barThickness));
    return bounds;
}

std::optional<RECT> PickLiveArea(Services& services, const LiveAreaPicker& picker)
{
    QWidget* live = services.LiveVideo().GetWidget();
    QWidget* child = services.LiveVideo().GetDrawingChild();
    // Without both windows there is nothing to map the rectangle through, so nothing is picked.
    if (!live || !child)
        return std::nullopt;
    const QRect surface(child->mapTo(live, QPoint(0, 0)), child->size());
    // The overlay over the window has the last say on the bars.
    int horizontal = 0, vertical = 0;
    services.LiveVideo().GetScrollFlags(&horizontal, &vertical);
    services.LiveOverlay().GetScrollFlags(&horizontal, &vertical);
    const QRect bounds = VisibleLiveArea(live->size(), surface, horizontal != 0, vertical != 0,
        live->style()->pixelMetric(QStyle::PM_ScrollBarExtent));

    std::optional<QRect> chosen;
    if (picker) {
        chosen = picker(live, bounds);
    } else {
        CAreaSelectDlg dialog(live);
        dialog.SetBounds(bounds);
        QRect selection;
        // A selection counts only when the dialog ends with OK and GetSelection reports one.
        if (dialog.DoModal() == CAreaSelectDlg::IDOK && dialog.GetSelection(&selection))
            chosen = selection;
    }
    if (!chosen)
        return std::nullopt;
    // From live-window to drawing-child coordinates: with the child at (30, 20), a pick at (50,
    // 40) of 100x60 becomes (20, 20).
    const QRect inChild = chosen->translated(-surface.topLeft());
    // Right and bottom are left + width and top + height, one past the last pixel, so the example
    // gives {20, 20, 120, 80}.
    return RECT {inChild.left(), inChild.top(), inChild.left() + inChild.width(),
        inChild.top() + inChild.height()};
}

} // namespace camera
