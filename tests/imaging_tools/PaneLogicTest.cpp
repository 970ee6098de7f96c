// The picture panes' arithmetic, the HDR result's name and the fluorescence synthesis
// state, as tables.
#include "imaging/FluoChannels.h"
#include "imaging/HdrName.h"
#include "imaging/PaneScroll.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using imaging::ScrollAxis;
using imaging::ScrollRequest;

// The zoomed size is truncated to an int and then rounded down to a multiple of four. For example,
// 100 at 0.5 gives 50 and then 48, while 1001 at 1.999 gives 2000, already a multiple. A zero or
// negative zoom gives 0.
TEST(PaneScroll, PictureWindowIsTheZoomedSizeCutToAMultipleOfFour)
{
    struct Case
    {
        int size;
        float zoom;
        int extent;
    };
    const Case cases[] = {
        {1003, 1.0f, 1000}, {755, 1.0f, 752}, {100, 0.5f, 48}, // 50 cut to 48
        {3, 1.0f, 0}, {400, 0.0f, 0}, {400, -1.0f, 0},
        {1001, 1.999f, 2000}, // 2000.999 truncated first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(imaging::PictureWindowExtent(c.size, c.zoom), c.extent);
    }
}

TEST(PaneScroll, RangesAreInUnitsOfTenWithAPageOfTheClient)
{
    // Both sizes are counted in tens. A size of 1000 gives a maximum of 99 and a client of 300
    // gives a page of 30, so the last position is 99 - 30 + 1 = 70. A size of 752 gives 75 units
    // and so a maximum of 74.
    const ScrollAxis wide = imaging::MakeScrollAxis(1000, 300);
    EXPECT_EQ(wide.maximum, 99);
    EXPECT_EQ(wide.page, 30);
    EXPECT_EQ(wide.Last(), 70);
    EXPECT_TRUE(wide.CanScroll());
    EXPECT_EQ(imaging::MakeScrollAxis(752, 200).maximum, 74);

    // A picture that fits has nowhere to scroll, whatever the arithmetic says.
    const ScrollAxis fits = imaging::MakeScrollAxis(100, 300);
    // 100 pixels give a maximum of 9 against a page of 30, which would put the last position at
    // -20; Last reports 0 instead.
    EXPECT_EQ(fits.Last(), 0);
    EXPECT_FALSE(fits.CanScroll());
}

TEST(PaneScroll, RequestsMoveThePositionAndTheContentAgainstIt)
{
    struct Case
    {
        const char* name;
        int position;
        ScrollRequest request;
        int track;
        int newPosition;
        int moved; // pixels, positive to the right or down
    };
    // maximum 99, page 30: the last position is 70.
    const Case cases[] = {
        {"page back from 3", 3, ScrollRequest::PageBack, 0, 0, 30},
        {"page back from 20", 20, ScrollRequest::PageBack, 0, 15, 50},
        {"page forward near the end", 68, ScrollRequest::PageForward, 0, 70, -20},
        {"page forward at the end", 70, ScrollRequest::PageForward, 0, 70, 0},
        {"line back at the start", 0, ScrollRequest::LineBack, 0, 0, 0},
        {"line forward", 4, ScrollRequest::LineForward, 0, 5, -10},
        {"line forward at the end", 70, ScrollRequest::LineForward, 0, 70, 0},
        {"thumb track", 10, ScrollRequest::ThumbTrack, 25, 25, -150},
        {"thumb track beyond the end", 10, ScrollRequest::ThumbTrack, 500, 70, -600},
        {"to the first", 12, ScrollRequest::First, 0, 0, 120},
        {"to the last", 12, ScrollRequest::Last, 0, 70, -580},
        {"end scroll", 12, ScrollRequest::EndScroll, 0, 12, 0},
        {"thumb position", 12, ScrollRequest::ThumbPosition, 40, 12, 0},
    };
    // In every case, moved is ten times the old position minus the new one. Page forward from 68
    // stops at 70 and moves -20, and a thumb track to 500 stops at 70 and moves -600. EndScroll
    // and ThumbPosition leave the position alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollAxis axis = imaging::MakeScrollAxis(1000, 300);
        axis.position = c.position;
        // ApplyScroll changes the axis in place and returns the number of pixels the content
        // moved.
        EXPECT_EQ(imaging::ApplyScroll(axis, c.request, c.track), c.moved);
        EXPECT_EQ(axis.position, c.newPosition);
    }
}

TEST(PaneScroll, PageStepsOnAPictureThatFitsMoveNothing)
{
    ScrollAxis axis = imaging::MakeScrollAxis(50, 300);
    for (ScrollRequest request : {ScrollRequest::PageForward, ScrollRequest::PageBack,
             ScrollRequest::LineForward, ScrollRequest::Last}) {
        // The same axis is reused for every request; each one leaves the position at 0 and moves
        // nothing.
        EXPECT_EQ(imaging::ApplyScroll(axis, request), 0);
        EXPECT_EQ(axis.position, 0);
    }
}

