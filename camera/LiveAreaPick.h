// Lets the user draw a rectangle over the live picture, for the camera crop, area white
// balance and area levels alike: the selectable part is what the live window shows of its
// drawing child, less the strips its scroll bars cover, and the chosen rectangle goes to
// the camera manager in the drawing child's own coordinates (the manager maps it through
// its show rectangle). UI thread only.
#pragma once

#include "platform/ui/WinTypes.h"

#include <QRect>

#include <functional>
#include <optional>

class Services;
class QWidget;

namespace camera {

// Picks a rectangle inside `bounds` (live window coordinates) over `liveWindow`; nothing
// when cancelled. Tests give their own; by default the full-screen area selection runs.
using LiveAreaPicker = std::function<std::optional<QRect>(QWidget* liveWindow, QRect bounds)>;

// The part of the drawing child (`surface`, in window coordinates) that a window of
// `windowSize` shows, without the strip of each scroll bar in use.
QRect VisibleLiveArea(
    QSize windowSize, QRect surface, bool horizontalBar, bool verticalBar, int barThickness);

// Runs the picker over the services' live window; the chosen rectangle in the drawing
// child's coordinates, or nothing (no live window, or cancelled).
std::optional<RECT> PickLiveArea(Services& services, const LiveAreaPicker& picker);

} // namespace camera
