// Menu codes, tools and item codes.
#include "platform/measure/ToolCodes.h"

namespace measure {

std::optional<Tool> ToolForCode(unsigned code)
{
    // Menu codes 0, 1 and 13 are actions handled by the caller, and 11, 12, 14, 16 and 17 select
    // nothing; all of these, like any code above 25, fall to the default, and Tool::Calibrate is
    // never returned here.
    switch (code) {
    case 2:
        return Tool::Line;
    case 3:
        return Tool::Rectangle;
    case 4:
        return Tool::TwoPointCircle;
    case 5:
        return Tool::ThreePointCircle;
    case 6:
        return Tool::Polygon;
    case 7:
        return Tool::Angle;
    case 8:
        return Tool::Count;
    case 9:
        return Tool::Annotation;
    case kCodeSelect:
        return Tool::Select;
    case 15:
        return Tool::Delete;
    case 18:
        return Tool::Arc;
    case kCodeDecimal:
        return Tool::Decimal;
    case 20:
        return Tool::Parallel;
    case 21:
        return Tool::DiameterCircle;
    case 22:
        return Tool::Concentric;
    case 23:
        return Tool::Perpendicular;
    case 24:
        return Tool::Polyline;
    case kCodeClassCount:
        return Tool::ClassCount;
    default:
        return std::nullopt;
    }
}

unsigned ItemCode(Tool tool)
{
    // The item numbering follows neither the enum order nor the menu codes: ThreePointCircle is 3
    // while TwoPointCircle is 10, so a Tool cannot simply be cast to its item code.
    switch (tool) {
    case Tool::Select:
        return 0;
    case Tool::Line:
        return 1;
    case Tool::Rectangle:
        return 2;
    case Tool::ThreePointCircle:
        return 3;
    case Tool::Polygon:
        return 4;
    case Tool::Angle:
        return 5;
    case Tool::Count:
        return 6;
    case Tool::Annotation:
        return 7;
    case Tool::Delete:
        return 8;
    case Tool::Arc:
        return 9;
    case Tool::TwoPointCircle:
        return 10;
    case Tool::Parallel:
        return 11;
    case Tool::DiameterCircle:
        return 12;
    case Tool::Concentric:
        return 13;
    case Tool::Perpendicular:
        return 14;
    case Tool::Polyline:
        return 15;
    case Tool::Decimal:
        return 16;
    case Tool::ClassCount:
        return 17;
    case Tool::Calibrate:
        return 18;
    }
    // Reached only by a value outside the enumerators, which then reports as Select's 0.
    return 0;
}

std::optional<UnitKind> KindDrawnBy(Tool tool)
{
    // Calibrate shares Line's kind, so the machine previews and commits it through the same point
    // rules before it is turned into a calibration instead of a unit.
    switch (tool) {
    case Tool::Line:
    case Tool::Calibrate:
        return UnitKind::Line;
    case Tool::Rectangle:
        return UnitKind::Rectangle;
    case Tool::TwoPointCircle:
        return UnitKind::TwoPointCircle;
    case Tool::ThreePointCircle:
        return UnitKind::ThreePointCircle;
    case Tool::Polygon:
        return UnitKind::Polygon;
    case Tool::Angle:
        return UnitKind::Angle;
    case Tool::Count:
        return UnitKind::Count;
    case Tool::Annotation:
        return UnitKind::Annotation;
    case Tool::Arc:
        return UnitKind::Arc;
    case Tool::Parallel:
        return UnitKind::Parallel;
    case Tool::DiameterCircle:
        return UnitKind::DiameterCircle;
    case Tool::Concentric:
        return UnitKind::Concentric;
    case Tool::Perpendicular:
        return UnitKind::Perpendicular;
    case Tool::Polyline:
        return UnitKind::Polyline;
    // Tools that act on existing units or counters return none, which keeps InProgress empty while
    // they are current.
    case Tool::Select:
    case Tool::Delete:
    case Tool::Decimal:
    case Tool::ClassCount:
        return std::nullopt;
    }
    // Only for a value outside the enumerators.
    return std::nullopt;
}

} // namespace measure
