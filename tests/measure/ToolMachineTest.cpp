// The tools' mouse state machine driven with synthetic events.
#include "platform/measure/ToolMachine.h"

#include <gtest/gtest.h>

using namespace measure;

namespace {

// The events a Step can carry: D is a press, U a release, M a move, Dbl a double click and Esc a
// cancel, which ignores the coordinates.
enum Ev
{
    D,
    U,
    M,
    Dbl,
    Esc
};

struct Step
{
    Ev event;
    double x = 0;
    double y = 0;
};

// A document, a machine set to one tool, and default hit settings. Every result the machine
// returns is kept, so a test can look at the whole run and not only its end.
struct Driver
{
    MeasureDocument document;
    ToolMachine machine;
    HitSettings hit;
    std::vector<MouseResult> results;

    explicit Driver(Tool tool) { machine.SetTool(tool, document); }

    // Feeds the steps in order to the matching machine call and returns the last result. An empty
    // list returns a default MouseResult.
    MouseResult Run(const std::vector<Step>& steps)
    {
        MouseResult last;
        for (const Step& s : steps) {
            const PointF p {s.x, s.y};
            switch (s.event) {
            case D:
                last = machine.Down(document, p, hit);
                break;
            case U:
                last = machine.Up(document, p, hit);
                break;
            case M:
                last = machine.Move(document, p, hit);
                break;
            case Dbl:
                last = machine.DoubleClick(document, p, hit);
                break;
            case Esc:
                last = machine.Cancel(document);
                break;
            }
            results.push_back(last);
        }
        return last;
    }
    // Every case draws on layer 0, so the units to check are read from there.
    const std::vector<Unit>& Units() const { return document.layers.At(0).units; }
    bool AnyFinished() const
    {
        for (const MouseResult& r : results)
            if (r.finished)
                return true;
        return false;
    }
};

// A click: press and release at one place.
std::vector<Step> Click(double x, double y)
{
    return {{D, x, y}, {U, x, y}};
}

// Joins the parts in the order given, so click helpers and single steps can be mixed into one run.
std::vector<Step> Concat(std::initializer_list<std::vector<Step>> parts)
{
    std::vector<Step> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

struct DrawCase
{
    const char* what;
    Tool tool;
    std::vector<Step> steps;
    // The unit the document must hold afterwards. Each case leaves the third field empty.
    Unit expected;
};

} // namespace

TEST(ToolMachine, EachDrawingToolMakesItsUnit)
{
    // Each case's steps end its shape without a cancel. A polygon closes either on a double click
    // (the trailing release adds no vertex) or on a click at (2, 1), which lands on the first
    // vertex and adds no point of its own. An angle or a parallel may take its first arm as a
    // drag, from the press to the release.
    const std::vector<DrawCase> cases = {
        {"line by drag", Tool::Line, {{D, 0, 0}, {M, 5, 5}, {M, 20, 30}, {U, 30, 40}},
            {UnitKind::Line, {{0, 0}, {30, 40}}, {}}},
        {"line by two clicks", Tool::Line, Concat({Click(0, 0), {{M, 10, 10}}, Click(30, 40)}),
            {UnitKind::Line, {{0, 0}, {30, 40}}, {}}},
        {"rectangle", Tool::Rectangle, {{D, 10, 10}, {M, 15, 15}, {U, 20, 30}},
            {UnitKind::Rectangle, {{10, 10}, {20, 30}}, {}}},
        {"two-point circle", Tool::TwoPointCircle, {{D, 50, 50}, {U, 60, 50}},
            {UnitKind::TwoPointCircle, {{50, 50}, {60, 50}}, {}}},
        {"circle by diameter", Tool::DiameterCircle, Concat({Click(0, 0), Click(0, 20)}),
            {UnitKind::DiameterCircle, {{0, 0}, {0, 20}}, {}}},
        {"three-point circle", Tool::ThreePointCircle,
            Concat({Click(10, 0), Click(0, 10), Click(-10, 0)}),
            {UnitKind::ThreePointCircle, {{10, 0}, {0, 10}, {-10, 0}}, {}}},
        {"angle: dragged arm, then a click", Tool::Angle,
            Concat({{{D, 100, 0}, {U, 0, 0}}, Click(0, 100)}),
            {UnitKind::Angle, {{100, 0}, {0, 0}, {0, 100}}, {}}},
        {"arc", Tool::Arc, Concat({Click(10, 0), Click(7, 7), Click(0, 10)}),
            {UnitKind::Arc, {{10, 0}, {7, 7}, {0, 10}}, {}}},
        {"parallel", Tool::Parallel, Concat({{{D, 0, 0}, {U, 100, 0}}, Click(50, 40)}),
            {UnitKind::Parallel, {{0, 0}, {100, 0}, {50, 40}}, {}}},
        {"perpendicular", Tool::Perpendicular, Concat({Click(0, 0), Click(100, 0), Click(50, 40)}),
            {UnitKind::Perpendicular, {{0, 0}, {100, 0}, {50, 40}}, {}}},
        {"concentric", Tool::Concentric, Concat({Click(0, 0), Click(10, 0), Click(30, 0)}),
            {UnitKind::Concentric, {{0, 0}, {10, 0}, {30, 0}}, {}}},
        {"polygon ended by a double click", Tool::Polygon,
            Concat({Click(0, 0), Click(100, 0), Click(100, 100),
                {{D, 0, 100}, {U, 0, 100}, {Dbl, 0, 100}, {U, 0, 100}}}),
            {UnitKind::Polygon, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {}}},
        {"polygon closed on its first vertex", Tool::Polygon,
            Concat({Click(0, 0), Click(100, 0), Click(100, 100), Click(2, 1)}),
            {UnitKind::Polygon, {{0, 0}, {100, 0}, {100, 100}}, {}}},
        {"polyline", Tool::Polyline,
            Concat({Click(0, 0), Click(50, 0), {{D, 50, 50}, {U, 50, 50}, {Dbl, 50, 50}}}),
            {UnitKind::Polyline, {{0, 0}, {50, 0}, {50, 50}}, {}}},
        {"count", Tool::Count, Concat({Click(1, 1), Click(20, 20), Click(40, 40)}),
            {UnitKind::Count, {{1, 1}, {20, 20}, {40, 40}}, {}}},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.what);
        Driver driver(c.tool);
        driver.Run(c.steps);
        ASSERT_EQ(driver.Units().size(), 1u);
        EXPECT_EQ(driver.Units().front(), c.expected);
        EXPECT_FALSE(driver.machine.IsDrawing());
        EXPECT_EQ(driver.machine.CurrentTool(), c.tool) << "the machine itself keeps the tool";
        // A count series has no end in its steps, so only the other tools must report that they
        // finished.
        if (c.tool != Tool::Count) {
            EXPECT_TRUE(driver.AnyFinished());
        }
    }
}

