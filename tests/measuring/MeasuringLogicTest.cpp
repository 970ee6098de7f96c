// The measuring panels' rules as tables: the tool bar's buttons and the item each one
// shows, the enable rule, the counting grid's texts, the layer list's checks and the print
// layout's options.
#include "measuring/CountingFormat.h"
#include "measuring/LayerListModel.h"
#include "measuring/MeasureToolTable.h"
#include "measuring/PrintLayoutRules.h"
#include "platform/measure/ToolCodes.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace measuring;

// ---------------------------------------------------------------- tool bar

TEST(MeasureToolTable, EachItemTicksItsOwnButtonAndNoOther)
{
    const struct
    {
        unsigned item;
        int id; // 0: nothing ticked
    } cases[] = {
        {0, 1247}, // Select
        {1, 1227}, // Line
        {2, 1234}, // Rectangle
        {3, 1236}, // 3Point Circle
        {4, 1239}, // Polygon
        {5, 1240}, // Angle
        {6, 1241}, // Count
        {7, 1244}, // Annotate
        {8, 1242}, // Delete
        {9, 1243}, // Arc
        {10, 1235}, // 2Point Circle
        {11, 1232}, // Parallel
        {12, 1237}, // Diameter Circle
        {13, 1238}, // Concentric Circle
        {14, 1233}, // Perpendicular
        {15, 1453}, // Polyline
        // The library's own items for decimals, class counting and calibrating tick
        // nothing, so no tool button claims a tool that is not current.
        {16, 0},
        {17, 0},
        {18, 0},
        {99, 0},
    };
    for (const auto& c : cases) {
        const auto tick = ButtonToTick(c.item, true);
        if (c.id == 0) {
            EXPECT_FALSE(tick) << c.item;
            continue;
        }
        ASSERT_TRUE(tick) << c.item;
        EXPECT_EQ(MeasureButtons()[std::size_t(*tick)].id, c.id) << c.item;
        EXPECT_FALSE(ButtonToTick(c.item, false)) << "outside measure mode nothing is ticked";
    }
}

TEST(MeasureToolTable, ToolCodesMatchTheLibraryItems)
{
    // Selecting a button's tool code makes the library report that button's item.
    std::set<int> ids;
    for (const MeasureButton& b : MeasureButtons()) {
        EXPECT_TRUE(ids.insert(b.id).second) << "duplicate id " << b.id;
        if (b.itemCode < 0)
            continue;
        const auto tool = measure::ToolForCode(unsigned(b.toolCode));
        ASSERT_TRUE(tool) << b.id;
        EXPECT_EQ(measure::ItemCode(*tool), unsigned(b.itemCode)) << b.id;
        EXPECT_EQ(b.kind, ButtonKind::Check) << b.id;
    }
    // Skin sets follow normal n, pressed n + 1, disabled n + 2, hover n + 3, the two
    // layer-panel sets apart.
    for (const MeasureButton& b : MeasureButtons()) {
        if (b.id == 1425 || b.id == 1426 || b.id == 1249)
            continue;
        const auto n = b.bitmaps[0];
        EXPECT_EQ(b.bitmaps[1], n + 1) << b.id;
        EXPECT_EQ(b.bitmaps[2], n + 3) << b.id;
        EXPECT_EQ(b.bitmaps[3], n + 2) << b.id;
    }
}

