// Values the tools measure, with and without a calibration.
#include "platform/measure/Geometry.h"
#include "platform/measure/MeasureUnit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace measure;

namespace {

// The values are keyed by name, so their order does not matter; if a name were duplicated the
// entries would collapse, and the size check in the loop below would then fail.
std::map<std::string, double> ValuesOf(const Unit& unit, double perPixel)
{
    std::map<std::string, double> values;
    for (const Value& v : MeasureValues(unit, perPixel))
        values[std::string(v.name)] = v.amount;
    return values;
}

// One shape with its pixel scale and the full set of named values it must produce.
struct ValueCase
{
    const char* what;
    Unit unit;
    double perPixel;
    std::map<std::string, double> expected;
};

} // namespace

TEST(MeasureValues, ShapesMeasureWhatTheirGeometrySays)
{
    // The radius of the three-point circle case, whose points lie on a circle of radius 5 around
    // (100, 50).
    const double r5 = 5.0;
    // perPixel scales lengths linearly and areas by its square, so the 10x20 rectangle at 2.0
    // becomes 20x40 with area 800; the concave polygon is the 4x4 square minus the notch triangle
    // (4,4),(2,1),(0,4) of area 6, giving 10; the perpendicular case measures 3 to the infinite
    // line y = 0, not the distance to the segment's end, and doubles it to 6.
    const std::vector<ValueCase> cases = {
        {"3-4-5 line", {UnitKind::Line, {{10, 10}, {13, 14}}, {}}, 1.0, {{"Length", 5.0}}},
        {"3-4-5 line, 0.5 um per pixel", {UnitKind::Line, {{0, 0}, {6, 8}}, {}}, 0.5,
            {{"Length", 5.0}}},
        {"10x20 rectangle drawn from its far corner",
            {UnitKind::Rectangle, {{30, 40}, {20, 20}}, {}}, 1.0,
            {{"Width", 10}, {"Height", 20}, {"Area", 200}, {"Perimeter", 60}}},
        {"calibrated rectangle squares its area", {UnitKind::Rectangle, {{0, 0}, {10, 20}}, {}},
            2.0, {{"Width", 20}, {"Height", 40}, {"Area", 800}, {"Perimeter", 120}}},
        {"unit square polygon", {UnitKind::Polygon, {{5, 5}, {6, 5}, {6, 6}, {5, 6}}, {}}, 1.0,
            {{"Area", 1.0}, {"Perimeter", 4.0}}},
        {"concave polygon", {UnitKind::Polygon, {{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}}, {}}, 1.0,
            {{"Area", 10.0}, {"Perimeter", 4 + 4 + 2 * std::sqrt(13.0) + 4}}},
        {"right angle", {UnitKind::Angle, {{10, 0}, {0, 0}, {0, 7}}, {}}, 3.0, {{"Angle", 90.0}}},
        {"straight angle", {UnitKind::Angle, {{-1, 0}, {0, 0}, {5, 0}}, {}}, 1.0,
            {{"Angle", 180.0}}},
        {"circle through three points",
            {UnitKind::ThreePointCircle, {{100 + r5, 50}, {100, 50 + r5}, {100 - r5, 50}}, {}}, 1.0,
            {{"Radius", 5}, {"Diameter", 10}, {"Area", kPi * 25}, {"Perimeter", 10 * kPi}}},
        {"two-point circle: centre and rim", {UnitKind::TwoPointCircle, {{0, 0}, {3, 4}}, {}}, 1.0,
            {{"Radius", 5}, {"Diameter", 10}, {"Area", kPi * 25}, {"Perimeter", 10 * kPi}}},
        {"circle by diameter", {UnitKind::DiameterCircle, {{0, 0}, {6, 8}}, {}}, 1.0,
            {{"Radius", 5}, {"Diameter", 10}, {"Area", kPi * 25}, {"Perimeter", 10 * kPi}}},
        {"quarter arc",
            {UnitKind::Arc, {{10, 0}, {10 * std::sqrt(0.5), 10 * std::sqrt(0.5)}, {0, 10}}, {}},
            1.0, {{"Radius", 10}, {"Length", 5 * kPi}, {"Angle", 90}}},
        {"three-quarter arc running the long way",
            {UnitKind::Arc, {{10, 0}, {-10, 0}, {0, 10}}, {}}, 1.0,
            {{"Radius", 10}, {"Length", 15 * kPi}, {"Angle", 270}}},
        {"parallel lines", {UnitKind::Parallel, {{0, 0}, {10, 10}, {10, 0}}, {}}, 1.0,
            {{"Distance", std::sqrt(50.0)}}},
        {"perpendicular beyond the segment's end",
            {UnitKind::Perpendicular, {{0, 0}, {4, 0}, {9, 3}}, {}}, 2.0, {{"Distance", 6}}},
        {"concentric circles", {UnitKind::Concentric, {{0, 0}, {3, 0}, {0, 8}}, {}}, 1.0,
            {{"Radius 1", 3}, {"Radius 2", 8}, {"Ring width", 5}}},
        {"polyline", {UnitKind::Polyline, {{0, 0}, {3, 4}, {3, 10}}, {}}, 1.0, {{"Length", 11}}},
        {"count", {UnitKind::Count, {{0, 0}, {3, 4}, {3, 10}}, {}}, 7.0, {{"Count", 3}}},
    };
    // The three-quarter arc starts at (10,0), passes through (-10,0) and ends at (0,10), so it
    // goes the long way round: 270 degrees and 15 pi. The count case reports 3 marks whatever the
    // scale.
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto values = ValuesOf(c.unit, c.perPixel);
        // Comparing sizes first means a shape must report exactly the expected names and no extra
        // ones.
        ASSERT_EQ(values.size(), c.expected.size());
        for (const auto& [name, amount] : c.expected) {
            ASSERT_TRUE(values.count(name)) << name;
            // The tolerance grows with the value: an area of 800 may differ by 8e-7, while
            // anything of 1 or less must match to within 1e-9.
            EXPECT_NEAR(values.at(name), amount, 1e-9 * std::max(1.0, amount)) << name;
        }
    }
}