TEST(ToolMachine, PreviewFollowsTheMouseWhileDrawing)
{
    Driver driver(Tool::Polygon);
    // Two vertices and a move: the preview ends with the mouse point (10, 10), while the document
    // stays empty until the shape ends.
    driver.Run(Concat({Click(0, 0), Click(10, 0), {{M, 10, 10}}}));
    const auto preview = driver.machine.InProgress();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->kind, UnitKind::Polygon);
    EXPECT_EQ(preview->points, (std::vector<PointF> {{0, 0}, {10, 0}, {10, 10}}));
    EXPECT_TRUE(driver.Units().empty());
}

TEST(ToolMachine, CancelDropsTheShapeBeingDrawn)
{
    struct CancelCase
    {
        const char* what;
        Tool tool;
        std::vector<Step> before;
    };
    // Each case stops partway through a shape, whether after a click, in a drag or after several
    // points, so a cancel is tried from every drawing state.
    const std::vector<CancelCase> cases = {
        {"line after its first click", Tool::Line, Concat({Click(0, 0), {{M, 10, 10}}})},
        {"line while dragging", Tool::Line, {{D, 0, 0}, {M, 10, 10}}},
        {"angle after two points", Tool::Angle, Concat({Click(0, 0), Click(10, 0)})},
        {"polygon after three vertices", Tool::Polygon,
            Concat({Click(0, 0), Click(10, 0), Click(10, 10)})},
    };
    for (const CancelCase& c : cases) {
        SCOPED_TRACE(c.what);
        Driver driver(c.tool);
        driver.Run(c.before);
        ASSERT_TRUE(driver.machine.IsDrawing());
        // A cancel must ask for a redraw so that the dropped preview leaves the screen.
        EXPECT_TRUE(driver.Run({{Esc}}).redraw);
        EXPECT_FALSE(driver.machine.IsDrawing());
        EXPECT_FALSE(driver.machine.InProgress());
        // The release of a cancelled drag and later moves add nothing.
        driver.Run({{U, 50, 50}, {M, 60, 60}});
        EXPECT_TRUE(driver.Units().empty());
        EXPECT_FALSE(driver.machine.IsDrawing());
    }
}

TEST(ToolMachine, CollinearThirdPointIsNotTaken)
{
    Driver driver(Tool::ThreePointCircle);
    // The third point (20, 0) lies on the line through (0, 0) and (10, 0), so no circle passes
    // through all three. The point is refused and the machine keeps waiting for a third.
    driver.Run(Concat({Click(0, 0), Click(10, 0), Click(20, 0)}));
    EXPECT_TRUE(driver.Units().empty());
    ASSERT_TRUE(driver.machine.IsDrawing());
    driver.Run(Click(5, 5));
    ASSERT_EQ(driver.Units().size(), 1u);
    EXPECT_EQ(driver.Units().front().points, (std::vector<PointF> {{0, 0}, {10, 0}, {5, 5}}));
}

TEST(ToolMachine, AnUnmovedSecondClickDrawsNothing)
{
    Driver driver(Tool::Line);
    // The double click lands on the first point, so a line of zero length is not made and the
    // first point stays in place.
    driver.Run(Concat({Click(5, 5), {{Dbl, 5, 5}, {U, 5, 5}}}));
    EXPECT_TRUE(driver.Units().empty());
    EXPECT_TRUE(driver.machine.IsDrawing());
}