TEST(MeasureToolTable, ToolsAreDisabledOnlyOverAStoppedLiveOverlay)
{
    const struct
    {
        int mode;
        bool stopped;
        bool enabled;
    } cases[] = {
        {0, true, false}, // live overlay, camera stopped
        {0, false, true},
        {1, true, true}, // picture view
        {1, false, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToolsEnabled(c.mode, c.stopped), c.enabled) << c.mode << c.stopped;
}

// ---------------------------------------------------------------- counting

TEST(CountingFormat, SharesTotalsAndTheClassTicked)
{
    const auto some = FormatCounts({1, 3, 0, 0, 0}, {0.25f, 0.75f, 0, 0, 0});
    EXPECT_EQ(some.rows, 5);
    EXPECT_EQ(some.counts[0], "1");
    EXPECT_EQ(some.shares[0], "25.0%");
    EXPECT_EQ(some.shares[1], "75.0%");
    EXPECT_EQ(some.shares[2], "0.0%");
    EXPECT_EQ(some.total, "4");
    EXPECT_EQ(some.totalShare, "100.0%");

    // Three thirds round to 33.3% each, yet the total row says 100.0%.
    const auto thirds = FormatCounts({1, 1, 1, 0, 0}, {1.f / 3, 1.f / 3, 1.f / 3, 0, 0});
    EXPECT_EQ(thirds.shares[0], "33.3%");
    EXPECT_EQ(thirds.totalShare, "100.0%");

    const auto none = FormatCounts({0, 0, 0, 0, 0}, {0, 0, 0, 0, 0});
    EXPECT_EQ(none.total, "0");
    EXPECT_EQ(none.totalShare, "0.0%");

    const struct
    {
        int current;
        int ticked;
    } classes[] = {{0, 0}, {1, 1}, {4, 4}, {5, 0}, {255, 0}, {-1, 0}};
    for (const auto& c : classes)
        EXPECT_EQ(ClassToTick(c.current), c.ticked) << c.current;
}

// ---------------------------------------------------------------- layers

LayerListModel Rows(int n)
{
    LayerListModel list;
    for (int i = 0; i < n; ++i) {
        list.InsertRow(i, "L" + std::to_string(i));
        list.SetCellCheck(i, LayerListModel::kCurColumn, 2, false);
        list.SetCellCheck(i, LayerListModel::kVisibleColumn, 2, true);
    }
    return list;
}

TEST(LayerListModel, CellChecksByMode)
{
    const struct
    {
        int column;
        int mode;
        bool ticked;
        bool expected;
    } cases[] = {
        {LayerListModel::kCurColumn, 1, false, true},
        {LayerListModel::kVisibleColumn, 1, false, true},
        {LayerListModel::kCurColumn, 2, true, false},
        {LayerListModel::kVisibleColumn, 2, true, true},
        {LayerListModel::kVisibleColumn, 2, false, false},
        {LayerListModel::kVisibleColumn, 0, true, false},
    };
    for (const auto& c : cases) {
        LayerListModel list;
        list.InsertRow(0, "x");
        list.SetCellCheck(0, c.column, c.mode, c.ticked);
        const auto& row = list.Row(0);
        EXPECT_EQ(c.column == LayerListModel::kCurColumn ? row.current : row.visible, c.expected)
            << c.column << " mode " << c.mode;
    }
}

TEST(LayerListModel, CurrentRowVisibilityAndDeletion)
{
    LayerListModel list = Rows(4);
    list.ToggleRowVisible(3); // hidden
    list.SetCurrentRow(2);
    EXPECT_TRUE(list.Row(2).current);
    EXPECT_TRUE(list.Row(2).visible);

    // The current layer cannot be hidden; another can, and back.
    list.ToggleRowVisible(2);
    EXPECT_TRUE(list.IsRowVisible(2));
    list.ToggleRowVisible(1);
    EXPECT_FALSE(list.IsRowVisible(1));
    list.ToggleRowVisible(1);
    EXPECT_TRUE(list.IsRowVisible(1));

    // Making row 3 current unticks row 2 and shows row 3 again.
    list.SetCurrentRow(3);
    EXPECT_FALSE(list.Row(2).current);
    EXPECT_TRUE(list.Row(3).visible);
    list.SetCurrentRow(1);
    list.ToggleRowVisible(3);

    // Deleting row 2 of rows 0..3: row 2 now holds the former row 3, name and checks.
    list.DeleteRow(2);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Row(2).name, "L3");
    EXPECT_FALSE(list.Row(2).visible);
    EXPECT_FALSE(list.Row(2).current);
    EXPECT_TRUE(list.Row(1).current);

    // Out-of-range rows change nothing.
    list.DeleteRow(7);
    list.ToggleRowVisible(-1);
    list.SetCellCheck(9, LayerListModel::kCurColumn, 1, true);
    EXPECT_EQ(list.Count(), 3);
}

// ---------------------------------------------------------------- print layout

TEST(PrintLayoutRules, ControlsByPictureCount)
{
    const struct
    {
        int n;
        bool options;
        bool load;
    } cases[]
        = {{0, false, true}, {1, true, true}, {2, true, true}, {3, true, true}, {4, true, false}};
    for (const auto& c : cases) {
        const PrintControlStates s = PrintControlsFor(c.n);
        EXPECT_EQ(s.options, c.options) << c.n;
        EXPECT_EQ(s.closeAll, c.options) << c.n;
        EXPECT_EQ(s.print, c.options) << c.n;
        EXPECT_EQ(s.load, c.load) << c.n;
    }
}

