// Hit testing of units and their handles.
#include "platform/measure/HitTest.h"

#include <algorithm>
#include <limits>

namespace measure {

namespace {

// Returns the smallest distance from p to the segments joining consecutive points, so an empty
// span gives infinity and is never hit. For one point it gives the plain distance to that point.
double DistanceToPath(std::span<const PointF> points, bool closed, PointF p)
{
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 1; i < points.size(); ++i)
        best = std::min(best, DistanceToSegment(p, points[i - 1], points[i]));
    // The closing edge is added only for three or more points, because with two points it would
    // repeat the single segment already measured.
    if (closed && points.size() > 2)
        best = std::min(best, DistanceToSegment(p, points.back(), points.front()));
    // One point has no segments, so the loop above left infinity; the distance to the point itself
    // replaces it.
    if (points.size() == 1)
        best = Distance(p, points.front());
    return best;
}

// Nearest of the separate points, with no segments between them; an empty span gives infinity.
double DistanceToPoints(std::span<const PointF> points, PointF p)
{
    double best = std::numeric_limits<double>::infinity();
    for (const PointF& q : points)
        best = std::min(best, Distance(p, q));
    return best;
}

// Counts the text's lines and the characters in its longest line, then tests whether p lies in the
// box from the anchor to anchor + (longest × textBox.x, lines × textBox.y). For example, "ab\ncde"
// gives 2 lines, longest 3. It relies on the unit having at least one point, because it reads
// points.front().
bool InsideAnnotationLabel(const Unit& unit, PointF p, PointF textBox)
{
    // The label is drawn to the right of and below its anchor, one line per text line.
    std::size_t lines = 1, longest = 0, current = 0;
    for (const char c : unit.text) {
        if (c == '\n') {
            ++lines;
            current = 0;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            longest = std::max(longest, ++current);
        }
    }
    const PointF a = unit.points.front();
    return p.x >= a.x && p.y >= a.y && p.x <= a.x + textBox.x * static_cast<double>(longest)
        && p.y <= a.y + textBox.y * static_cast<double>(lines);
}

} // namespace

// Moves the line p[0]–p[1] by the offset from the foot of p[2] to p[2]. For example, p = (0,0),
// (10,0), (3,5) gives foot (3,0), offset (0,5) and the second line (0,5)–(10,5). It needs at least
// three points.
std::pair<PointF, PointF> ParallelSecondLine(const Unit& unit)
{
    const auto& p = unit.points;
    const PointF foot = ProjectOntoLine(p[2], p[0], p[1]);
    const double dx = p[2].x - foot.x, dy = p[2].y - foot.y;
    return {{p[0].x + dx, p[0].y + dy}, {p[1].x + dx, p[1].y + dy}};
}

