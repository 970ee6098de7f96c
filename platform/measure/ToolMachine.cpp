// Mouse state machine of the measuring tools.
#include "platform/measure/ToolMachine.h"

namespace measure {

namespace {

bool IsSelectLike(Tool tool)
{
    // Decimal counts as Select here, so switching between the two keeps the selection in SetTool.
    return tool == Tool::Select || tool == Tool::Decimal;
}

bool IsOpenEnded(UnitKind kind)
{
    // These end on a double click, a polygon also on a click at its first vertex.
    return kind == UnitKind::Polygon || kind == UnitKind::Polyline;
}

// Clicks closer than this to the last point add nothing: an unmoved second click of a
// click-click line, or the double click that ends a polygon.
double MinSeparation(const HitSettings& hit)
{
    // With the default tolerance of 6 at zoom 1 this is 2 picture pixels; at zoom 2 the caller's
    // tolerance of 3 makes it 1.
    return hit.tolerance / 3.0;
}

} // namespace

void ToolMachine::SetTool(Tool tool, MeasureDocument& document)
{
    if (drag_)
        EndDrag(document, true);
    fixed_.clear();
    pressed_ = false;
    countSeries_.reset();
    if (!IsSelectLike(tool))
        selected_.reset();
    tool_ = tool;
}

void ToolMachine::Reset()
{
    fixed_.clear();
    pressed_ = false;
    // Dropped without writing the original back, since its reference may no longer name the same
    // unit.
    drag_.reset();
    selected_.reset();
    countSeries_.reset();
}

std::optional<Preview> ToolMachine::InProgress() const
{
    const auto kind = KindDrawnBy(tool_);
    if (!kind || fixed_.empty())
        return std::nullopt;
    // Finished points plus the mouse: after the first click of a line this is the click and the
    // cursor position.
    Preview preview {*kind, fixed_};
    preview.points.push_back(floating_);
    return preview;
}

MouseResult ToolMachine::Down(MeasureDocument& document, PointF p, const HitSettings& hit)
{
    switch (tool_) {
    case Tool::Select:
    case Tool::Decimal:
        return SelectDown(document, p, hit);
    case Tool::Delete:
        return DeleteDown(document, p, hit);
    case Tool::ClassCount: {
        MouseResult r;
        if (document.counters.AddMark(p))
            r.changed = r.redraw = r.countersChanged = true;
        return r;
    }
    case Tool::Count:
        return CountDown(document, p);
    case Tool::Annotation: {
        MouseResult r;
        r.annotationAt = p;
        return r;
    }
    default:
        break;
    }
    // Every tool reaching here has a kind (Calibrate as a line); pressed_ lets Up tell a drag from
    // a click.
    pressed_ = true;
    floating_ = p;
    if (fixed_.empty()) {
        fixed_.push_back(p);
        MouseResult r;
        r.redraw = true;
        return r;
    }
    return AddPoint(document, p, hit);
}

MouseResult ToolMachine::Up(MeasureDocument& document, PointF p, const HitSettings& hit)
{
    MouseResult r;
    if (drag_) {
        EndDrag(document, false);
        r.redraw = true;
        return r;
    }
    // A release at least half the tolerance from the first point, 3 pixels at zoom 1, is a drag
    // and adds the second point; a shorter one waits for a click.
    const bool wasPressed = pressed_;
    pressed_ = false;
    // Releasing a drag that started the shape places its second point.
    if (wasPressed && fixed_.size() == 1 && Distance(p, fixed_.front()) >= hit.tolerance / 2.0)
        return AddPoint(document, p, hit);
    return r;
}

MouseResult ToolMachine::Move(MeasureDocument& document, PointF p, const HitSettings&)
{
    MouseResult r;
    if (drag_) {
        // Rebuilt from the unit as it was at the press, so offsets never accumulate: a press at
        // (10,10) and a mouse at (13,8) shift every point by (3,-2).
        Unit moved = drag_->original;
        if (drag_->handle >= 0) {
            moved.points[static_cast<std::size_t>(drag_->handle)] = p;
        } else {
            const double dx = p.x - drag_->start.x, dy = p.y - drag_->start.y;
            for (PointF& q : moved.points)
                q = {q.x + dx, q.y + dy};
        }
        // A move that would leave the allowed range is not taken; the unit stays.
        if (document.layers.Replace(drag_->ref, std::move(moved)))
            r.changed = r.redraw = true;
        return r;
    }
    if (!fixed_.empty()) {
        floating_ = p;
        r.redraw = true;
    }
    return r;
}

MouseResult ToolMachine::DoubleClick(MeasureDocument& document, PointF p, const HitSettings& hit)
{
    const auto kind = KindDrawnBy(tool_);
    if (tool_ == Tool::Count) {
        // The first click of the double click placed a mark already; the second ends
        // the series, adding a mark only where it was elsewhere.
        MouseResult r;
        if (countSeries_) {
            const Unit* series = document.layers.Find(*countSeries_);
            if (series && Distance(series->points.back(), p) >= MinSeparation(hit))
                r = CountDown(document, p);
        } else {
            r = CountDown(document, p);
        }
        // The series ends whether or not a mark was added, so the next click starts a new one.
        countSeries_.reset();
        r.finished = true;
        r.redraw = true;
        return r;
    }
    if (kind && IsOpenEnded(*kind) && !fixed_.empty()) {
        // The double click's first click already went through Down, so this second one, at the
        // same spot, is usually dropped.
        if (Distance(p, fixed_.back()) >= MinSeparation(hit))
            fixed_.push_back(p);
        pressed_ = false;
        if (IsValidPointCount(*kind, fixed_.size()))
            return Commit(document);
        // Too few points for the kind: the whole shape is dropped rather than left waiting.
        MouseResult r = Cancel(document);
        return r;
    }
    // Elsewhere a double click is a second click: the framework reports it in place of
    // the second button press.
    return Down(document, p, hit);
}

MouseResult ToolMachine::Cancel(MeasureDocument& document)
{
    MouseResult r;
    if (drag_) {
        EndDrag(document, true);
        // Changed because Move wrote the dragged unit into the document, and EndDrag has just
        // written the original back.
        r.changed = r.redraw = true;
    }
    if (!fixed_.empty()) {
        fixed_.clear();
        r.redraw = true;
    }
    pressed_ = false;
    if (countSeries_) {
        countSeries_.reset();
        r.finished = true;
    }
    return r;
}

MouseResult ToolMachine::AddPoint(MeasureDocument& document, PointF p, const HitSettings& hit)
{
    MouseResult r;
    r.redraw = true;
    const UnitKind kind = *KindDrawnBy(tool_);
    if (Distance(p, fixed_.back()) < MinSeparation(hit))
        return r;
    // A polygon of three or more points closes on a click within the tolerance of its first
    // vertex, without adding that click.
    if (kind == UnitKind::Polygon && fixed_.size() >= 3
        && Distance(p, fixed_.front()) <= hit.tolerance)
        return Commit(document);
    fixed_.push_back(p);
    floating_ = p;
    const PointCount count = PointsOf(kind);
    // For a kind with a fixed count the click that reaches it commits the shape; open-ended kinds
    // keep collecting.
    if (count.fixed && fixed_.size() == count.minimum)
        return Commit(document);
    return r;
}

MouseResult ToolMachine::Commit(MeasureDocument& document)
{
    MouseResult r;
    r.redraw = true;
    Unit unit {*KindDrawnBy(tool_), fixed_, {}};
    // Three points on one line make no circle or arc: the last click is not taken and
    // the user places it again.
    if (MeasureValues(unit, 1.0).empty()) {
        fixed_.pop_back();
        return r;
    }
    // Cleared before any result: a calibration line or a unit that AddUnit refuses is still gone
    // from the preview.
    fixed_.clear();
    pressed_ = false;
    if (tool_ == Tool::Calibrate) {
        // The calibration line is never stored as a unit; only its pixel length goes to the
        // caller.
        r.calibrationPixels = Distance(unit.points[0], unit.points[1]);
        r.finished = true;
        return r;
    }
    if (document.layers.AddUnit(std::move(unit))) {
        r.changed = true;
        r.finished = true;
    }
    return r;
}

MouseResult ToolMachine::SelectDown(MeasureDocument& document, PointF p, const HitSettings& hit)
{
    MouseResult r;
    r.redraw = true;
    // Handles of the selected unit come first, so that a handle lying over another
    // unit can still be taken.
    std::optional<Hit> found;
    if (selected_) {
        if (const Unit* unit = document.layers.Find(*selected_);
            unit && document.layers.At(selected_->layer).visible) {
            const int handle = HandleAt(*unit, p, hit.tolerance);
            if (handle >= 0)
                found = Hit {*selected_, handle};
        }
    }
    if (!found)
        found = HitTestUnits(document.layers, p, hit.tolerance, hit.textBox);
    if (!found) {
        selected_.reset();
        return r;
    }
    selected_ = found->ref;
    // Any hit starts a drag, even a plain click; a release without movement ends it with the unit
    // unchanged.
    drag_ = Drag {found->ref, found->handle, p, *document.layers.Find(found->ref)};
    return r;
}

MouseResult ToolMachine::CountDown(MeasureDocument& document, PointF p)
{
    MouseResult r;
    if (countSeries_) {
        const Unit* series = document.layers.Find(*countSeries_);
        // The series is grown only while its reference still resolves to a Count unit; otherwise a
        // new series starts.
        if (series && series->kind == UnitKind::Count) {
            Unit grown = *series;
            grown.points.push_back(p);
            if (document.layers.Replace(*countSeries_, std::move(grown)))
                r.changed = r.redraw = true;
            return r;
        }
    }
    if (document.layers.AddUnit(Unit {UnitKind::Count, {p}, {}})) {
        const int layer = document.layers.CurrentIndex();
        // The new unit is referred to as the last of the current layer, where later clicks grow it
        // through Replace.
        countSeries_
            = UnitRef {layer, static_cast<int>(document.layers.At(layer).units.size()) - 1};
        r.changed = r.redraw = true;
    }
    return r;
}

MouseResult ToolMachine::DeleteDown(MeasureDocument& document, PointF p, const HitSettings& hit)
{
    MouseResult r;
    // Units take precedence over counter marks at the same spot.
    if (const auto found = HitTestUnits(document.layers, p, hit.tolerance, hit.textBox)) {
        document.layers.Remove(found->ref);
        // Stored references are dropped, since they may no longer name the same units.
        selected_.reset();
        countSeries_.reset();
        r.changed = r.redraw = r.finished = true;
    } else if (document.counters.RemoveMarkNear(p, hit.tolerance)) {
        r.changed = r.redraw = r.countersChanged = r.finished = true;
    }
    return r;
}

void ToolMachine::EndDrag(MeasureDocument& document, bool putBack)
{
    if (drag_ && putBack)
        document.layers.Replace(drag_->ref, drag_->original);
    drag_.reset();
}

} // namespace measure
