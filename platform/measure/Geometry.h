// Plane geometry of the measuring tools, in picture pixels (Qt-free).
#pragma once

#include <optional>
#include <span>

namespace measure {

struct PointF
{
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const PointF&, const PointF&) = default;
};

struct Circle
{
    PointF centre;
    double radius = 0.0;
};

// A circular arc: from the start angle, `sweep` radians (signed; positive turns from
// +x towards +y, which is clockwise on screen because picture rows grow downwards).
struct Arc
{
    Circle circle;
    double startAngle = 0.0;
    double sweep = 0.0;
};

inline constexpr double kPi = 3.14159265358979323846;

double Distance(PointF a, PointF b);

// Length of the path through the points; `closed` adds the edge back to the first one.
double PathLength(std::span<const PointF> points, bool closed);

// Unsigned area of the simple polygon (shoelace formula).
double PolygonArea(std::span<const PointF> points);

// The angle at `vertex` between the rays to `a` and `b`, in degrees, 0..180; 0 when a
// ray has no length.
double AngleDegrees(PointF a, PointF vertex, PointF b);

// The circle through three points; none when they are (nearly) on one line.
std::optional<Circle> CircleThrough(PointF a, PointF b, PointF c);

// The arc that starts at `start`, passes `through` and ends at `end`; none when the
// three points are (nearly) on one line.
std::optional<Arc> ArcThrough(PointF start, PointF through, PointF end);

// The foot of the perpendicular from p onto the infinite line through a and b (a when
// a and b coincide).
PointF ProjectOntoLine(PointF p, PointF a, PointF b);

// Distance from p to the infinite line through a and b (to a when they coincide).
double DistanceToLine(PointF p, PointF a, PointF b);

// Distance from p to the segment from a to b.
double DistanceToSegment(PointF p, PointF a, PointF b);

// Distance from p to the outline of the circle.
double DistanceToCircle(PointF p, const Circle& circle);

// Distance from p to the outline of the arc.
double DistanceToArc(PointF p, const Arc& arc);

} // namespace measure
