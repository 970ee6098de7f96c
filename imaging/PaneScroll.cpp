// The picture panes' scroll and layout arithmetic.
#include "imaging/PaneScroll.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace imaging {

int ScrollAxis::Last() const
{
    // Maximum 119 with page 50 gives 70. A picture smaller than the page gives a negative value,
    // which is raised to the minimum.
    return std::max(minimum, maximum - page + 1);
}

ScrollAxis MakeScrollAxis(int size, int extent)
{
    ScrollAxis axis;
    // 1200 pixels give maximum 119. A picture under 10 pixels gives -1, which Last turns into 0.
    axis.maximum = size / kScrollUnit - 1;
    // A negative extent counts as 0.
    axis.page = std::max(0, extent) / kScrollUnit;
    return axis;
}

int PictureWindowExtent(int size, float zoom)
{
    const double zoomed = double(size) * double(zoom);
    // A NaN, infinite, zero or negative product yields 0.
    if (!std::isfinite(zoomed) || zoomed <= 0.0)
        return 0;
    // Beyond what an int holds the window could never be made anyway.
    const int whole = zoomed >= 2147483647.0 ? 2147483647 : int(zoomed);
    // 333 becomes 332 and 3 becomes 0.
    return whole / 4 * 4;
}

namespace {

// Moves by `units` (positive forward) and returns the content's movement.
int MoveBy(ScrollAxis& axis, int units)
{
    axis.position += units;
    // Moving forward moves the content back: +1 unit gives -10 pixels.
    return -kScrollUnit * units;
}

int MoveTo(ScrollAxis& axis, int position)
{
    // From position 7 to 3 the content moves +40 pixels.
    const int moved = kScrollUnit * (axis.position - position);
    axis.position = position;
    return moved;
}

} // namespace

int ApplyScroll(ScrollAxis& axis, ScrollRequest request, int trackPosition)
{
    const int last = axis.Last();
    switch (request) {
    case ScrollRequest::LineBack:
        return axis.position > axis.minimum ? MoveBy(axis, -1) : 0;
    case ScrollRequest::LineForward:
        return axis.position < last ? MoveBy(axis, 1) : 0;
    case ScrollRequest::PageBack: {
        // A page moves up to 5 units but never past the ends. From position 2, PageBack moves 2
        // units and returns +20.
        const int step = std::min(kPageUnits, axis.position - axis.minimum);
        return step > 0 ? MoveBy(axis, -step) : 0;
    }
    case ScrollRequest::PageForward: {
        const int step = std::min(kPageUnits, last - axis.position);
        return step > 0 ? MoveBy(axis, step) : 0;
    }
    case ScrollRequest::ThumbTrack:
        // A track position comes from the bar itself; one from elsewhere is kept in range.
        return MoveTo(axis, std::clamp(trackPosition, axis.minimum, last));
    case ScrollRequest::First:
        return MoveTo(axis, axis.minimum);
    case ScrollRequest::Last:
        return MoveTo(axis, last);
    case ScrollRequest::ThumbPosition:
    // These requests move nothing.
    case ScrollRequest::EndScroll:
        return 0;
    }
    return 0;
}

int ApplyDrag(ScrollAxis& axis, int pointer, int pressPoint)
{
    // Under 50 pixels from the press point gives 0 units, so nothing moves.
    const int units = std::abs(pointer - pressPoint) / kDragPixelsPerUnit;
    if (pointer > pressPoint) {
        const int step = std::min(units, axis.position - axis.minimum);
        return step > 0 ? MoveBy(axis, -step) : 0;
    }
    // A pointer left of or above the press point moves the position forward, so the content moves
    // left or up with it. Equal points reach here with 0 units.
    const int step = std::min(units, axis.Last() - axis.position);
    return step > 0 ? MoveBy(axis, step) : 0;
}

int PaneCount(int layout)
{
    // Any layout other than 1 or 2 has no panes.
    return layout == 1 ? 2 : layout == 2 ? 4 : 0;
}

std::vector<PaneRect> LayoutPaneRects(int layout, int left, int top, int width, int height)
{
    // Integer halves: a client 301 wide gives two 150-pixel panes, leaving column 300 uncovered.
    const int halfWidth = width / 2;
    const int halfHeight = height / 2;
    if (layout == 1)
        return {{left, top, halfWidth, height}, {left + halfWidth, top, halfWidth, height}};
    if (layout == 2)
        return {{left, top, halfWidth, halfHeight}, {left + halfWidth, top, halfWidth, halfHeight},
            {left, top + halfHeight, halfWidth, halfHeight},
            {left + halfWidth, top + halfHeight, halfWidth, halfHeight}};
    return {};
}

} // namespace imaging
