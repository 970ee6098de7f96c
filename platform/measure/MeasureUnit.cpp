// Kinds of measurement units and the values they measure.
#include "platform/measure/MeasureUnit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace measure {

namespace {

// One table row per kind: its file name, its caption and the point count a finished unit needs.
struct KindInfo
{
    UnitKind kind;
    std::string_view name;
    std::string_view caption;
    PointCount points;
};

// The rows follow the order of the UnitKind enumerators, because InfoOf indexes this array by the
// enum's value; adding a kind in only one of the two places gives every later kind the wrong name,
// caption and point count. The name column is what KindFromName matches, so renaming an entry
// means a stored name no longer maps to its kind.
constexpr std::array<KindInfo, kUnitKindCount> kKinds {{
    {UnitKind::Line, "line", "Line", {2, true}},
    {UnitKind::Rectangle, "rectangle", "Rectangle", {2, true}},
    {UnitKind::TwoPointCircle, "circle2", "2Point Circle", {2, true}},
    {UnitKind::ThreePointCircle, "circle3", "3Point Circle", {3, true}},
    {UnitKind::Polygon, "polygon", "Polygon", {3, false}},
    {UnitKind::Angle, "angle", "Angle", {3, true}},
    {UnitKind::Count, "count", "Count", {1, false}},
    {UnitKind::Annotation, "annotation", "Annotate", {1, true}},
    {UnitKind::Arc, "arc", "Arc", {3, true}},
    {UnitKind::Parallel, "parallel", "Parallel", {3, true}},
    {UnitKind::DiameterCircle, "diameter", "Diameter Circle", {2, true}},
    {UnitKind::Concentric, "concentric", "Concentric Circle", {3, true}},
    {UnitKind::Perpendicular, "perpendicular", "Perpendicular", {3, true}},
    {UnitKind::Polyline, "polyline", "Polyline", {2, false}},
}};

const KindInfo& InfoOf(UnitKind kind)
{
    return kKinds[static_cast<std::size_t>(kind)];
}

// Lengths are scaled by perPixel once and areas by its square: at 0.5 µm per pixel, 400 square
// pixels become 100 µm².
Value Len(std::string_view name, std::string_view shortName, double pixels, double perPixel)
{
    return {name, shortName, pixels * perPixel, Dimension::Length};
}

Value AreaOf(double squarePixels, double perPixel)
{
    return {"Area", "A", squarePixels * perPixel * perPixel, Dimension::Area};
}

// The values are pushed in this order, which is also the order of the label lines and of the
// list's summary.
void AddCircle(std::vector<Value>& values, double radius, double perPixel)
{
    values.push_back(Len("Radius", "R", radius, perPixel));
    values.push_back(Len("Diameter", "D", 2.0 * radius, perPixel));
    values.push_back(AreaOf(kPi * radius * radius, perPixel));
    values.push_back(Len("Perimeter", "P", 2.0 * kPi * radius, perPixel));
}

} // namespace

std::string_view KindName(UnitKind kind)
{
    return InfoOf(kind).name;
}

std::optional<UnitKind> KindFromName(std::string_view name)
{
    // A linear, case-sensitive exact match; an unknown name gives nullopt.
    for (const KindInfo& info : kKinds)
        if (info.name == name)
            return info.kind;
    return std::nullopt;
}

std::string_view KindCaption(UnitKind kind)
{
    return InfoOf(kind).caption;
}

PointCount PointsOf(UnitKind kind)
{
    return InfoOf(kind).points;
}

bool IsValidPointCount(UnitKind kind, std::size_t count)
{
    const PointCount p = PointsOf(kind);
    // Angle needs exactly 3 points, Polygon accepts 3 or more, and Count 1 or more.
    return p.fixed ? count == p.minimum : count >= p.minimum;
}

