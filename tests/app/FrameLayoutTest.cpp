// The main frame's layout for normal, narrow, short, comparison and full-screen frames.
#include "app/FrameLayout.h"

#include <gtest/gtest.h>

#include <ostream>

namespace shell {

std::ostream& operator<<(std::ostream& out, const LayoutRect& r)
{
    return out << '(' << r.x << ',' << r.y << ' ' << r.width << 'x' << r.height << ')';
}

namespace {

struct LayoutCase
{
    const char* name;
    FrameLayoutInput input;
    LayoutRect liveVideo;
    LayoutRect comparisonPane;
    LayoutRect sideBar;
    LayoutRect rowBar;
    LayoutRect liveToolBar;
    int outerColumn1;
    int pictureColumn0;
    int rightRow0;
};

// A 1280 x 800 frame with a 4-pixel border and a 26-pixel caption bar: the splitters start
// at (4, 30); the right column at x0 = 4 + 2 + 220 + 1 = 227, y0 = 30 + 2 = 32; the inner
// right edge is 1276, the tool column begins 3 splitter borders and its 40 pixels before it
// (1230), and the thumbnail row starts 158 pixels above the inner bottom.
const LayoutCase kCases[] = {
    {"normal", {1280, 800, 4, 26, false, false}, {227, 32, 1003, 634}, {227, 32, 1003, 634},
        {226, 32, 3, 764}, {226, 666, 1049, 6}, {1231, 32, 38, 634}, 1052, 1012, 634},
    {"maximised, no border", {1280, 800, 0, 26, false, false}, {223, 28, 1011, 642},
        {223, 28, 1011, 642}, {222, 28, 3, 772}, {222, 670, 1057, 6}, {1235, 28, 38, 642}, 1060,
        1020, 642},
    // Narrower than the left pane: every extent that would go negative is 0.
    {"narrow", {200, 800, 4, 26, false, false}, {196, 32, 0, 634}, {196, 32, 0, 634},
        {195, 32, 3, 764}, {195, 666, 0, 6}, {151, 32, 38, 634}, 0, 0, 634},
    // Lower than the thumbnail row: the picture row is 0 high.
    {"short", {1280, 100, 4, 26, false, false}, {227, 32, 1003, 0}, {227, 32, 1003, 0},
        {226, 32, 3, 64}, {226, 32, 1049, 6}, {1231, 32, 38, 0}, 1052, 1012, 0},
    // 1230 - 227 = 1003 is odd: both halves get 501, the pane starts at x0 + 501.
    {"comparison, odd width", {1280, 800, 4, 26, false, true}, {227, 32, 501, 634},
        {728, 32, 501, 634}, {226, 32, 3, 764}, {226, 666, 1049, 6}, {1231, 32, 38, 634}, 1052,
        1012, 634},
};

TEST(FrameLayoutTest, PlacesTheFloatingWindowsAndBarsOverThePictureArea)
{
    for (const LayoutCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const FrameLayout l = ComputeFrameLayout(c.input);
        EXPECT_FALSE(l.fullScreen);
        EXPECT_EQ(l.liveVideo, c.liveVideo);
        EXPECT_EQ(l.comparisonPane, c.comparisonPane);
        EXPECT_EQ(l.sideBar, c.sideBar);
        EXPECT_EQ(l.rowBar, c.rowBar);
        EXPECT_EQ(l.liveToolBar, c.liveToolBar);
        EXPECT_EQ(l.outerColumn0, kLeftPaneWidth);
        EXPECT_EQ(l.outerColumn1, c.outerColumn1);
        EXPECT_EQ(l.pictureColumn0, c.pictureColumn0);
        EXPECT_EQ(l.pictureColumn1, kToolColumnWidth);
        EXPECT_EQ(l.rightRow0, c.rightRow0);
        EXPECT_EQ(l.rightRow1, kThumbnailRowHeight);
        // The side bar's highlight ends 16 pixels above its bottom, 112 pixels high.
        EXPECT_EQ(l.sideBarHighlight, (LayoutRect {0, c.sideBar.height - 128, 3, 112}));
        // Comparison leaves the multi-picture container where it was.
        EXPECT_EQ(l.placeMultiView, !c.input.comparison);
        if (l.placeMultiView) {
            EXPECT_EQ(l.multiView, c.liveVideo);
        }
    }
}

TEST(FrameLayoutTest, FullScreenPutsTheLivePictureOverTheWholeFrame)
{
    const FrameLayout l = ComputeFrameLayout({1600, 1000, 0, 26, true, true});
    EXPECT_TRUE(l.fullScreen);
    EXPECT_EQ(l.liveVideo, (LayoutRect {0, 0, 1600, 1000}));
    // Nothing else is placed.
    EXPECT_EQ(l.sideBar, LayoutRect {});
    EXPECT_EQ(l.liveToolBar, LayoutRect {});
    EXPECT_FALSE(l.placeMultiView);
}

TEST(FrameLayoutTest, NoExtentIsEverNegative)
{
    for (int width = 0; width <= 1400; width += 13)
        for (int height = 0; height <= 900; height += 11)
            for (int border : {0, 4})
                for (bool comparison : {false, true}) {
                    const FrameLayout l
                        = ComputeFrameLayout({width, height, border, 26, false, comparison});
                    for (const LayoutRect& r : {l.captionBar, l.outerSplitter, l.liveVideo,
                             l.comparisonPane, l.multiView, l.sideBar, l.rowBar, l.liveToolBar}) {
                        ASSERT_GE(r.width, 0) << width << 'x' << height;
                        ASSERT_GE(r.height, 0) << width << 'x' << height;
                    }
                    for (int size : {l.outerColumn1, l.pictureColumn0, l.rightRow0})
                        ASSERT_GE(size, 0) << width << 'x' << height;
                }
}

} // namespace
} // namespace shell
