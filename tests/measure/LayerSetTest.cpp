// Layer rules and hit testing across layers.
#include "platform/measure/LayerSet.h"
#include "platform/measure/HitTest.h"

#include <gtest/gtest.h>

using namespace measure;

namespace {

// A horizontal line from x = 0 to x = 100 at height y, which gives each layer a unit it can be
// told apart by.
Unit LineAt(double y)
{
    return {UnitKind::Line, {{0, y}, {100, y}}, {}};
}

} // namespace

TEST(LayerSet, BackgroundAlwaysExistsAndKeepsItsName)
{
    // A new set starts with only the Background layer, and that layer is current.
    LayerSet layers;
    ASSERT_EQ(layers.Count(), 1);
    EXPECT_EQ(layers.At(0).name, "Background");
    EXPECT_EQ(layers.CurrentIndex(), 0);
    // Layer 0 can be neither deleted nor renamed, and the failed calls leave the count and the
    // name unchanged.
    EXPECT_FALSE(layers.DeleteLayer(0));
    EXPECT_FALSE(layers.RenameLayer(0, "Mine"));
    EXPECT_EQ(layers.Count(), 1);
    EXPECT_EQ(layers.At(0).name, "Background");
}

TEST(LayerSet, NewLayersBecomeCurrentAndReceiveNewUnits)
{
    LayerSet layers;
    // Each new layer becomes current at once, so after two calls the current index is 2.
    ASSERT_TRUE(layers.NewLayer("Layer01"));
    ASSERT_TRUE(layers.NewLayer("Layer02"));
    EXPECT_EQ(layers.CurrentIndex(), 2);
    ASSERT_TRUE(layers.AddUnit(LineAt(1)));
    // AddUnit always puts the unit on whichever layer is current at that moment.
    ASSERT_TRUE(layers.SetCurrent(1));
    ASSERT_TRUE(layers.AddUnit(LineAt(2)));
    EXPECT_EQ(layers.At(2).units, std::vector<Unit> {LineAt(1)});
    EXPECT_EQ(layers.At(1).units, std::vector<Unit> {LineAt(2)});
    EXPECT_TRUE(layers.At(0).units.empty());
}

TEST(LayerSet, RefusesWhatBreaksTheRules)
{
    LayerSet layers;
    EXPECT_FALSE(layers.NewLayer(""));
    // The bound kMaxLayerName is inclusive: a name one character longer is refused, and a name of
    // exactly that length is accepted.
    EXPECT_FALSE(layers.NewLayer(std::string(kMaxLayerName + 1, 'x')));
    EXPECT_TRUE(layers.NewLayer(std::string(kMaxLayerName, 'x')));
    EXPECT_FALSE(layers.RenameLayer(1, ""));
    // Only layers 0 and 1 exist here, so index 2 is out of range.
    EXPECT_FALSE(layers.RenameLayer(2, "nothing there"));
    EXPECT_FALSE(layers.DeleteLayer(-1));
    EXPECT_FALSE(layers.SetCurrent(5));
    // Layer 1 is current because NewLayer made it so.
    EXPECT_FALSE(layers.SetVisible(1, false)) << "the current layer cannot be hidden";
    EXPECT_FALSE(layers.AddUnit({UnitKind::Line, {{0, 0}}, {}})) << "one point is no line";
    // A unit with a coordinate beyond kMaxCoordinate is refused, as is an annotation with empty
    // text.
    EXPECT_FALSE(layers.AddUnit({UnitKind::Line, {{0, 0}, {2 * kMaxCoordinate, 0}}, {}}));
    EXPECT_FALSE(layers.AddUnit({UnitKind::Annotation, {{0, 0}}, ""}));
    // Layers are added until the count reaches kMaxLayers, and the next one is refused.
    while (layers.Count() < kMaxLayers)
        ASSERT_TRUE(layers.NewLayer("more"));
    EXPECT_FALSE(layers.NewLayer("one too many"));
}

