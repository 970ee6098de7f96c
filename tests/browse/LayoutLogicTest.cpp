// The browsing panels' arithmetic: a picture in its cell, the strip's children, the Browse
// page's logo and scrolling, the tool bar's zoom text and button column.
#include "browse/BrowsePageLayout.h"
#include "browse/BrowseToolBarLayout.h"
#include "browse/ThumbnailGeometry.h"
#include "browse/ThumbnailListModel.h"

#include <gtest/gtest.h>

#include <ostream>

namespace browse {

// gtest finds these printers by argument-dependent lookup, so they must be in namespace browse to
// print failing rectangles and scroll steps readably.
std::ostream& operator<<(std::ostream& out, const CellRect& r)
{
    return out << '(' << r.left << ',' << r.top << ")-(" << r.right << ',' << r.bottom << ')';
}

std::ostream& operator<<(std::ostream& out, const ScrollStep& s)
{
    return out << "pos " << s.pos << ", dy " << s.contentDy;
}

namespace {

// Moves a rectangle down by kPictureDrop, so the expected rectangles below already include the
// three-pixel drop.
CellRect Dropped(CellRect r)
{
    r.top += kPictureDrop;
    r.bottom += kPictureDrop;
    return r;
}

// In a 100 × 80 cell, 640 × 480 has ratios 6.4 and 6.0. It is reduced by the larger one to 100 ×
// 75, centred at top 2, then dropped to 5–80. A 480 × 640 picture is reduced by 8 to 60 × 80 at
// left 20. A 50 × 40 picture stays that size, centred at 25, 23.
TEST(FitImageInCell, ReducesByTheLargerRatioAndNeverEnlarges)
{
    const struct
    {
        int width;
        int height;
        CellRect drawn; // after the three-pixel drop
    } cases[] = {
        {640, 480, {0, 5, 100, 80}},
        {480, 640, {20, 3, 80, 83}}, // the bottom three rows fall outside the cell
        {50, 40, {25, 23, 75, 63}},
        {400, 320, {0, 3, 100, 83}}, // equal ratios: by the height
        {100, 80, {0, 3, 100, 83}},
        // A needle keeps a one-pixel line rather than vanishing.
        {1, 10000, {49, 3, 50, 83}},
        {10000, 1, {0, 42, 100, 43}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Dropped(FitImageInCell(c.width, c.height, 100, 80)), c.drawn)
            << c.width << " x " << c.height;
    // An empty picture or an empty cell gives an empty rectangle.
    EXPECT_EQ(FitImageInCell(0, 0, 100, 80), CellRect {});
    EXPECT_EQ(FitImageInCell(640, 480, 0, 80), CellRect {});
}

// In a 100 × 80 cell, bands 9 pixels high sit at the top and bottom. Holes alternate top and
// bottom per column, 4 × 4 each, starting at x 3 and ending at 93.
TEST(FilmStrip, TwoBandsOfTenHoles)
{
    const FilmStrip strip = FilmStripRects(100, 80);
    ASSERT_EQ(strip.bands.size(), 2u);
    EXPECT_EQ(strip.bands[0], (CellRect {0, 0, 100, 9}));
    EXPECT_EQ(strip.bands[1], (CellRect {0, 71, 100, 80}));
    ASSERT_EQ(strip.holes.size(), 20u);
    EXPECT_EQ(strip.holes.front(), (CellRect {3, 3, 7, 7}));
    EXPECT_EQ(strip.holes[1], (CellRect {3, 73, 7, 77}));
    EXPECT_EQ(strip.holes.back(), (CellRect {93, 73, 97, 77}));
    for (const CellRect& hole : strip.holes) {
        EXPECT_EQ(hole.Width(), 4);
        EXPECT_EQ(hole.Height(), 4);
    }
}

TEST(StripLayout, ButtonsAtTheEndsListAndCaptionBetween)
{
    const StripLayout layout = LayoutStrip(700, 158, 21, 25);
    EXPECT_EQ(layout.previous, (CellRect {5, 56, 26, 81}));
    EXPECT_EQ(layout.next, (CellRect {674, 56, 695, 81}));
    EXPECT_EQ(layout.list, (CellRect {36, 0, 670, 143}));
    EXPECT_EQ(layout.list.Width(), 634);
    // A list 634 pixels wide holds four thumbnails per page.
    EXPECT_EQ(ThumbnailListModel::PageLengthForWidth(layout.list.Width()), 4);
    EXPECT_EQ(layout.caption, (CellRect {33, 143, 667, 158}));
    // Narrower than the two buttons: nothing gets a negative size.
    const StripLayout tiny = LayoutStrip(30, 10, 21, 25);
    EXPECT_EQ(tiny.list.Width(), 0);
    EXPECT_EQ(tiny.list.Height(), 0);
}

// While the sections end high, the logo sits near the bottom: top 529, button at 578, and the
// content fits 600 pixels without scrolling. With sections ending at 560, the logo moves to 590.
// That makes the content 660 pixels tall, a scroll range of 0–65 with a page of 60.
TEST(BrowsePageLayout, LogoSitsAboveTheBottomOrBelowTheSections)
{
    LogoLayoutInput input {600, 300, 121, 41, 120, 19};
    const LogoLayout low = PlaceLogo(input);
    EXPECT_EQ(low.logoTop, 529);
    EXPECT_EQ(low.buttonTop, 578);
    EXPECT_EQ(low.logoLeft, 40);
    EXPECT_EQ(low.buttonLeft, 40);
    EXPECT_EQ(low.brandLeft, 169);
    EXPECT_EQ(low.brandTop, 540);
    EXPECT_FALSE(MeasureScroll(low.contentHeight, 600).scrollable);

    input.sectionsBottom = 560;
    const LogoLayout below = PlaceLogo(input);
    EXPECT_EQ(below.logoTop, 590);
    EXPECT_EQ(below.contentHeight, 590 + 41 + 19 + 10);
    const ScrollExtent extent = MeasureScroll(below.contentHeight, 600);
    EXPECT_EQ(extent.max, 65);
    EXPECT_EQ(extent.page, 60);
    EXPECT_TRUE(extent.scrollable);
}

// Each position is ten pixels of content, as the line steps' dy of ±10 show. The last position is
// 65 − 60 + 1 = 6. Page moves go five positions at most, clamped to 0..6. Thumb track jumps to the
// tracked position, while thumb position and end scroll leave it as it is.
TEST(BrowsePageLayout, ScrollActions)
{
    // Range 0..65, page 60: the last position is 6.
    const struct
    {
        const char* name;
        int code;
        int pos;
        int track;
        ScrollStep step;
    } cases[] = {
        {"line up", kLineUp, 3, 0, {2, 10}},
        {"line up at the top", kLineUp, 0, 0, {0, 0}},
        {"line down", kLineDown, 3, 0, {4, -10}},
        {"line down at the end", kLineDown, 6, 0, {6, 0}},
        {"page up, five at most", kPageUp, 6, 0, {1, 50}},
        {"page up near the top", kPageUp, 2, 0, {0, 20}},
        {"page down near the end", kPageDown, 3, 0, {6, -30}},
        {"page down from the top", kPageDown, 0, 0, {5, -50}},
        {"thumb track", kThumbTrack, 1, 4, {4, -30}},
        {"bottom", kBottom, 2, 0, {6, -40}},
        {"top", kTop, 5, 0, {0, 50}},
        {"thumb position", kThumbPosition, 3, 6, {3, 0}},
        {"end scroll", kEndScroll, 3, 0, {3, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StepScroll(c.code, c.pos, 0, 65, 60, c.track), c.step) << c.name;
}

// One decimal below 1000%, whole numbers from 1000% up. An absurd zoom is capped at 2000000000%.
TEST(BrowseToolBarLayout, ZoomText)
{
    const struct
    {
        float zoom;
        const char* text;
    } cases[] = {
        {0.255f, "25.5%"},
        {1.0f, "100.0%"},
        {0.0625f, "6.2%"},
        {9.99f, "999.0%"},
        {10.0f, "1000%"},
        {12.345f, "1234%"},
        {16.0f, "1600%"},
        {1e30f, "2000000000%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZoomPercentText(c.zoom), c.text) << c.zoom;
}

// For fourteen 24-pixel buttons, the gap is what is left after the 26 pixels and 336 button
// pixels, split over 13 spaces and capped at 20. The remainder is halved onto the first top of 26.
// A column too short for that gets gap 0, never negative.
TEST(BrowseToolBarLayout, ButtonColumn)
{
    const struct
    {
        int height;
        int gap;
        int first;
    } cases[] = {
        {600, 18, 28},
        {900, 20, 165},
        {400, 2, 32}, // (400 - 26 - 336) / 13 = 2, centred in what is left
        {100, 0, 26}, // too short: buttons touch, the gap never goes negative
        {0, 0, 26},
    };
    for (const auto& c : cases) {
        const ButtonColumn column = LayoutButtonColumn(c.height, 24, 14);
        EXPECT_EQ(column.gap, c.gap) << c.height;
        ASSERT_EQ(column.tops.size(), 14u);
        EXPECT_EQ(column.tops.front(), c.first) << c.height;
        for (std::size_t i = 1; i < column.tops.size(); ++i)
            EXPECT_EQ(column.tops[i] - column.tops[i - 1], 24 + c.gap);
    }
}

} // namespace
} // namespace browse
