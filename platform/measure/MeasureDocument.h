// Everything the user has drawn: the layers with their units and the counting marks
// (Qt-free).
#pragma once

#include "platform/measure/CounterSet.h"
#include "platform/measure/LayerSet.h"

namespace measure {

struct MeasureDocument
{
    LayerSet layers;
    CounterSet counters;
    friend bool operator==(const MeasureDocument&, const MeasureDocument&) = default;
};

} // namespace measure
