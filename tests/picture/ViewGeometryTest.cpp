// The picture view's layout maths: placement, mapping, zoom ladder, ticks, stamps, crop
// box and the visible part of a zoomed picture.
#include "picture/ViewGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using namespace picture;

bool Same(const CxRect& a, const CxRect& b)
{
    // Compares the four edges one by one.
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Text(const CxRect& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ","
        + std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}

TEST(ViewGeometry, PlacementCentresPerAxisAndStartsLargePicturesAtTheEdge)
{
    const struct
    {
        int width, height;
        float zoom;
        int clientWidth, clientHeight;
        CxRect expected;
    } cases[] = {
        {100, 50, 1.0f, 300, 200, {100, 75, 200, 125}},
        {1000, 50, 1.0f, 300, 200, {0, 75, 1000, 125}}, // wider than the window
        {100, 500, 1.0f, 300, 200, {100, 0, 200, 500}}, // taller than the window
        {101, 51, 1.0f, 300, 200, {99, 74, 200, 125}}, // halves truncated
        {100, 50, 0.75f, 300, 200, {112, 81, 187, 118}},
        {33, 33, 1.5f, 300, 200, {125, 75, 174, 124}}, // 49.5 pixels: 49 wide
        {2000, 1000, 0.05f, 300, 200, {100, 75, 200, 125}},
        {10, 10, 1.0f, 0, 0, {0, 0, 10, 10}}, // a window of no size
    };
    for (const auto& c : cases) {
        const CxRect got = PlacePicture(c.width, c.height, c.zoom, c.clientWidth, c.clientHeight);
        EXPECT_TRUE(Same(got, c.expected))
            << c.width << "x" << c.height << " at " << c.zoom << ": " << Text(got);
    }
}

TEST(ViewGeometry, WindowToImageTruncatesTowardZero)
{
    const struct
    {
        int window, offset, scroll;
        float zoom;
        int expected;
    } cases[] = {
        {150, 100, 0, 1.0f, 50},
        {150, 100, 0, 2.0f, 25},
        {99, 100, 0, 1.0f, -1},
        {99, 100, 0, 2.0f, 0}, // -0.5
        {10, 0, 500, 4.0f, 127}, // scrolled: 510 / 4
        {7, 0, 0, 0.75f, 9},
        {0, 50, 0, 0.05f, -1000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowToImageCoordinate(c.window, c.offset, c.scroll, c.zoom), c.expected)
            << c.window << " " << c.offset << " " << c.scroll << " " << c.zoom;
}

TEST(ViewGeometry, ZoomLadder)
{
    // Walks up or down from a start; every value is compared bit for bit.
    auto walk = [](float start, int steps, bool in) {
        std::vector<float> out {start};
        for (int i = 0; i < steps; ++i)
            out.push_back(in ? ZoomInStep(out.back()) : ZoomOutStep(out.back()));
        return out;
    };
    // Off-ladder values double and halve: 0.3 goes to 0.6, 1.2 and 2.4.
    EXPECT_EQ(walk(0.3f, 3, true), (std::vector<float> {0.3f, 0.6f, 1.2f, 2.4f}));
    EXPECT_EQ(walk(2.4f, 2, false), (std::vector<float> {2.4f, 1.2f, 0.6f}));
    // On the ladder, 0.5 steps through 0.75, 1, 1.5 and 2 to 4, and the way down retraces it.
    EXPECT_EQ(walk(0.5f, 5, true), (std::vector<float> {0.5f, 0.75f, 1.0f, 1.5f, 2.0f, 4.0f}));
    EXPECT_EQ(
        walk(4.0f, 6, false), (std::vector<float> {4.0f, 2.0f, 1.5f, 1.0f, 0.75f, 0.5f, 0.25f}));
    EXPECT_EQ(ZoomInStep(12.0f), 24.0f);
    // 16 and 24 map to themselves on the way in, though 12 doubles to 24. On the way out, 0.0625
    // and 0.05 stay put.
    EXPECT_EQ(ZoomInStep(16.0f), 16.0f);
    EXPECT_EQ(ZoomInStep(24.0f), 24.0f);
    EXPECT_EQ(ZoomOutStep(0.1f), 0.05f);
    EXPECT_EQ(ZoomOutStep(0.0625f), 0.0625f);
    EXPECT_EQ(ZoomOutStep(0.05f), 0.05f);
}

TEST(ViewGeometry, FitZoomNeedsAWindowAndAPictureWithArea)
{
    // The smaller axis ratio wins: 1000 / 2000 = 0.5 against 1000 / 1000 = 1. In the third case,
    // 3000 / 1000 = 3 against 500 / 100 = 5.
    EXPECT_EQ(FitZoom(1000, 1000, 2000, 1000), 0.5f);
    EXPECT_EQ(FitZoom(100, 1000, 2000, 1000), 0.05f); // below the ladder's end
    EXPECT_EQ(FitZoom(3000, 500, 1000, 100), 3.0f);
    // A zero or negative window size, or a picture of zero width, gives no zoom at all.
    for (const auto& [cw, ch, w, h] : std::vector<std::array<int, 4>> {
             {0, 500, 100, 100}, {500, 0, 100, 100}, {-5, 500, 100, 100}, {500, 500, 0, 10}})
        EXPECT_FALSE(FitZoom(cw, ch, w, h).has_value()) << cw << " " << ch << " " << w << " " << h;
    EXPECT_FALSE(IsUsableZoom(0.0f));
    EXPECT_FALSE(IsUsableZoom(-1.0f));
    EXPECT_FALSE(IsUsableZoom(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(IsUsableZoom(std::numeric_limits<float>::infinity()));
    EXPECT_TRUE(IsUsableZoom(0.01f));
}

TEST(ViewGeometry, TickSpacingFollowsTheZoomAndMinorsAddUp)
{
    using Minor = std::array<int, 10>;
    const struct
    {
        float zoom;
        int major;
        Minor minor;
    } cases[] = {
        {1.0f, 100, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10}},
        {0.75f, 75, {8, 8, 8, 8, 8, 7, 7, 7, 7, 7}},
        {0.4f, 40, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4}},
        {0.1f, 40, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4}},
        {0.41f, 41, {5, 4, 4, 4, 4, 4, 4, 4, 4, 4}},
        {1.6f, 160, {16, 16, 16, 16, 16, 16, 16, 16, 16, 16}},
        {2.0f, 100, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10}},
        {4.0f, 200, {20, 20, 20, 20, 20, 20, 20, 20, 20, 20}},
        {5.0f, 100, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10}},
        {16.0f, 160, {16, 16, 16, 16, 16, 16, 16, 16, 16, 16}},
        {24.0f, 240, {24, 24, 24, 24, 24, 24, 24, 24, 24, 24}},
        // Zooms no operation sets still give spacings that end a walk.
        {0.0f, 40, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4}},
        {std::numeric_limits<float>::quiet_NaN(), 40, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4}},
    };
    for (const auto& c : cases) {
        const TickSpacing s = TickSpacingForZoom(c.zoom);
        EXPECT_EQ(s.major, c.major) << c.zoom;
        EXPECT_EQ(s.minor, c.minor) << c.zoom;
    }
    // Even an absurd zoom gives a positive major whose minors still sum to it.
    const TickSpacing huge = TickSpacingForZoom(1e30f);
    EXPECT_GT(huge.major, 0);
    int sum = 0;
    for (int m : huge.minor)
        sum += m;
    EXPECT_EQ(sum, huge.major);
}

