// The mouse state machine of the measuring tools, in picture coordinates (Qt-free).
//
// Two-point shapes are drawn either by dragging or by two clicks; shapes of three
// points take a drag or two clicks for their first two points and a click for the
// third; polygons and polylines take a click per vertex and end with a double click
// (a polygon also closes on a click on its first vertex). Cancel (Escape or a right
// click) drops a shape being drawn, or puts back a unit being dragged.
#pragma once

#include "platform/measure/HitTest.h"
#include "platform/measure/MeasureDocument.h"
#include "platform/measure/ToolCodes.h"

#include <optional>
#include <vector>

namespace measure {

// Sizes of the mouse's reach in picture pixels, from the current zoom.
struct HitSettings
{
    double tolerance = 6.0; // how near the mouse must come to a unit or handle
    PointF textBox {7.0, 15.0}; // one character and one line of an annotation label
};

struct MouseResult
{
    bool changed = false; // the document changed
    bool redraw = false; // something drawn changed (the document, a preview, a selection)
    bool countersChanged = false;
    bool finished = false; // one use of the tool is complete (the keep-tool rule)
    std::optional<PointF> annotationAt; // the caller asks for the label's text
    std::optional<double> calibrationPixels; // length of a finished calibration line
};

// A shape being drawn: its finished points and the one following the mouse.
struct Preview
{
    UnitKind kind = UnitKind::Line;
    std::vector<PointF> points;
};

class ToolMachine
{
public:
    // Abandons any shape or drag in progress (a drag is put back).
    void SetTool(Tool tool, MeasureDocument& document);
    Tool CurrentTool() const { return tool_; }

    MouseResult Down(MeasureDocument& document, PointF p, const HitSettings& hit);
    MouseResult Up(MeasureDocument& document, PointF p, const HitSettings& hit);
    MouseResult Move(MeasureDocument& document, PointF p, const HitSettings& hit);
    MouseResult DoubleClick(MeasureDocument& document, PointF p, const HitSettings& hit);
    MouseResult Cancel(MeasureDocument& document);

    bool IsDrawing() const { return !fixed_.empty(); }
    std::optional<Preview> InProgress() const;
    std::optional<UnitRef> Selected() const { return selected_; }
    // Drops every reference into the document; called when units move or vanish
    // under the machine (all deleted, a layer deleted, a file loaded).
    void Reset();

private:
    MouseResult AddPoint(MeasureDocument& document, PointF p, const HitSettings& hit);
    MouseResult Commit(MeasureDocument& document);
    MouseResult SelectDown(MeasureDocument& document, PointF p, const HitSettings& hit);
    MouseResult CountDown(MeasureDocument& document, PointF p);
    MouseResult DeleteDown(MeasureDocument& document, PointF p, const HitSettings& hit);
    void EndDrag(MeasureDocument& document, bool putBack);

    struct Drag
    {
        UnitRef ref;
        int handle = -1;
        PointF start;
        Unit original;
    };

    Tool tool_ = Tool::Select;
    std::vector<PointF> fixed_;
    PointF floating_;
    bool pressed_ = false;
    std::optional<Drag> drag_;
    std::optional<UnitRef> selected_;
    std::optional<UnitRef> countSeries_;
};

} // namespace measure