std::shared_ptr<const CxImage> Picture(int width, int height)
{
    auto picture = std::make_shared<CxImage>();
    picture->Create(width, height, 24);
    return picture;
}

PrintSettings SettingsWith(std::initializer_list<std::pair<int, int>> sizes)
{
    PrintSettings settings;
    // A preview frame whose layout area is 500 x 500.
    settings.previewArea = {0, 0, 540, 600};
    for (const auto& [w, h] : sizes)
        settings.images.push_back(picture::MakePrintRecord(Picture(w, h), "/p/a.bmp", settings));
    settings.relayoutPending = 1;
    settings.refitPending = 1;
    return settings;
}

void Lay(PrintSettings& settings)
{
    picture::RefitPrintImages(settings);
    picture::LayoutPrintPreview(settings);
}

TEST(PrintLayoutRules, FullFitsAndEnterKeepsPicturesFitted)
{
    PrintSettings s = SettingsWith({{1000, 500}});
    Lay(s);
    EXPECT_EQ(s.images[0].percent, 50) << "1000 x 500 in a 500 x 500 cell";

    // Enter in Full stores the percent but leaves the picture fitted.
    CommitPercent(s, 120);
    Lay(s);
    EXPECT_EQ(s.fixedPercent, 120);
    EXPECT_EQ(s.images[0].percent, 50);
    EXPECT_EQ(ValuesFromSettings(s).fixedMode, false);

    // Fixed Multiple applies the stored percent; Enter there applies the typed one.
    SwitchToFixed(s);
    Lay(s);
    EXPECT_EQ(s.images[0].percent, 120);
    const PrintLayoutValues values = ValuesFromSettings(s);
    EXPECT_TRUE(values.fixedMode);
    EXPECT_EQ(values.fixedPercent, 120);
    CommitPercent(s, 80);
    Lay(s);
    EXPECT_EQ(s.images[0].percent, 80);

    // A picture added in Fixed Multiple triggers a refit that leaves the fixed ones alone.
    s.images.push_back(picture::MakePrintRecord(Picture(100, 100), "/p/b.bmp", s));
    s.refitPending = 1;
    s.relayoutPending = 1;
    Lay(s);
    EXPECT_EQ(s.images[0].percent, 80);
    EXPECT_EQ(s.images[1].percent, 80);

    // Full fits every picture again.
    SwitchToFull(s);
    Lay(s);
    EXPECT_EQ(s.images[0].percent, 46) << "1000 x 500 in a 500 x 230 cell of two";
    EXPECT_EQ(s.images[1].percent, 100);
    EXPECT_EQ(ValuesFromSettings(s).fixedPercent, 80) << "Full shows the stored percent";
}

// Enter, Esc or the focus leaving the percent field store only a percent the user typed
// into a usable field; anything else leaves the stored one, which the field shows again.
TEST(PrintLayoutRules, OnlyAPercentTheUserTypedIsStored)
{
    constexpr int kStored = 100;
    const struct
    {
        bool usable;
        const char* text;
        bool store;
        int shown;
    } cases[] = {
        {true, "150", true, 150},
        {true, "1", true, 1},
        {true, "800", true, 800},
        {true, " 75 ", true, 75},
        {true, "100", true, 100},
        // The greyed field of Full: whatever it shows, Esc there stores nothing.
        {false, "1", false, kStored},
        {false, "150", false, kStored},
        {true, "", false, kStored},
        {true, "0", false, kStored},
        {true, "801", false, kStored},
        {true, "99999999999999999999", false, kStored},
        {true, "-5", false, kStored},
        {true, "5a", false, kStored},
        {true, "1 5", false, kStored},
    };
    for (const auto& c : cases) {
        const PercentEntry entry = JudgePercentEntry(c.usable, c.text, kStored);
        EXPECT_EQ(entry.store, c.store) << '"' << c.text << "\" usable " << c.usable;
        EXPECT_EQ(entry.percent, c.shown) << '"' << c.text << "\" usable " << c.usable;
    }
}

} // namespace
