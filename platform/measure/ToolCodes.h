// The measuring tools, the codes that choose them and the item codes that report the
// current one (Qt-free).
#pragma once

#include "platform/measure/MeasureUnit.h"

#include <optional>

namespace measure {

enum class Tool
{
    Select,
    Line,
    Rectangle,
    TwoPointCircle,
    ThreePointCircle,
    Polygon,
    Angle,
    Count,
    Annotation,
    Delete,
    Arc,
    Parallel,
    DiameterCircle,
    Concentric,
    Perpendicular,
    Polyline,
    Decimal, // chooses the decimal places; the mouse then works as Select
    ClassCount, // counting marks of the current class
    Calibrate, // a line of known length
};

// The menu codes that are actions rather than tools.
inline constexpr unsigned kCodeCalibrate = 0;
inline constexpr unsigned kCodeCalibrationTable = 1;
inline constexpr unsigned kCodeSelect = 10;
inline constexpr unsigned kCodeMeasurementsList = 13;
inline constexpr unsigned kCodeDecimal = 19;
inline constexpr unsigned kCodeClassCount = 25;

// The tool a menu code selects; none for actions and unused codes.
std::optional<Tool> ToolForCode(unsigned code);

// The item code that reports the tool as current.
unsigned ItemCode(Tool tool);

// The unit a drawing tool makes (the calibration line draws as a line); none for the
// tools that draw nothing.
std::optional<UnitKind> KindDrawnBy(Tool tool);

} // namespace measure
