// QPainter drawing of measurements.
#include "platform/measure/MeasureRenderer.h"

#include "platform/measure/HitTest.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>

namespace measure {

namespace {

// Finished units are stroked in this colour and the shape being drawn in kPreviewColor; the halo
// and label background carry alpha, so the picture still shows faintly through them.
const QColor kUnitColor(255, 48, 48);
const QColor kPreviewColor(255, 200, 0);
const QColor kHaloColor(0, 0, 0, 140);
const QColor kLabelBackground(0, 0, 0, 150);
const QColor kLabelText(255, 255, 255);

// Holds the picture-to-painter mapping and one shared font, so every helper below maps picture
// points through S and sizes labels with the same metrics. It keeps a reference to the painter, so
// it must not outlive the DrawMeasurements call that builds it.
class Canvas
{
public:
    Canvas(QPainter& painter, QPointF origin, double scale)
        : painter_(painter)
        , origin_(origin)
        , scale_(scale)
    {
        // The font is set on the painter once and its metrics are taken for the painter's device,
        // so the boxes measured in Label fit the text drawn into them; metrics_ is an optional so
        // that it can be built here, after the font.
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(12);
        painter_.setFont(font);
        metrics_.emplace(font, painter_.device());
    }

    // Scales first, then shifts by the origin: with origin (10, 20) and scale 2, picture point (3,
    // 4) lands at (16, 28).
    QPointF S(PointF p) const { return {origin_.x() + p.x * scale_, origin_.y() + p.y * scale_}; }
    double Scale() const { return scale_; }
    QPainter& Painter() { return painter_; }

    // Every outline is drawn twice, a dark halo under the colour, so it stays visible
    // over bright and dark specimens alike.
    void Stroke(const QPainterPath& path, const QColor& color, bool dashed = false)
    {
        painter_.setBrush(Qt::NoBrush);
        // Cosmetic pens keep their 3 and 1.5 pixel widths whatever transform the painter has, so
        // the halo shows 0.75 pixel on each side of the coloured line.
        QPen halo(kHaloColor, 3.0);
        halo.setCosmetic(true);
        painter_.setPen(halo);
        painter_.drawPath(path);
        QPen pen(color, 1.5, dashed ? Qt::DashLine : Qt::SolidLine);
        pen.setCosmetic(true);
        painter_.setPen(pen);
        painter_.drawPath(path);
    }

    // Stacks the lines in a rounded dark box whose top-left corner is the anchor, 6 pixels wider
    // than the widest line and 2 taller than the lines together, leaving a 3 pixel margin at the
    // left and 1 at the top. An empty list draws nothing, which is how a unit with no values ends
    // up unlabelled.
    void Label(QPointF anchor, const QStringList& lines)
    {
        if (lines.isEmpty())
            return;
        const double lineHeight = metrics_->height();
        double width = 0;
        for (const QString& line : lines)
            width = std::max(width, metrics_->horizontalAdvance(line));
        QRectF box(anchor, QSizeF(width + 6, lineHeight * lines.size() + 2));
        // A label that would leave the painter's area is moved back inside it, so the
        // values of a unit near the picture's right or bottom edge stay readable.
        const QRectF area = painter_.window();
        if (box.right() > area.right())
            box.moveRight(std::max(area.right(), area.left() + box.width()));
        if (box.bottom() > area.bottom())
            box.moveBottom(std::max(area.bottom(), area.top() + box.height()));
        painter_.setPen(Qt::NoPen);
        painter_.setBrush(kLabelBackground);
        painter_.drawRoundedRect(box, 3, 3);
        painter_.setPen(kLabelText);
        // Each baseline is the line's top plus the font ascent, and line i starts lineHeight * i
        // below the first.
        for (int i = 0; i < lines.size(); ++i)
            painter_.drawText(
                QPointF(box.left() + 3, box.top() + 1 + metrics_->ascent() + lineHeight * i),
                lines[i]);
    }