TEST(ViewGeometry, TickWalksStopAtTheLimitAndNeverRunForever)
{
    const std::array<int, 1> ten {10};
    // Walks from the start toward the limit, cycling the steps. The start is excluded, the limit
    // is included if a step lands on it exactly, and no step passes it: 50 toward 95 stops at 90.
    EXPECT_EQ(TickPositions(50, 0, ten), (std::vector<int> {40, 30, 20, 10, 0}));
    EXPECT_EQ(TickPositions(50, 95, ten), (std::vector<int> {60, 70, 80, 90}));
    const std::array<int, 3> uneven {8, 8, 7};
    // 8, 16, then 16 + 7 = 23; the next step would reach 31 and pass 30.
    EXPECT_EQ(TickPositions(0, 30, uneven), (std::vector<int> {8, 16, 23}));
    EXPECT_EQ(TickPositions(0, -31, uneven), (std::vector<int> {-8, -16, -23, -31}));
    const std::array<int, 2> zero {10, 0};
    // A zero or negative step gives no positions instead of walking forever.
    EXPECT_TRUE(TickPositions(0, 100, zero).empty());
    const std::array<int, 1> negative {-5};
    EXPECT_TRUE(TickPositions(0, 100, negative).empty());

    // For a 201 x 101 rectangle the centre is (201 / 2, 101 / 2) = (100, 50). 100 steps from x =
    // 100 reach 0 and 200, while y = 50 has no major tick in range.
    const RulerLayout ruler = LayoutRuler({0, 0, 201, 101}, TickSpacingForZoom(1.0f));
    EXPECT_EQ(ruler.centreX, 100);
    EXPECT_EQ(ruler.centreY, 50);
    EXPECT_EQ(ruler.majorX, (std::vector<int> {0, 200}));
    EXPECT_TRUE(ruler.majorY.empty());
    EXPECT_EQ(ruler.minorX.size(), 20u);
    // Minor positions run down from the centre first, then up.
    EXPECT_EQ(ruler.minorY, (std::vector<int> {40, 30, 20, 10, 0, 60, 70, 80, 90, 100}));
}