TEST(ToolMachine, SelectDragsUnitsAndHandlesAndCancelPutsThemBack)
{
    Driver driver(Tool::Select);
    const Unit line {UnitKind::Line, {{0, 0}, {100, 0}}, {}};
    driver.document.layers.AddUnit(line);

    // The press at (50, 2) hits the line within the hit tolerance and selects it. The moves add up
    // to (+10, +10), which shifts both ends from (0, 0)-(100, 0) to (10, 10)-(110, 10).
    driver.Run({{D, 50, 2}, {M, 55, 7}, {M, 60, 12}, {U, 60, 12}});
    EXPECT_EQ(driver.Units().front().points, (std::vector<PointF> {{10, 10}, {110, 10}}));
    EXPECT_EQ(driver.machine.Selected(), (UnitRef {0, 0}));

    // A press on an end of the selected line grabs that handle and moves only that point.
    driver.Run({{D, 110, 10}, {M, 130, 40}, {U, 130, 40}});
    EXPECT_EQ(driver.Units().front().points, (std::vector<PointF> {{10, 10}, {130, 40}}));

    // After this move the first handle sits at (-50, -50) in the document itself. The cancel then
    // restores the points from before the drag and reports a change.
    driver.Run({{D, 10, 10}, {M, -50, -50}});
    EXPECT_EQ(driver.Units().front().points.front(), (PointF {-50, -50}));
    EXPECT_TRUE(driver.Run({{Esc}}).changed);
    EXPECT_EQ(driver.Units().front().points, (std::vector<PointF> {{10, 10}, {130, 40}}));

    driver.Run(Click(500, 500));
    EXPECT_FALSE(driver.machine.Selected()) << "a click on nothing drops the selection";
    EXPECT_EQ(driver.Units().front().points, (std::vector<PointF> {{10, 10}, {130, 40}}));
}

TEST(ToolMachine, DeleteRemovesTheUnitOrMarkUnderTheMouse)
{
    Driver driver(Tool::Delete);
    driver.document.layers.AddUnit({UnitKind::Line, {{0, 0}, {100, 0}}, {}});
    driver.document.layers.AddUnit({UnitKind::Line, {{0, 50}, {100, 50}}, {}});
    driver.document.counters.AddMark({200, 200});

    // (50, 25) is 25 away from both lines, which is outside the hit tolerance, so nothing is
    // removed. A press at (50, 49) is 1 away from the lower line, and the press alone deletes it
    // and finishes.
    EXPECT_FALSE(driver.Run(Click(50, 25)).changed);
    const MouseResult r = driver.Run({{D, 50, 49}});
    EXPECT_TRUE(r.changed && r.finished);
    ASSERT_EQ(driver.Units().size(), 1u);
    EXPECT_EQ(driver.Units().front().points.front().y, 0);

    // (203, 198) is near the mark at (200, 200), so the mark goes and the counters report a change
    // rather than the units.
    EXPECT_TRUE(driver.Run({{D, 203, 198}}).countersChanged);
    EXPECT_TRUE(driver.document.counters.Marks().empty());
}

TEST(ToolMachine, CountingAndAnnotationAndCalibration)
{
    Driver counting(Tool::ClassCount);
    counting.document.counters.SetCurrentClass(3);
    // Each class-count press adds a mark to the current class (3), and a double click adds one
    // more. That gives a count of 2.
    EXPECT_TRUE(counting.Run({{D, 4, 4}}).countersChanged);
    EXPECT_TRUE(counting.Run({{Dbl, 6, 6}}).countersChanged) << "fast clicks count twice";
    EXPECT_EQ(counting.document.counters.Counts()[3], 2);

    Driver count(Tool::Count);
    // The double click at (10, 0) ends the first series without adding a point, so it keeps 2
    // points. The later click starts a new unit that already holds its one point.
    count.Run(Concat({Click(0, 0), Click(10, 0), {{Dbl, 10, 0}}, Click(50, 50)}));
    ASSERT_EQ(count.Units().size(), 2u) << "a double click ends the numbered series";
    EXPECT_EQ(count.Units()[0].points.size(), 2u);
    EXPECT_EQ(count.Units()[1].points.size(), 1u);

    Driver note(Tool::Annotation);
    const MouseResult asked = note.Run({{D, 12, 34}});
    EXPECT_EQ(asked.annotationAt, (PointF {12, 34}));
    EXPECT_TRUE(note.Units().empty()) << "the caller adds the label once it has its text";

    Driver calibrate(Tool::Calibrate);
    const MouseResult line = calibrate.Run({{D, 0, 0}, {U, 30, 40}});
    // The drag from (0, 0) to (30, 40) is a 3-4-5 triangle scaled by 10, so the machine reports 50
    // pixels. It leaves no unit behind.
    EXPECT_EQ(line.calibrationPixels, 5.0 * 10);
    EXPECT_TRUE(calibrate.Units().empty());
}