TEST(MeasureValues, DegenerateShapesMeasureNothing)
{
    // Three collinear points define no circle and no arc, so both shapes produce an empty result
    // rather than an infinite radius.
    EXPECT_TRUE(
        MeasureValues({UnitKind::ThreePointCircle, {{0, 0}, {1, 1}, {2, 2}}, {}}, 1).empty());
    EXPECT_TRUE(MeasureValues({UnitKind::Arc, {{0, 0}, {5, 0}, {9, 0}}, {}}, 1).empty());
    EXPECT_TRUE(MeasureValues({UnitKind::Line, {{0, 0}}, {}}, 1).empty()) << "too few points";
    // An annotation has no measurable values even when it carries text.
    EXPECT_TRUE(MeasureValues({UnitKind::Annotation, {{0, 0}}, "cell"}, 1).empty());
}

TEST(MeasureValues, DecimalsChangeOnlyTheText)
{
    const Unit line {UnitKind::Line, {{0, 0}, {1, 1}}, {}};
    const double exact = MeasureValues(line, 1.0).front().amount;
    // At zero decimals, the length sqrt(2) = 1.4142... is printed as "1".
    EXPECT_EQ(ValueLines(line, 1.0, 0, "um"), std::vector<std::string> {"L = 1 um"});
    EXPECT_EQ(ValueLines(line, 1.0, 2, "um"), std::vector<std::string> {"L = 1.41 um"});
    EXPECT_EQ(ValueLines(line, 1.0, 4, "um"), std::vector<std::string> {"L = 1.4142 um"});
    // Formatting never writes back into the value, which stays the exact sqrt(2).
    EXPECT_EQ(MeasureValues(line, 1.0).front().amount, exact);

    const Unit rect {UnitKind::Rectangle, {{0, 0}, {2, 3}}, {}};
    // The 2x3 rectangle at 0.5 per pixel gives 1.0 by 1.5, with area 6 x 0.25 = 1.5 and perimeter
    // 5.0; only the area takes the squared unit.
    EXPECT_EQ(ValueSummary(rect, 0.5, 1, "mm"),
        "Width 1.0 mm; Height 1.5 mm; Area 1.5 mm\u00B2; Perimeter 5.0 mm");
    // An angle line prints just the number and a degree sign, with no unit and no label.
    EXPECT_EQ(ValueLines({UnitKind::Angle, {{1, 0}, {0, 0}, {0, 1}}, {}}, 1, 1, "px").front(),
        "90.0\u00B0");
    EXPECT_EQ(ValueLines({UnitKind::Count, {{1, 0}, {0, 0}}, {}}, 1, 3, "px").front(), "N = 2")
        << "a count takes no decimals";
    EXPECT_EQ(FormatFixed(-0.0001, 2), "0.00") << "no negative zero";
    // The request for 99 decimals comes out as six.
    EXPECT_EQ(FormatFixed(2.5, 99), "2.500000") << "decimals are clamped";
}

TEST(Geometry, HelpersAtTheirEdges)
{
    // Three coincident points give no circle.
    EXPECT_FALSE(CircleThrough({0, 0}, {0, 0}, {0, 0}));
    // Three points a million units from the origin still give a radius of 1 to within 1e-6.
    const auto far = CircleThrough({1e6 + 1, 1e6}, {1e6, 1e6 + 1}, {1e6 - 1, 1e6});
    ASSERT_TRUE(far);
    EXPECT_NEAR(far->radius, 1.0, 1e-6) << "precision far from the origin";
    // An angle with a zero-length arm comes out as 0 rather than NaN.
    EXPECT_EQ(AngleDegrees({0, 0}, {0, 0}, {1, 0}), 0.0);
    // A "line" through two equal points falls back to the distance from that point.
    EXPECT_DOUBLE_EQ(DistanceToLine({5, 5}, {1, 1}, {1, 1}), Distance({5, 5}, {1, 1}));
    // The point (-3,4) lies beyond the segment's (0,0) end, so its distance to the segment is 5
    // (to that end point), while its distance to the infinite line is 4.
    EXPECT_DOUBLE_EQ(DistanceToSegment({-3, 4}, {0, 0}, {10, 0}), 5.0);
    EXPECT_DOUBLE_EQ(DistanceToLine({-3, 4}, {0, 0}, {10, 0}), 4.0);
    // This arc is the upper half circle of radius 10 about the origin, running from (10,0) over
    // (0,10) to (-10,0).
    const auto arc = ArcThrough({10, 0}, {0, 10}, {-10, 0});
    ASSERT_TRUE(arc);
    EXPECT_NEAR(DistanceToArc({0, -10}, *arc), std::hypot(10.0, 10.0), 1e-9)
        << "the missing half of the circle is not on the arc";
    // A point 2 units above the top of the arc measures 2, the same as its distance to the full
    // circle.
    EXPECT_NEAR(DistanceToArc({0, 12}, *arc), 2.0, 1e-9);
}
