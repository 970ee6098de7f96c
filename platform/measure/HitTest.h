// Which unit or handle lies under the mouse (Qt-free). Tolerances are in picture
// pixels; the caller turns its screen tolerance into picture pixels by the zoom.
#pragma once

#include "platform/measure/LayerSet.h"

#include <optional>

namespace measure {

// The second line of a parallel-lines unit: the first line moved through the third
// point.
std::pair<PointF, PointF> ParallelSecondLine(const Unit& unit);

// Distance from p to the drawn outline of the unit (for an annotation, to its anchor).
double DistanceToUnit(const Unit& unit, PointF p);

struct Hit
{
    UnitRef ref;
    int handle = -1; // index of the point under the mouse, -1 for the unit's body
};

// The topmost unit of the visible layers within `tolerance` of p: later layers and
// later units lie on top. Handles win over bodies of the same unit. `textBox` is the
// size in picture pixels per character and per line of an annotation's label, so that
// its text can be picked too.
std::optional<Hit> HitTestUnits(const LayerSet& layers, PointF p, double tolerance, PointF textBox);

// The handle of one unit within `tolerance` of p, or -1.
int HandleAt(const Unit& unit, PointF p, double tolerance);

} // namespace measure
