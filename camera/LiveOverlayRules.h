// The live overlay's arithmetic: how far its content reaches for a zoom, and which mouse
// events change what it shows, on plain numbers.
#pragma once

namespace camera {

// base x zoom, truncated and never negative. Unlike the live picture's extent it is not
// rounded to 4: the overlay's scroll range follows the shown rectangle exactly.
int OverlayExtent(int base, float zoom);

enum class OverlayMouse
{
    ButtonDown,
    ButtonUp,
    DoubleClick,
    Move,
};

// Whether the overlay draws again after the picture view has handled the event in this
// mouse mode (0 pan, 1 crop, 2 measure): a press in any of the three, a double click
// while cropping or measuring, a release only while measuring, a move never (what a move
// changes, the measurement library announces itself).
bool OverlayRedrawsAfter(OverlayMouse event, int mouseMode);

} // namespace camera
