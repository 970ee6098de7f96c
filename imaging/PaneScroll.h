// The arithmetic of the picture panes: the picture window's size for a zoom, the scroll
// bars in units of 10 pixels, the scroll-bar and drag steps, and where the panes of the
// multi-view container go. Qt-free.
#pragma once

#include <vector>

namespace imaging {

inline constexpr int kScrollUnit = 10; // pixels per scroll unit
inline constexpr int kPageUnits = 5; // the most a page step moves
inline constexpr int kDragPixelsPerUnit = 50;

// One scroll bar: range, page and position in units.
struct ScrollAxis
{
    int minimum = 0;
    int maximum = 0;
    int page = 0;
    int position = 0;
    // The largest position the bar reaches; never below the minimum, so a picture that
    // fits has nowhere to go.
    int Last() const;
    bool CanScroll() const { return Last() > minimum; }
};

// A zoomed picture `size` pixels long in a client `extent` pixels long.
ScrollAxis MakeScrollAxis(int size, int extent);

// The zoomed size of a picture side, truncated, then cut to a multiple of 4 (never
// negative): the picture window's size.
int PictureWindowExtent(int size, float zoom);

enum class ScrollRequest
{
    LineBack,
    LineForward,
    PageBack,
    PageForward,
    ThumbTrack,
    First,
    Last,
    ThumbPosition,
    EndScroll,
};

// Moves the bar as the request asks; returns how far the content moves, in pixels
// (negative when it moves left or up, as it does for larger positions).
int ApplyScroll(ScrollAxis& axis, ScrollRequest request, int trackPosition = 0);

// Dragging with the left button held: every step moves by one unit per 50 pixels between
// the pointer and the press point, the content following the pointer. Returns how far the
// content moves, in pixels.
int ApplyDrag(ScrollAxis& axis, int pointer, int pressPoint);

struct PaneRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const PaneRect&, const PaneRect&) = default;
};

// Layout 1: two panes side by side; 2: four in a 2 x 2 grid (top left, top right, bottom
// left, bottom right); anything else: none. Halves are integer halves, so an odd client
// leaves its last column or row uncovered.
std::vector<PaneRect> LayoutPaneRects(int layout, int left, int top, int width, int height);
// The number of panes of a layout.
int PaneCount(int layout);

} // namespace imaging