TEST(PaneScroll, DragMovesOneUnitPerFiftyPixelsFromThePressPoint)
{
    struct Case
    {
        int position;
        int pointer;
        int newPosition;
        int moved;
    };
    // Press at 200; maximum 99, page 30 (last 70).
    const Case cases[] = {
        {10, 249, 10, 0}, // 49 px: nothing
        {10, 151, 10, 0},
        {10, 320, 8, 20}, // 120 px right: two units back, content right
        {1, 320, 0, 10}, // stops at the start
        {0, 320, 0, 0},
        {10, 80, 12, -20}, // 120 px left
        {69, 80, 70, -10},
        {70, 80, 70, 0},
    };
    // The position moves by whole units of 50 pixels from the press point, truncated toward zero,
    // and against the pointer. Pointer 320 is 120 pixels right of 200, which is two units, so
    // position 10 becomes 8 and the content moves 20. The position stays within 0 to 70.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointer);
        ScrollAxis axis = imaging::MakeScrollAxis(1000, 300);
        axis.position = c.position;
        EXPECT_EQ(imaging::ApplyDrag(axis, c.pointer, 200), c.moved);
        EXPECT_EQ(axis.position, c.newPosition);
    }

    ScrollAxis fits = imaging::MakeScrollAxis(100, 300);
    // A picture that fits moves for no pointer offset, here 500 pixels either way.
    EXPECT_EQ(imaging::ApplyDrag(fits, 0, 500), 0);
    EXPECT_EQ(imaging::ApplyDrag(fits, 1000, 500), 0);
}

TEST(PaneScroll, PanesSplitTheClientInIntegerHalves)
{
    using imaging::PaneRect;
    // Mode 1 splits the width into two panes of 301 / 2 = 150. Mode 2 makes a two-by-two grid of
    // 200 by 150 from 401 and 301, offset by the origin 5, 7. Other modes give no panes, and
    // PaneCount gives 0 for them.
    EXPECT_EQ(imaging::LayoutPaneRects(1, 0, 0, 301, 200),
        (std::vector<PaneRect> {{0, 0, 150, 200}, {150, 0, 150, 200}}));
    EXPECT_EQ(imaging::LayoutPaneRects(2, 5, 7, 401, 301),
        (std::vector<PaneRect> {
            {5, 7, 200, 150}, {205, 7, 200, 150}, {5, 157, 200, 150}, {205, 157, 200, 150}}));
    EXPECT_TRUE(imaging::LayoutPaneRects(0, 0, 0, 100, 100).empty());
    EXPECT_TRUE(imaging::LayoutPaneRects(3, 0, 0, 100, 100).empty());
    EXPECT_EQ(imaging::PaneCount(1), 2);
    EXPECT_EQ(imaging::PaneCount(2), 4);
    EXPECT_EQ(imaging::PaneCount(7), 0);
}

TEST(HdrName, BesideTheLowExposureNumberedWithoutASeparator)
{
    // The result sits in the low exposure's folder and keeps its extension exactly as written. A
    // dot only in the folder name, or a path with no folder at all, gives no result.
    EXPECT_EQ(imaging::HdrOutputPath("/data/low.tif"), "/data/hdr_image.tif");
    EXPECT_EQ(imaging::HdrOutputPath("/Data.d/Low.JPG"), "/Data.d/hdr_image.JPG");
    EXPECT_EQ(imaging::HdrOutputPath("/data.d/low"), std::nullopt);
    EXPECT_EQ(imaging::HdrOutputPath("low.tif"), std::nullopt);
    EXPECT_EQ(imaging::HdrNumberedPath("/data/hdr_image.tif", 2), "/data/hdr_image2.tif");
    // Numbers with more than one digit go in whole, so 10 gives hdr_image10.
    EXPECT_EQ(imaging::HdrNumberedPath("/Data.d/hdr_image.JPG", 10), "/Data.d/hdr_image10.JPG");
}

