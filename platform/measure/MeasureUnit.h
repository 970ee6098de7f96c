// One measurement unit (a ruler or shape drawn on the picture), its kinds and the
// values it measures (Qt-free).
#pragma once

#include "platform/measure/Geometry.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace measure {

enum class UnitKind
{
    Line,
    Rectangle,
    TwoPointCircle, // centre, then a point on the circle
    ThreePointCircle, // three points on the circle
    Polygon,
    Angle, // end of the first arm, vertex, end of the second arm
    Count, // numbered points
    Annotation, // anchor point and a text
    Arc, // start, a point on the arc, end
    Parallel, // two points of the first line, one point of the second
    DiameterCircle, // the two ends of a diameter
    Concentric, // centre, a point on the inner circle, a point on the outer circle
    Perpendicular, // two points of the line, the point whose distance is measured
    Polyline,
};

inline constexpr int kUnitKindCount = 14;

// The stable name of a kind in files and lists, and its reverse.
std::string_view KindName(UnitKind kind);
std::optional<UnitKind> KindFromName(std::string_view name);
// The caption of a kind in the measurements list ("Line", "3Point Circle", ...).
std::string_view KindCaption(UnitKind kind);

// How many points a finished unit of the kind has: exactly `minimum` when `fixed`,
// else at least `minimum`.
struct PointCount
{
    std::size_t minimum;
    bool fixed;
};
PointCount PointsOf(UnitKind kind);

bool IsValidPointCount(UnitKind kind, std::size_t count);

struct Unit
{
    UnitKind kind = UnitKind::Line;
    std::vector<PointF> points;
    std::string text; // annotations only
    friend bool operator==(const Unit&, const Unit&) = default;
};

// What a value is measured in, so that it can be calibrated and labelled.
enum class Dimension
{
    Length,
    Area,
    Degrees,
    Number
};

struct Value
{
    std::string_view name; // "Length", "Area", ...
    std::string_view shortName; // "L", "A", ...
    double amount = 0.0;
    Dimension dimension = Dimension::Length;
};

// The values of a unit with lengths in the calibrated unit: `perPixel` is the
// calibrated length of one picture pixel. Degenerate shapes (three points on one line
// for a circle) measure nothing.
std::vector<Value> MeasureValues(const Unit& unit, double perPixel);

// "5.00 µm", "200.00 µm²", "90.00°", "3" (numbers are never given decimals).
std::string FormatValue(const Value& value, int decimals, std::string_view unitName);

// One line per value, "L = 5.00 µm", as drawn beside the unit.
std::vector<std::string> ValueLines(
    const Unit& unit, double perPixel, int decimals, std::string_view unitName);

// The same values on one line, "Length 5.00 µm; ...", for lists and copied text.
std::string ValueSummary(
    const Unit& unit, double perPixel, int decimals, std::string_view unitName);

// Formats a number with a fixed count of decimals ("%.*f", C locale).
std::string FormatFixed(double number, int decimals);

inline constexpr int kMinDecimals = 0;
inline constexpr int kMaxDecimals = 6;
inline constexpr int kDefaultDecimals = 2;

} // namespace measure