TEST(ViewGeometry, RulerBandsAreSixteenPixelsAroundTheCentreLines)
{
    const CxRect rect {0, 0, 200, 100}; // centre (100, 50)
    const struct
    {
        int x, y;
        bool hit;
    } cases[] = {
        {10, 50, true}, {10, 42, true}, {10, 41, false}, {10, 57, true}, {10, 58, false},
        {92, 5, true}, {107, 95, true}, {108, 5, false}, {200, 50, false}, // right edge excluded
        {100, 100, false}, // bottom edge excluded
    };
    for (const auto& c : cases)
        EXPECT_EQ(HitsRulerBands(rect, c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST(ViewGeometry, StampsArePlacedByAnAssumedCharacterWidth)
{
    const struct
    {
        CxRect rect;
        int width, height;
        float zoom;
        int captionLength;
        StampLayout expected;
    } cases[] = {
        // fontHeight, fontWidth, dateX, timeX, textY, captionX, captionY
        {{10, 20, 110, 70}, 100, 50, 1.0f, 3, {1, 2, 62, 88, 21, 95, 65}},
        {{0, 0, 1000, 500}, 2000, 1000, 0.5f, 10, {15, 20, 520, 780, 15, 640, 455}},
        // Date and caption never start left of the picture; the time may.
        {{30, 0, 40, 10}, 100, 100, 0.1f, 30, {1, 0, 30, 29, 0, 30, 9}},
    };
    for (const auto& c : cases) {
        const StampLayout got
            = LayoutStamps(c.rect, c.width, c.height, c.zoom, 10, 8, c.captionLength);
        const StampLayout& e = c.expected;
        EXPECT_EQ(got.fontHeight, e.fontHeight) << Text(c.rect);
        EXPECT_EQ(got.fontWidth, e.fontWidth) << Text(c.rect);
        EXPECT_EQ(got.dateX, e.dateX) << Text(c.rect);
        EXPECT_EQ(got.timeX, e.timeX) << Text(c.rect);
        EXPECT_EQ(got.textY, e.textY) << Text(c.rect);
        EXPECT_EQ(got.captionX, e.captionX) << Text(c.rect);
        EXPECT_EQ(got.captionY, e.captionY) << Text(c.rect);
    }
}

TEST(ViewGeometry, CropBoxCutsTheWidthToAMultipleOfFourAndRefusesSlivers)
{
    const struct
    {
        CxRect selection;
        std::optional<CxRect> expected;
    } cases[] = {
        {{0, 0, 101, 10}, CxRect {0, 0, 100, 10}}, {{5, 5, 9, 6}, CxRect {5, 5, 9, 6}},
        {{101, 10, 0, 0}, CxRect {0, 0, 100, 10}}, // edges put in order
        {{-10, -5, 150, 300}, CxRect {0, 0, 120, 90}}, // clamped to the 120 x 90 picture
        {{0, 0, 3, 10}, std::nullopt}, {{10, 10, 20, 10}, std::nullopt}, // no height
        {{200, 0, 300, 10}, std::nullopt}, // outside the picture
    };
    for (const auto& c : cases) {
        const auto got = CropBox(c.selection, 120, 90);
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << Text(c.selection);
        if (got) {
            EXPECT_TRUE(Same(*got, *c.expected)) << Text(c.selection) << " -> " << Text(*got);
        }
    }
}

TEST(ViewGeometry, VisiblePartTakesWholePixelsUnderTheVisibleArea)
{
    const struct
    {
        CxRect target;
        int width, height;
        CxRect visible;
        CxRect source;
        double x, y, w, h;
    } cases[] = {
        {{0, 0, 1600, 800}, 100, 50, {0, 0, 160, 80}, {0, 0, 10, 5}, 0, 0, 160, 80},
        {{0, 0, 1600, 800}, 100, 50, {8, 8, 40, 24}, {0, 0, 3, 2}, 0, 0, 48, 32},
        {{100, 50, 1700, 850}, 100, 50, {0, 0, 200, 100}, {0, 0, 7, 4}, 100, 50, 112, 64},
        {{-800, -400, 800, 400}, 100, 50, {0, 0, 100, 100}, {50, 25, 57, 32}, 0, 0, 112, 112},
        {{0, 0, 50, 25}, 100, 50, {10, 10, 20, 20}, {20, 20, 40, 40}, 10, 10, 10, 10},
        {{0, 0, 300, 100}, 3, 1, {0, 0, 1000, 1000}, {0, 0, 3, 1}, 0, 0, 300, 100},
    };
    for (const auto& c : cases) {
        const VisiblePart p = VisiblePartOf(c.target, c.width, c.height, c.visible);
        EXPECT_TRUE(Same(p.source, c.source)) << Text(c.visible) << " -> " << Text(p.source);
        EXPECT_DOUBLE_EQ(p.x, c.x);
        EXPECT_DOUBLE_EQ(p.y, c.y);
        EXPECT_DOUBLE_EQ(p.width, c.w);
        EXPECT_DOUBLE_EQ(p.height, c.h);
    }
    // A visible area off the target, or a target of zero width, gives an empty part.
    EXPECT_TRUE(VisiblePartOf({0, 0, 1600, 800}, 100, 50, {2000, 0, 2100, 100}).IsEmpty());
    EXPECT_TRUE(VisiblePartOf({0, 0, 0, 800}, 100, 50, {0, 0, 100, 100}).IsEmpty());
}

} // namespace