TEST(FluoChannels, StateFollowsLoadsColouringsAndClears)
{
    imaging::FluoChannels channels;
    EXPECT_TRUE(channels.Controls().start);
    EXPECT_FALSE(channels.Controls().dyeControls);
    EXPECT_FALSE(channels.Controls().combineAll);

    // TakeOver fills the pane at the position and moves the position on by one.
    channels.TakeOver(); // pane 0
    EXPECT_TRUE(channels.Synthesis());
    EXPECT_EQ(channels.Position(), 1);
    // The dye controls follow the pane at the position, which is empty now.
    EXPECT_FALSE(channels.Controls().dyeControls);
    channels.SetPosition(0);
    EXPECT_TRUE(channels.Controls().dyeControls);
    // Colouring marks the pane at the position and also moves the position on, here from 0 to 1.
    channels.MarkColoured();
    EXPECT_TRUE(channels.Coloured(0));
    EXPECT_EQ(channels.Position(), 1);
    channels.SetPosition(0);
    EXPECT_FALSE(channels.Controls().dyeControls) << "a tinted pane is not tinted twice";

    // Loads stop moving at the bottom-right pane, which then takes every further picture.
    channels.SetPosition(1);
    // Starting from position 1, four loads fill panes 1, 2 and 3, with the fourth landing on 3
    // again. Colouring there also leaves the position at 3.
    for (int i = 0; i < 4; ++i)
        channels.TakeOver();
    EXPECT_EQ(channels.Position(), 3);
    channels.MarkColoured();
    EXPECT_EQ(channels.Position(), 3);

    const imaging::FluoControlStates states = channels.Controls();
    EXPECT_FALSE(states.start);
    EXPECT_TRUE(states.positions);
    EXPECT_EQ(states.clear, (std::array<bool, 4> {true, true, true, true}));
    EXPECT_TRUE(states.combineAll);

    // An out-of-range position is ignored, and Clear with an out-of-range pane returns false.
    channels.SetPosition(7);
    EXPECT_EQ(channels.Position(), 3);
    EXPECT_FALSE(channels.Clear(4));
    EXPECT_FALSE(channels.Clear(-1));
    // Clearing panes 0 to 2 returns false while the synthesis goes on; only the call on the
    // remaining pane, 3, returns true.
    EXPECT_FALSE(channels.Clear(0));
    EXPECT_FALSE(channels.Clear(1));
    EXPECT_FALSE(channels.Clear(2));
    EXPECT_TRUE(channels.Synthesis());
    EXPECT_TRUE(channels.Clear(3)) << "emptying the last pane ends the synthesis";
    EXPECT_FALSE(channels.Synthesis());
    EXPECT_FALSE(channels.Coloured(3));
    EXPECT_EQ(channels.Position(), 3) << "clearing keeps the position";
    EXPECT_TRUE(channels.Controls().start);
}

TEST(FluoChannels, CloseAllKeepsThePositionAndCombiningResetsIt)
{
    imaging::FluoChannels channels;
    channels.TakeOver();
    channels.TakeOver();
    // CloseAll ends the synthesis with no pane loaded but leaves the position at 2 after two
    // loads. Combined below also resets it to 0.
    channels.CloseAll();
    EXPECT_FALSE(channels.Synthesis());
    EXPECT_FALSE(channels.AnyLoaded());
    EXPECT_EQ(channels.Position(), 2);

    channels.TakeOver();
    channels.Combined();
    EXPECT_FALSE(channels.AnyLoaded());
    EXPECT_FALSE(channels.Synthesis());
    EXPECT_EQ(channels.Position(), 0);
}

TEST(FluoChannels, DyeLookUpsAreExactAndFallBackOnTheEmission)
{
    const DyeTableMap table {
        {"Alpha", {400, 520, 0, 255, 0}},
        {"Beta", {410, 520, 0, 250, 0}},
        {"Gamma", {450, 610, 255, 100, 0}},
        {"Lone", {300, 700, 200, 0, 0}},
        {"Pink", {500, 650, 255, 0, 3}},
    };
    const std::vector<std::string> hue {"Gamma", "Beta", "Pink"};
    EXPECT_EQ(imaging::HueIndexForDye("Beta", table, hue), 1);
    // Not among the hue names: the first of the table's order with its emission that is.
    EXPECT_EQ(imaging::HueIndexForDye("Alpha", table, hue), 1);
    // Alpha took Beta's index through their shared second value, 520. Lone's 700 belongs to no dye
    // among the hue names, so it gets nothing.
    EXPECT_EQ(imaging::HueIndexForDye("Lone", table, hue), std::nullopt);
    EXPECT_EQ(imaging::HueIndexForDye("beta", table, hue), std::nullopt) << "exact names only";
    EXPECT_EQ(imaging::HueIndexForDye("Missing", table, hue), std::nullopt);

    // DyeColour returns the table entry unchanged. PureRed and PureMagenta keep the first four
    // values and set the last one to 0 or 255.
    EXPECT_EQ(imaging::DyeChoice("Pink", imaging::SwatchKind::DyeColour, table),
        (ChannelColor {500, 650, 255, 0, 3}));
    EXPECT_EQ(imaging::DyeChoice("Pink", imaging::SwatchKind::PureRed, table),
        (ChannelColor {500, 650, 255, 0, 0}));
    EXPECT_EQ(imaging::DyeChoice("Pink", imaging::SwatchKind::PureMagenta, table),
        (ChannelColor {500, 650, 255, 0, 255}));
    EXPECT_EQ(imaging::DyeChoice("pink", imaging::SwatchKind::DyeColour, table), std::nullopt);
}

} // namespace