double DistanceToUnit(const Unit& unit, PointF p)
{
    const auto& pts = unit.points;
    // A count the kind does not accept is measured as an open path, so the cases below index
    // points only when the count passed this check.
    if (!IsValidPointCount(unit.kind, pts.size()))
        return DistanceToPath(pts, false, p);
    switch (unit.kind) {
    case UnitKind::Line:
    case UnitKind::Polyline:
        return DistanceToPath(pts, false, p);
    case UnitKind::Polygon:
        return DistanceToPath(pts, true, p);
    case UnitKind::Rectangle: {
        // The two points are opposite corners; the four corners are listed in order around the
        // rectangle so that the closed path follows its edges.
        const PointF corners[4] = {pts[0], {pts[1].x, pts[0].y}, pts[1], {pts[0].x, pts[1].y}};
        return DistanceToPath(corners, true, p);
    }
    case UnitKind::TwoPointCircle:
        return DistanceToCircle(p, {pts[0], Distance(pts[0], pts[1])});
    case UnitKind::DiameterCircle: {
        // For example, ends (0,0) and (4,0) give centre (2,0) and radius 2.
        const PointF centre {(pts[0].x + pts[1].x) / 2, (pts[0].y + pts[1].y) / 2};
        return DistanceToCircle(p, {centre, Distance(pts[0], pts[1]) / 2});
    }
    case UnitKind::ThreePointCircle:
        if (const auto c = CircleThrough(pts[0], pts[1], pts[2]))
            return DistanceToCircle(p, *c);
        // The points lie (nearly) on one line, so no circle exists and the unit is picked along
        // its polyline instead.
        return DistanceToPath(pts, false, p);
    case UnitKind::Arc:
        if (const auto arc = ArcThrough(pts[0], pts[1], pts[2]))
            return DistanceToArc(p, *arc);
        return DistanceToPath(pts, false, p);
    case UnitKind::Angle:
        // pts[1] is the vertex; only the two arms are tested.
        return std::min(DistanceToSegment(p, pts[1], pts[0]), DistanceToSegment(p, pts[1], pts[2]));
    case UnitKind::Count:
    case UnitKind::Annotation:
        return DistanceToPoints(pts, p);
    case UnitKind::Parallel: {
        const auto [q0, q1] = ParallelSecondLine(unit);
        return std::min(DistanceToSegment(p, pts[0], pts[1]), DistanceToSegment(p, q0, q1));
    }
    case UnitKind::Perpendicular: {
        // Besides the base segment and the drop from pts[2] to its foot, the segments from each
        // base end to the foot are tested. This way an extension drawn past the base, when the
        // foot lies outside it, can also be picked.
        const PointF foot = ProjectOntoLine(pts[2], pts[0], pts[1]);
        return std::min({DistanceToSegment(p, pts[0], pts[1]), DistanceToSegment(p, pts[2], foot),
            DistanceToSegment(p, pts[0], foot), DistanceToSegment(p, pts[1], foot)});
    }
    case UnitKind::Concentric:
        // Both circles share the centre pts[0]; their radii reach to pts[1] and pts[2].
        return std::min(DistanceToCircle(p, {pts[0], Distance(pts[0], pts[1])}),
            DistanceToCircle(p, {pts[0], Distance(pts[0], pts[2])}));
    }
    // Reached only for a kind value outside the cases above; infinity means such a unit is never
    // hit.
    return std::numeric_limits<double>::infinity();
}

// The comparison is inclusive, so a point exactly at `tolerance` counts. On equal distances the
// later point wins: with tolerance 5 and points 0 and 2 both 3 away, the result is 2.
int HandleAt(const Unit& unit, PointF p, double tolerance)
{
    int best = -1;
    double bestDistance = tolerance;
    for (std::size_t i = 0; i < unit.points.size(); ++i) {
        const double d = Distance(unit.points[i], p);
        if (d <= bestDistance) {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    return best;
}

std::optional<Hit> HitTestUnits(const LayerSet& layers, PointF p, double tolerance, PointF textBox)
{
    // Layers and units are walked from last to first, so the first match is the one drawn on top;
    // hidden layers are skipped whole.
    for (int l = layers.Count() - 1; l >= 0; --l) {
        const Layer& layer = layers.At(l);
        if (!layer.visible)
            continue;
        for (int u = static_cast<int>(layer.units.size()) - 1; u >= 0; --u) {
            const Unit& unit = layer.units[static_cast<std::size_t>(u)];
            // Handles are tried before the body of the same unit only. A unit higher up still wins
            // with its body over a handle of a unit below.
            const int handle = HandleAt(unit, p, tolerance);
            if (handle >= 0)
                return Hit {{l, u}, handle};
            // For an annotation, a click inside its label box counts even when it is far from the
            // anchor point.
            if (DistanceToUnit(unit, p) <= tolerance
                || (unit.kind == UnitKind::Annotation && InsideAnnotationLabel(unit, p, textBox)))
                return Hit {{l, u}, -1};
        }
    }
    return std::nullopt;
}

} // namespace measure
