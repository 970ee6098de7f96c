// Plane geometry of the measuring tools.
#include "platform/measure/Geometry.h"

#include <algorithm>
#include <cmath>

namespace measure {

double Distance(PointF a, PointF b)
{
    // hypot avoids overflow and underflow when squaring large or tiny differences.
    return std::hypot(b.x - a.x, b.y - a.y);
}

double PathLength(std::span<const PointF> points, bool closed)
{
    double length = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i)
        length += Distance(points[i - 1], points[i]);
    // The closing edge is added only for three or more points; for two points it would count the
    // same segment twice.
    if (closed && points.size() > 2)
        length += Distance(points.back(), points.front());
    return length;
}

double PolygonArea(std::span<const PointF> points)
{
    if (points.size() < 3)
        return 0.0;
    // Coordinates are taken relative to the first vertex so that pictures far from the
    // origin keep their precision.
    const PointF origin = points.front();
    double twiceArea = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const PointF p = points[i];
        const PointF q = points[(i + 1) % points.size()];
        // This is the shoelace formula, with the modulo supplying the edge back to the first
        // vertex. The square (0,0), (2,0), (2,2), (0,2) gives twiceArea 8 and area 4. Taking the
        // absolute value makes either winding direction positive.
        twiceArea += (p.x - origin.x) * (q.y - origin.y) - (q.x - origin.x) * (p.y - origin.y);
    }
    return std::abs(twiceArea) * 0.5;
}

double AngleDegrees(PointF a, PointF vertex, PointF b)
{
    const double ux = a.x - vertex.x, uy = a.y - vertex.y;
    const double vx = b.x - vertex.x, vy = b.y - vertex.y;
    // An arm of zero length has no direction, so the angle is 0.
    if ((ux == 0.0 && uy == 0.0) || (vx == 0.0 && vy == 0.0))
        return 0.0;
    // atan2 of the cross and dot products stays accurate near 0 and 180 degrees, where
    // acos of the normalised dot product loses digits.
    const double radians = std::atan2(std::abs(ux * vy - uy * vx), ux * vx + uy * vy);
    return radians * 180.0 / kPi;
}

std::optional<Circle> CircleThrough(PointF a, PointF b, PointF c)
{
    const double bx = b.x - a.x, by = b.y - a.y;
    const double cx = c.x - a.x, cy = c.y - a.y;
    // d is twice the cross product of the two offsets and is 0 for collinear points. The test
    // compares it against the square of the points' spread, so the tolerance scales with the
    // picture's coordinates.
    const double d = 2.0 * (bx * cy - by * cx);
    const double scale = std::max({std::abs(bx), std::abs(by), std::abs(cx), std::abs(cy)});
    if (scale == 0.0 || std::abs(d) <= 1e-9 * scale * scale)
        return std::nullopt;
    const double b2 = bx * bx + by * by;
    const double c2 = cx * cx + cy * cy;
    // The centre is solved relative to a and shifted back when the circle is built.
    const double ux = (cy * b2 - by * c2) / d;
    const double uy = (bx * c2 - cx * b2) / d;
    return Circle {{a.x + ux, a.y + uy}, std::hypot(ux, uy)};
}

namespace {

double NormalisedAngle(double radians)
{
    // fmod keeps the sign of its first argument, so a negative remainder is moved into [0, 2π).
    double r = std::fmod(radians, 2.0 * kPi);
    if (r < 0.0)
        r += 2.0 * kPi;
    return r;
}

} // namespace

std::optional<Arc> ArcThrough(PointF start, PointF through, PointF end)
{
    const auto circle = CircleThrough(start, through, end);
    if (!circle)
        return std::nullopt;
    const PointF c = circle->centre;
    const double a0 = std::atan2(start.y - c.y, start.x - c.x);
    const double toThrough = NormalisedAngle(std::atan2(through.y - c.y, through.x - c.x) - a0);
    const double toEnd = NormalisedAngle(std::atan2(end.y - c.y, end.x - c.x) - a0);
    // Turning positively from the start reaches the end before the middle point when
    // the arc really runs the other way round.
    const double sweep = toThrough <= toEnd ? toEnd : toEnd - 2.0 * kPi;
    return Arc {*circle, a0, sweep};
}

PointF ProjectOntoLine(PointF p, PointF a, PointF b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    if (len2 == 0.0)
        return a;
    // t is not clamped, so the projection can fall beyond either end of a–b.
    const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
    return {a.x + t * dx, a.y + t * dy};
}

double DistanceToLine(PointF p, PointF a, PointF b)
{
    const double len = Distance(a, b);
    if (len == 0.0)
        return Distance(p, a);
    // The absolute cross product is twice the area of the triangle p, a, b; dividing by the base
    // length gives its height.
    return std::abs((b.x - a.x) * (a.y - p.y) - (a.x - p.x) * (b.y - a.y)) / len;
}

double DistanceToSegment(PointF p, PointF a, PointF b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    if (len2 == 0.0)
        return Distance(p, a);
    // Clamping t to 0..1 keeps the nearest point on the segment itself.
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
    return Distance(p, {a.x + t * dx, a.y + t * dy});
}

double DistanceToCircle(PointF p, const Circle& circle)
{
    return std::abs(Distance(p, circle.centre) - circle.radius);
}

double DistanceToArc(PointF p, const Arc& arc)
{
    const PointF c = arc.circle.centre;
    const double r = arc.circle.radius;
    const double angle = std::atan2(p.y - c.y, p.x - c.x);
    double offset = NormalisedAngle(angle - arc.startAngle);
    bool within = false;
    if (arc.sweep >= 0.0) {
        within = offset <= arc.sweep;
    } else {
        offset = NormalisedAngle(arc.startAngle - angle);
        within = offset <= -arc.sweep;
    }
    if (within)
        return std::abs(Distance(p, c) - r);
    // Outside the arc's angular range, the nearest point of the arc is one of its two endpoints.
    const PointF s {c.x + r * std::cos(arc.startAngle), c.y + r * std::sin(arc.startAngle)};
    const double endAngle = arc.startAngle + arc.sweep;
    const PointF e {c.x + r * std::cos(endAngle), c.y + r * std::sin(endAngle)};
    return std::min(Distance(p, s), Distance(p, e));
}

} // namespace measure