std::vector<Value> MeasureValues(const Unit& unit, double perPixel)
{
    std::vector<Value> values;
    const auto& p = unit.points;
    // Returning empty on a wrong point count is what makes the fixed indexing below stay within
    // the points.
    if (!IsValidPointCount(unit.kind, p.size()))
        return values;
    switch (unit.kind) {
    case UnitKind::Line:
        values.push_back(Len("Length", "L", Distance(p[0], p[1]), perPixel));
        break;
    case UnitKind::Rectangle: {
        // Absolute sides make the corner order irrelevant: corners (0,0) and (4,3) give W 4, H 3,
        // A 12 and P 14 before calibration.
        const double w = std::abs(p[1].x - p[0].x);
        const double h = std::abs(p[1].y - p[0].y);
        values.push_back(Len("Width", "W", w, perPixel));
        values.push_back(Len("Height", "H", h, perPixel));
        values.push_back(AreaOf(w * h, perPixel));
        values.push_back(Len("Perimeter", "P", 2.0 * (w + h), perPixel));
        break;
    }
    case UnitKind::TwoPointCircle:
        AddCircle(values, Distance(p[0], p[1]), perPixel);
        break;
    case UnitKind::DiameterCircle:
        AddCircle(values, Distance(p[0], p[1]) * 0.5, perPixel);
        break;
    case UnitKind::ThreePointCircle:
        if (const auto c = CircleThrough(p[0], p[1], p[2]))
            AddCircle(values, c->radius, perPixel);
        break;
    case UnitKind::Polygon:
        values.push_back(AreaOf(PolygonArea(p), perPixel));
        values.push_back(Len("Perimeter", "P", PathLength(p, true), perPixel));
        break;
    case UnitKind::Polyline:
        values.push_back(Len("Length", "L", PathLength(p, false), perPixel));
        break;
    case UnitKind::Angle:
        // Angles and counts are not scaled by perPixel; the empty short name makes ValueLines
        // print the bare value.
        values.push_back({"Angle", "", AngleDegrees(p[0], p[1], p[2]), Dimension::Degrees});
        break;
    case UnitKind::Count:
        values.push_back({"Count", "N", static_cast<double>(p.size()), Dimension::Number});
        break;
    case UnitKind::Annotation:
        break;
    case UnitKind::Arc:
        if (const auto arc = ArcThrough(p[0], p[1], p[2])) {
            const double sweep = std::abs(arc->sweep);
            values.push_back(Len("Radius", "R", arc->circle.radius, perPixel));
            // Arc length is radius times the sweep in radians: radius 10 with a quarter-turn sweep
            // gives about 15.71 and an angle of 90°.
            values.push_back(Len("Length", "L", arc->circle.radius * sweep, perPixel));
            values.push_back({"Angle", "", sweep * 180.0 / kPi, Dimension::Degrees});
        }
        break;
    case UnitKind::Parallel:
        // The distance is from the third point to the line through the first two.
        values.push_back(Len("Distance", "d", DistanceToLine(p[2], p[0], p[1]), perPixel));
        break;
    case UnitKind::Perpendicular:
        values.push_back(Len("Distance", "d", DistanceToLine(p[2], p[0], p[1]), perPixel));
        break;
    case UnitKind::Concentric: {
        const double r1 = Distance(p[0], p[1]);
        const double r2 = Distance(p[0], p[2]);
        values.push_back(Len("Radius 1", "R1", r1, perPixel));
        values.push_back(Len("Radius 2", "R2", r2, perPixel));
        // Taking the absolute difference lets the inner and outer points come in either order.
        values.push_back(Len("Ring width", "w", std::abs(r2 - r1), perPixel));
        break;
    }
    }
    return values;
}

std::string FormatFixed(double number, int decimals)
{
    // The largest finite double prints with 309 integer digits, so even with a sign, a point and 6
    // decimals it fits the 400 byte buffer.
    decimals = std::clamp(decimals, kMinDecimals, kMaxDecimals);
    if (number == 0.0)
        number = 0.0; // no "-0.00"
    char buffer[400];
    const int n = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, number);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof buffer)
        return std::isfinite(number) ? std::string("overflow") : std::string("nan");
    std::string text(buffer, static_cast<std::size_t>(n));
    // -0.004 at 2 decimals prints "-0.00", which holds only '-', '0' and '.', so the sign is
    // dropped.
    if (text.find_first_not_of("-0.") == std::string::npos && text.front() == '-')
        text.erase(0, 1); // a tiny negative rounds to "-0.00"
    return text;
}

std::string FormatValue(const Value& value, int decimals, std::string_view unitName)
{
    switch (value.dimension) {
    case Dimension::Number:
        // Counts ignore `decimals` and always print as whole numbers.
        return FormatFixed(value.amount, 0);
    case Dimension::Degrees:
        return FormatFixed(value.amount, decimals) + "\u00B0";
    case Dimension::Area:
        return FormatFixed(value.amount, decimals) + " " + std::string(unitName) + "\u00B2";
    case Dimension::Length:
        break;
    }
    return FormatFixed(value.amount, decimals) + " " + std::string(unitName);
}

std::vector<std::string> ValueLines(
    const Unit& unit, double perPixel, int decimals, std::string_view unitName)
{
    std::vector<std::string> lines;
    for (const Value& v : MeasureValues(unit, perPixel)) {
        std::string line;
        if (!v.shortName.empty())
            line = std::string(v.shortName) + " = ";
        lines.push_back(line + FormatValue(v, decimals, unitName));
    }
    return lines;
}

std::string ValueSummary(const Unit& unit, double perPixel, int decimals, std::string_view unitName)
{
    std::string summary;
    for (const Value& v : MeasureValues(unit, perPixel)) {
        if (!summary.empty())
            summary += "; ";
        summary += std::string(v.name) + " " + FormatValue(v, decimals, unitName);
    }
    // Annotations measure nothing, so their summary is their text.
    if (unit.kind == UnitKind::Annotation)
        summary = unit.text;
    return summary;
}

} // namespace measure