TEST(LayerSet, DeletingALayerKeepsTheCurrentOneInStep)
{
    struct Case
    {
        int current;
        int deleted;
        int currentAfter;
    };
    // Layers 0..3, each holding one line at y = index.
    for (const Case c : {Case {3, 1, 2}, Case {1, 3, 1}, Case {2, 2, 1}, Case {1, 1, 0}}) {
        SCOPED_TRACE(::testing::Message() << "current " << c.current << " deleted " << c.deleted);
        LayerSet layers;
        layers.AddUnit(LineAt(0));
        for (int i = 1; i <= 3; ++i) {
            layers.NewLayer("Layer0" + std::to_string(i));
            layers.AddUnit(LineAt(i));
        }
        layers.SetCurrent(c.current);
        const std::string currentName = layers.At(c.current).name;
        ASSERT_TRUE(layers.DeleteLayer(c.deleted));
        EXPECT_EQ(layers.Count(), 3);
        EXPECT_EQ(layers.CurrentIndex(), c.currentAfter);
        // The name can only be followed when the current layer survived the deletion.
        if (c.current != c.deleted) {
            EXPECT_EQ(layers.At(layers.CurrentIndex()).name, currentName);
        }
        // No remaining layer holds the deleted layer's line, which proves it was that layer that
        // went and not a neighbour.
        for (int i = 0; i < layers.Count(); ++i)
            EXPECT_NE(layers.At(i).units.front(), LineAt(c.deleted));
    }
}

TEST(HitTest, HiddenLayersAreNotHitAndTopmostWins)
{
    LayerSet layers;
    layers.AddUnit(LineAt(10)); // Background
    layers.NewLayer("Layer01");
    layers.AddUnit(LineAt(10)); // same place, on top
    layers.AddUnit({UnitKind::Rectangle, {{200, 200}, {300, 300}}, {}});

    // The point (50,12) is 2 away from both lines; the hit goes to layer 1, the topmost, and
    // handle -1 marks a hit on the body.
    auto hit = HitTestUnits(layers, {50, 12}, 3, {7, 15});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->ref, (UnitRef {1, 0}));
    EXPECT_EQ(hit->handle, -1);

    // (100,10) is the line's second end point, so it reports handle 1 rather than a body hit.
    hit = HitTestUnits(layers, {100, 10}, 3, {7, 15});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->handle, 1) << "a handle is found before the body";

    EXPECT_FALSE(HitTestUnits(layers, {250, 250}, 3, {7, 15})) << "inside is not the outline";
    // At 10 units from the lines the point is outside the tolerance of 3.
    EXPECT_FALSE(HitTestUnits(layers, {50, 20}, 3, {7, 15}));

    // The current layer moves to Background first, because the current layer cannot be hidden.
    layers.SetCurrent(0);
    ASSERT_TRUE(layers.SetVisible(1, false));
    hit = HitTestUnits(layers, {50, 12}, 3, {7, 15});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->ref, (UnitRef {0, 0})) << "the hidden layer's line is passed over";
    // (300,250) lies on the rectangle's right edge, but the rectangle is on the hidden layer now.
    EXPECT_FALSE(HitTestUnits(layers, {300, 250}, 3, {7, 15}));

    ASSERT_TRUE(layers.SetVisible(0, false) == false) << "Background is current here";
}

TEST(HitTest, AnnotationsAreHitOnTheirLabel)
{
    LayerSet layers;
    // The label has two lines of text, anchored at the annotation's single point (10,10).
    layers.AddUnit({UnitKind::Annotation, {{10, 10}}, "nucleus\nlarge"});
    EXPECT_TRUE(HitTestUnits(layers, {10 + 7 * 6.5, 10 + 20}, 2, {7, 15}));
    // These probes are placed at offsets from the anchor; the first falls within the two-line
    // label, and the other two fall outside it.
    EXPECT_FALSE(HitTestUnits(layers, {10 + 7 * 7.5, 10 + 5}, 2, {7, 15}));
    EXPECT_FALSE(HitTestUnits(layers, {20, 10 + 31}, 2, {7, 15}));
}