    // A white 7 pixel square centred on the point, the same size at any zoom, marks each point of
    // the selected unit and of the preview.
    void Handle(PointF p)
    {
        const QPointF c = S(p);
        painter_.setPen(QPen(Qt::black, 1));
        painter_.setBrush(Qt::white);
        painter_.drawRect(QRectF(c.x() - 3.5, c.y() - 3.5, 7, 7));
    }

private:
    QPainter& painter_;
    QPointF origin_;
    double scale_;
    std::optional<QFontMetricsF> metrics_;
};

// Works in painter coordinates; no points give an empty path, one point only a moveTo, and
// `closed` adds the segment back to the first point.
QPainterPath Polyline(const Canvas& c, const std::vector<PointF>& points, bool closed)
{
    QPainterPath path;
    if (points.empty())
        return path;
    path.moveTo(c.S(points.front()));
    for (std::size_t i = 1; i < points.size(); ++i)
        path.lineTo(c.S(points[i]));
    if (closed)
        path.closeSubpath();
    return path;
}

void AddCircle(QPainterPath& path, const Canvas& c, const Circle& circle)
{
    // The radius is scaled by the same factor S applies to coordinates, so the circle stays on its
    // points at every zoom.
    const double r = circle.radius * c.Scale();
    path.addEllipse(c.S(circle.centre), r, r);
}

void AddArc(
    QPainterPath& path, const Canvas& c, PointF centre, double radius, double start, double sweep)
{
    // Sampled, so that the arc follows the same angle convention as the geometry.
    const double screenRadius = radius * c.Scale();
    // One step per about 4 screen pixels of arc, from 8 to 720 steps: a quarter turn (sweep about
    // 1.571) at a screen radius of 100 gives 39 steps, at a radius of 5 it gives 1, which is
    // raised to 8.
    const int steps = std::clamp(static_cast<int>(std::abs(sweep) * screenRadius / 4.0), 8, 720);
    for (int i = 0; i <= steps; ++i) {
        // Because i runs up to steps inclusive, the last sample falls exactly at start + sweep; a
        // negative sweep walks the other way round.
        const double a = start + sweep * i / steps;
        const QPointF q = c.S({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
        if (i == 0)
            path.moveTo(q);
        else
            path.lineTo(q);
    }
}

// Uses the snapshot's calibration and decimals, so the labels match what the measurements list
// shows for the same state.
QStringList Lines(const Unit& unit, const RenderState& state)
{
    QStringList lines;
    for (const std::string& line :
        ValueLines(unit, state.calibration.perPixel, state.decimals, state.calibration.unitName))
        lines << QString::fromStdString(line);
    return lines;
}

PointF Mid(PointF a, PointF b)
{
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

// Builds one path and one label anchor per kind, then strokes and labels it after the switch.
// Count and Annotation draw their own markers and return early, and Parallel strokes its dashed
// link first. The indexing into the points assumes the unit has the point count its kind needs,
// which DrawPreview checks before calling here.
void DrawUnit(
    Canvas& c, const Unit& unit, const RenderState& state, const QColor& color, bool dashed)
{
    const auto& p = unit.points;
    QPainterPath path;
    QPointF labelAt;
    // Labels sit 6 screen pixels right of and below their anchor, whatever the zoom.
    const QPointF offset(6, 6);
    switch (unit.kind) {
    case UnitKind::Line:
    case UnitKind::Polyline:
        path = Polyline(c, p, false);
        // A line is labelled at its midpoint and a polyline at its last point.
        labelAt = c.S(unit.kind == UnitKind::Line ? Mid(p[0], p[1]) : p.back()) + offset;
        break;
    case UnitKind::Polygon: {
        path = Polyline(c, p, true);
        // The anchor is the mean of the vertices, summed as each point divided by the count: for
        // (0,0), (6,0), (0,3) it is (2,1).
        PointF mean;
        for (const PointF& q : p)
            mean = {mean.x + q.x / p.size(), mean.y + q.y / p.size()};
        labelAt = c.S(mean);
        break;
    }
    case UnitKind::Rectangle:
        // normalized() lets the two corners come in any order; the label goes at the corner with
        // the larger x and y.
        path.addRect(QRectF(c.S(p[0]), c.S(p[1])).normalized());
        labelAt = c.S({std::max(p[0].x, p[1].x), std::max(p[0].y, p[1].y)}) + offset;
        break;
    case UnitKind::TwoPointCircle:
    case UnitKind::DiameterCircle:
    case UnitKind::ThreePointCircle: {
        std::optional<Circle> circle;
        if (unit.kind == UnitKind::TwoPointCircle)
            circle = Circle {p[0], Distance(p[0], p[1])};
        else if (unit.kind == UnitKind::DiameterCircle)
            circle = Circle {Mid(p[0], p[1]), Distance(p[0], p[1]) / 2};
        else
            circle = CircleThrough(p[0], p[1], p[2]);
        // Only the three-point kind can yield no circle, for collinear points; its values are then
        // empty as well, so Label draws nothing and the unset labelAt is never used.
        if (!circle) {
            path = Polyline(c, p, false);
            break;
        }
        AddCircle(path, c, *circle);
        // The segment from p[0] to p[1] is the diameter of a DiameterCircle and the radius of a
        // TwoPointCircle; the three-point circle gets no segment.
        if (unit.kind == UnitKind::DiameterCircle) {
            path.moveTo(c.S(p[0]));
            path.lineTo(c.S(p[1]));
        } else if (unit.kind == UnitKind::TwoPointCircle) {
            path.moveTo(c.S(p[0]));
            path.lineTo(c.S(p[1]));
        }
        // Offsetting by 0.72 of the radius on both axes puts the anchor about 1.02 radii from the
        // centre along the diagonal.
        labelAt = c.S({circle->centre.x + circle->radius * 0.72,
                      circle->centre.y + circle->radius * 0.72})
            + offset;
        break;
    }
    case UnitKind::Angle: {
        path = Polyline(c, {p[0], p[1], p[2]}, false);
        // a0 points from the vertex to the first arm; the sweep to the second arm is wrapped into
        // [-π, π] so the arc marks the smaller angle. With arms at 170° and -170° the raw sweep of
        // -340° wraps to +20°.
        const double a0 = std::atan2(p[0].y - p[1].y, p[0].x - p[1].x);
        double sweep = std::atan2(p[2].y - p[1].y, p[2].x - p[1].x) - a0;
        while (sweep > kPi)
            sweep -= 2 * kPi;
        while (sweep < -kPi)
            sweep += 2 * kPi;
        // Dividing by the scale makes the arc 18 screen pixels from the vertex at any zoom.
        AddArc(path, c, p[1], 18.0 / c.Scale(), a0, sweep);
        labelAt = c.S(p[1]) + offset;
        break;
    }
    case UnitKind::Arc:
        if (const auto arc = ArcThrough(p[0], p[1], p[2])) {
            AddArc(path, c, arc->circle.centre, arc->circle.radius, arc->startAngle, arc->sweep);
        } else {
            // When the three points give no arc, they are joined by straight segments instead.
            path = Polyline(c, p, false);
        }
        labelAt = c.S(p[2]) + offset;
        break;
    case UnitKind::Parallel: {
        // The dashed link from the first line's midpoint to its foot on the second line is stroked
        // here, before the solid lines after the switch, and the label sits halfway along it.
        const auto [q0, q1] = ParallelSecondLine(unit);
        path = Polyline(c, {p[0], p[1]}, false);
        path.addPath(Polyline(c, {q0, q1}, false));
        const PointF m = Mid(p[0], p[1]);
        const PointF foot = ProjectOntoLine(m, q0, q1);
        QPainterPath link = Polyline(c, {m, foot}, false);
        c.Stroke(link, color, true);
        labelAt = c.S(Mid(m, foot)) + offset;
        break;
    }
    case UnitKind::Perpendicular: {
        const PointF foot = ProjectOntoLine(p[2], p[0], p[1]);
        path = Polyline(c, {p[0], p[1]}, false);
        // The line is extended to the foot when the point lies beyond its ends.
        path.addPath(Polyline(c, {p[0], foot}, false));
        // The segment from the measured point to its foot, whose length is the Distance value.
        path.addPath(Polyline(c, {p[2], foot}, false));
        labelAt = c.S(Mid(p[2], foot)) + offset;
        break;
    }
    case UnitKind::Concentric: {
        const double r1 = Distance(p[0], p[1]), r2 = Distance(p[0], p[2]);
        AddCircle(path, c, {p[0], r1});
        AddCircle(path, c, {p[0], r2});
        path.moveTo(c.S(p[0]));
        // The radius line goes to whichever circle point lies farther from the centre.
        path.lineTo(c.S(r1 > r2 ? p[1] : p[2]));
        labelAt
            = c.S({p[0].x + std::max(r1, r2) * 0.72, p[0].y + std::max(r1, r2) * 0.72}) + offset;
        break;
    }
    case UnitKind::Count: {
        QPainter& painter = c.Painter();
        // Each point gets a dot and its 1-based number in its own small label above and to the
        // right; the return below means no path is stroked and no value label is drawn.
        for (std::size_t i = 0; i < p.size(); ++i) {
            const QPointF q = c.S(p[i]);
            painter.setPen(QPen(kHaloColor, 1));
            painter.setBrush(color);
            painter.drawEllipse(q, 4.0, 4.0);
            c.Label(q + QPointF(5, -16), {QString::number(i + 1)});
        }
        return;
    }
    case UnitKind::Annotation: {
        QPainter& painter = c.Painter();
        painter.setPen(QPen(kHaloColor, 1));
        painter.setBrush(color);
        painter.drawEllipse(c.S(p[0]), 3.0, 3.0);
        // The text is split at line breaks into label lines, anchored on the point itself with no
        // offset.
        c.Label(c.S(p[0]), QString::fromStdString(unit.text).split(QLatin1Char('\n')));
        return;
    }
    }
    c.Stroke(path, color, dashed);
    c.Label(labelAt, Lines(unit, state));
}

void DrawPreview(Canvas& c, const Preview& preview, const RenderState& state)
{
    const Unit unit {preview.kind, preview.points, {}};
    // A preview with a full point count is drawn like a finished unit, dashed and yellow. The size
    // check keeps one-point kinds such as Count and Annotation out of DrawUnit, so while
    // previewing they show only a handle.
    if (IsValidPointCount(preview.kind, preview.points.size()) && preview.points.size() >= 2) {
        DrawUnit(c, unit, state, kPreviewColor, true);
        return;
    }
    const bool closed = preview.kind == UnitKind::Polygon;
    // Otherwise the points so far are joined with a dashed line; a polygon is closed only once it
    // has more than two points.
    c.Stroke(Polyline(c, preview.points, closed && preview.points.size() > 2), kPreviewColor, true);
    for (const PointF& p : preview.points)
        c.Handle(p);
}

void DrawCountMarks(Canvas& c, const CounterSet& counters)
{
    QPainter& painter = c.Painter();
    // Counter marks are drawn unnumbered as 5 pixel dots in their class colour, each with a white
    // cross.
    for (const CountMark& mark : counters.Marks()) {
        const QPointF q = c.S(mark.point);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(CounterClassColor(mark.classIndex));
        painter.drawEllipse(q, 5.0, 5.0);
        painter.setPen(QPen(Qt::white, 1));
        painter.drawLine(q + QPointF(-2.5, 0), q + QPointF(2.5, 0));
        painter.drawLine(q + QPointF(0, -2.5), q + QPointF(0, 2.5));
    }
}

void DrawScaleBar(Canvas& c, const RenderState& state)
{
    const double length = ScaleBarLength(state.calibration.perPixel, c.Scale(), 120.0);
    if (length <= 0)
        return;
    // Dividing the calibrated length by perPixel gives picture pixels, and multiplying by the
    // scale gives painter pixels: a length of 20 at 0.5 per pixel and scale 2 is 80 pixels.
    const double screen = length / state.calibration.perPixel * c.Scale();
    QPainter& painter = c.Painter();
    const QRectF window = painter.window();
    // The bar starts 20 pixels in from the bottom-left corner of the painter's window, and its
    // label sits 28 pixels above it.
    const QPointF left(window.left() + 20, window.bottom() - 20);
    const QPointF right = left + QPointF(screen, 0);
    QPainterPath path;
    path.moveTo(left + QPointF(0, -6));
    path.lineTo(left + QPointF(0, 6));
    path.moveTo(left);
    path.lineTo(right);
    path.moveTo(right + QPointF(0, -6));
    path.lineTo(right + QPointF(0, 6));
    c.Stroke(path, Qt::white);
    // Lengths below 1 get 6 decimals and the rest none. Trimming only runs when there is a decimal
    // point, so "0.050000" becomes "0.05" while the zeros of "20" stay.
    const QString text = QString::fromStdString(FormatFixed(length, length < 1 ? 6 : 0));
    QString trimmed = text;
    if (trimmed.contains(QLatin1Char('.'))) {
        while (trimmed.endsWith(QLatin1Char('0')))
            trimmed.chop(1);
        if (trimmed.endsWith(QLatin1Char('.')))
            trimmed.chop(1);
    }
    c.Label(left + QPointF(0, -28),
        {trimmed + QLatin1Char(' ') + QString::fromStdString(state.calibration.unitName)});
}

} // namespace

QColor CounterClassColor(int classIndex)
{
    static const QColor colors[kCounterClasses] = {QColor(255, 40, 40), QColor(40, 210, 40),
        QColor(50, 130, 255), QColor(255, 220, 0), QColor(230, 60, 230)};
    // Indices outside the table are clamped, so -1 gives the first colour and any index past the
    // end gives the last.
    return colors[std::clamp(classIndex, 0, kCounterClasses - 1)];
}

double ScaleBarLength(double perPixel, double scale, double targetScreenPixels)
{
    // Written as !(x > 0), the checks reject NaN as well as zero and negative values; 0 tells
    // DrawScaleBar to draw nothing.
    if (!(perPixel > 0) || !(scale > 0) || !std::isfinite(perPixel) || !std::isfinite(scale))
        return 0;
    // The target is the calibrated length that targetScreenPixels would cover. With perPixel 0.5
    // and scale 2, 120 pixels give 30; the power is 10, and of 10, 20, 50 and 100 the nearest is
    // 20. Because the comparison is strict, a tie keeps the smaller candidate.
    const double target = targetScreenPixels / scale * perPixel;
    const double power = std::pow(10.0, std::floor(std::log10(target)));
    double best = power;
    for (const double step : {1.0, 2.0, 5.0, 10.0})
        if (std::abs(step * power - target) < std::abs(best - target))
            best = step * power;
    return best;
}

void DrawMeasurements(QPainter& painter, const RenderState& state, QPointF origin, double scale)
{
    // A zero, negative or non-finite scale draws nothing at all.
    if (!(scale > 0) || !std::isfinite(scale))
        return;
    // save() and restore() enclose every pen, brush, font and hint change, so the caller's painter
    // comes back unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    Canvas c(painter, origin, scale);
    // The drawing order sets the stacking: units, then counter marks, then selection handles, then
    // the preview and the scale bar on top.
    if (state.document) {
        const LayerSet& layers = state.document->layers;
        for (const Layer& layer : layers.Layers()) {
            if (!layer.visible)
                continue;
            for (const Unit& unit : layer.units)
                DrawUnit(c, unit, state, kUnitColor, false);
        }
        DrawCountMarks(c, state.document->counters);
        // Handles are shown only when the selected layer index is valid, that layer is visible and
        // Find returns a unit.
        if (state.selected && layers.IsValidIndex(state.selected->layer)
            && layers.At(state.selected->layer).visible)
            if (const Unit* unit = layers.Find(*state.selected))
                for (const PointF& p : unit->points)
                    c.Handle(p);
    }
    if (state.preview)
        DrawPreview(c, *state.preview, state);
    if (state.scaleLine)
        DrawScaleBar(c, state);
    painter.restore();
}

} // namespace measure
