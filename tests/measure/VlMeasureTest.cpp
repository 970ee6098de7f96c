// The measurement library's facade, driven as the image manager and the panels drive it.
#include "platform/measure/VlMeasure.h"

#include "MeasureTestSupport.h"
#include "platform/measure/MeasureMessages.h"
#include "platform/measure/MeasurementsListWindow.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageWindow.h"
#include "support/FifoTrap.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <thread>

namespace {

// Press and release at one screen point. Most tools read this as a single click.
void Click(CVlMeasure& m, int x, int y)
{
    m.OnLButtonDown({x, y});
    m.OnLButtonUp({x, y});
}

// One move at the midpoint comes before the end, so tools that follow moves see a path and not a
// jump.
void Drag(CVlMeasure& m, QPoint from, QPoint to)
{
    m.OnLButtonDown(from);
    m.OnMouseMove((from + to) / 2);
    m.OnMouseMove(to);
    m.OnLButtonUp(to);
}

// Code 13 opens the measurements list. An empty string is returned if no list exists, so callers
// can compare texts directly.
QString ListText(CVlMeasure& m)
{
    EXPECT_TRUE(CVlMeasure::MenuItemEvent(13, &m));
    return m.MeasurementsList() ? m.MeasurementsList()->Text() : QString();
}

// A missing or unreadable file reads as empty bytes.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Records every WM_COUNTERS_CHANGED it receives.
class CountersWindow : public MessageWindow
{
public:
    CountersWindow()
    {
        // Keeps only the message's first parameter, which is the value the counting tests compare.
        OnMessage(WM_COUNTERS_CHANGED, [this](WPARAM w, LPARAM) {
            received.push_back(w);
            return 0;
        });
    }
    // Posted messages are delivered first, so earlier posts are included. The vector is cleared
    // after the move so the next call starts empty.
    std::vector<WPARAM> Take()
    {
        QCoreApplication::sendPostedEvents();
        auto out = std::move(received);
        received.clear();
        return out;
    }
    std::vector<WPARAM> received;
};

} // namespace

TEST_F(MeasureFacadeTest, MenuCodesChooseToolsAndReportTheirItems)
{
    QWidget view;
    CVlMeasure m(&view);
    CVlMeasure::CreateCursor();
    EXPECT_EQ(CVlMeasure::GetCurSelItem(), 0u) << "Select at the start";

    // Menu code paired with the tool item GetCurSelItem must report after choosing it. Code 10
    // goes back to Select, item 0.
    const std::vector<std::pair<unsigned, unsigned>> codeToItem
        = {{2, 1}, {3, 2}, {4, 10}, {5, 3}, {6, 4}, {7, 5}, {8, 6}, {9, 7}, {10, 0}, {15, 8},
            {18, 9}, {20, 11}, {21, 12}, {22, 13}, {23, 14}, {24, 15}, {25, 17}};
    for (const auto& [code, item] : codeToItem) {
        EXPECT_NE(CVlMeasure::MenuItemEvent(code, &m), 0) << code;
        EXPECT_EQ(CVlMeasure::GetCurSelItem(), item) << code;
    }

    ASSERT_TRUE(CVlMeasure::MenuItemEvent(7, &m));
    // Codes outside the table are refused and leave the angle tool (item 5) in place.
    for (const unsigned refused : {11u, 12u, 14u, 16u, 17u, 26u, 1000u}) {
        EXPECT_EQ(CVlMeasure::MenuItemEvent(refused, &m), 0) << refused;
        EXPECT_EQ(CVlMeasure::GetCurSelItem(), 5u) << refused;
    }
    // A null target is refused even for a valid tool code.
    EXPECT_EQ(CVlMeasure::MenuItemEvent(2, nullptr), 0);

    // The table and the list are actions: the tool stays.
    EXPECT_NE(CVlMeasure::MenuItemEvent(1, &m), 0);
    EXPECT_NE(CVlMeasure::MenuItemEvent(13, &m), 0);
    EXPECT_EQ(CVlMeasure::GetCurSelItem(), 5u);
    ASSERT_NE(m.MeasurementsList(), nullptr);
    EXPECT_TRUE(m.MeasurementsList()->isVisible());

    // Decimal places: a prompt; cancelling refuses the code.
    prompts.decimals = {std::nullopt, 3};
    // The first scripted answer cancels, so code 19 is refused. The second answer, 3, is accepted
    // and selects item 16.
    EXPECT_EQ(CVlMeasure::MenuItemEvent(19, &m), 0);
    EXPECT_EQ(CVlMeasure::GetCurSelItem(), 5u);
    EXPECT_NE(CVlMeasure::MenuItemEvent(19, &m), 0);
    EXPECT_EQ(CVlMeasure::GetCurSelItem(), 16u);
}

TEST_F(MeasureFacadeTest, TheWindowItDrawsOnRepaintsAndOwnsTheList)
{
    // The picture view is a scroll area: what it shows is painted on its viewport.
    auto view = std::make_unique<QScrollArea>();
    view->resize(200, 150);
    view->show();
    // The shown view gets its first paint before the counter is installed, so only later paints
    // are counted.
    QCoreApplication::processEvents();
    CVlMeasure m(view.get());
    PaintCounter viewport(view->viewport());
    ASSERT_TRUE(CVlMeasure::MenuItemEvent(2, &m));
    Drag(m, {10, 10}, {60, 10});
    QCoreApplication::processEvents();
    EXPECT_GT(viewport.paints, 0) << "a finished line is not shown until something else repaints";

    // The list belongs to the program's window, which is gone before the program's
    // measurement object is destroyed after the application has ended.
    ASSERT_NE(CVlMeasure::MenuItemEvent(13, &m), 0);
    ASSERT_NE(m.MeasurementsList(), nullptr);
    EXPECT_EQ(m.MeasurementsList()->parentWidget(), view.get());
    // The list is a child of the view and is destroyed with it. The facade must then report no
    // list, not a dangling one.
    view.reset();
    EXPECT_EQ(m.MeasurementsList(), nullptr);
    ASSERT_NE(CVlMeasure::MenuItemEvent(13, &m), 0) << "the list opens again without a window";
    EXPECT_NE(m.MeasurementsList(), nullptr);
}

TEST_F(MeasureFacadeTest, KeepToolDecidesWhetherAFinishedUnitReturnsToSelect)
{
    CVlMeasure m(nullptr);
    // With keep off, a finished unit sends the tool back to Select (item 0).
    CVlMeasure::SetKeepItem(0);
    ASSERT_TRUE(CVlMeasure::MenuItemEvent(2, &m));
    Click(m, 10, 10);
    EXPECT_EQ(CVlMeasure::GetCurSelItem(), 1u) << "still drawing";
    Click(m, 40, 50);
    EXPECT_EQ(CVlMeasure::GetCurSelItem(), 0u);

    // A right click abandons a half-drawn line and keeps the tool.
    ASSERT_TRUE(CVlMeasure::MenuItemEvent(2, &m));
    Click(m, 10, 10);
    m.OnMouseMove({50, 50});
    // The right click drops the line that was started at (10, 10). The next click is the first
    // point of a new line, so the list still shows only the first finished line.
    m.OnRButtonDown({50, 50});
    Click(m, 60, 60);
    EXPECT_EQ(CVlMeasure::GetCurSelItem(), 1u) << "the click after the cancel starts anew";
    EXPECT_EQ(ListText(m).count(QStringLiteral("\tLine\t")), 1);
    ASSERT_TRUE(CVlMeasure::MenuItemEvent(10, &m));

    // With keep on, the rectangle tool stays after each of the two rectangles.
    CVlMeasure::SetKeepItem(1);
    ASSERT_TRUE(CVlMeasure::MenuItemEvent(3, &m));
    Drag(m, {0, 0}, {20, 20});
    Drag(m, {30, 30}, {60, 60});
    EXPECT_EQ(CVlMeasure::GetCurSelItem(), 2u);
    EXPECT_EQ(ListText(m).count(QStringLiteral("Rectangle")), 2);

    // Counting keeps its tool whatever the option says.
    CVlMeasure::SetKeepItem(0);
    // The count tool keeps item 17 even though keep is off.
    ASSERT_TRUE(CVlMeasure::MenuItemEvent(25, &m));
    Click(m, 5, 5);
    EXPECT_EQ(CVlMeasure::GetCurSelItem(), 17u);
}

TEST_F(MeasureFacadeTest, MousePointsAreScaledToThePicture)
{
    CVlMeasure m(nullptr);
    ASSERT_TRUE(CVlMeasure::MenuItemEvent(2, &m));
    // Screen points are divided by the scale. At zoom 4, (48, 64) becomes (12, 16), which gives
    // length 20. At zoom 0.5, (3, 4) becomes (6, 8), which gives length 10.
    m.SetScale(4.0f);
    Drag(m, {0, 0}, {12 * 4, 16 * 4});
    m.SetScale(0.5f);
    Drag(m, {0, 0}, {3, 4});
    const QString text = ListText(m);
    EXPECT_TRUE(text.contains(QStringLiteral("Line\tLength 20.00 pixel"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Line\tLength 10.00 pixel"))) << text.toStdString();
}

TEST_F(MeasureFacadeTest, CalibrationIsDrawnTypedStoredAndUsed)
{
    {
        CVlMeasure m(nullptr);
        EXPECT_FLOAT_EQ(CVlMeasure::GetperPixelLength(), 1.0f);
        EXPECT_EQ(CVlMeasure::GetFathomType(), QStringLiteral("pixel"));

        // The polygon tool (item 4) is the one calibration must hand back to when it ends.
        ASSERT_TRUE(CVlMeasure::MenuItemEvent(6, &m)); // polygon, to come back to
        ASSERT_TRUE(CVlMeasure::MenuItemEvent(0, &m));
        EXPECT_EQ(CVlMeasure::GetCurSelItem(), 18u);

        // Escape abandons the line; a cancelled prompt stores nothing.
        Click(m, 0, 0);
        m.OnKeyDown(Qt::Key_Escape);
        prompts.calibrations = {std::nullopt};
        // The answer queue holds only a cancel, so this 200-pixel line stores no calibration and
        // the length per pixel stays 1.
        Drag(m, {0, 0}, {200, 0});
        EXPECT_EQ(CVlMeasure::GetCurSelItem(), 4u) << "the earlier tool comes back";
        EXPECT_FLOAT_EQ(CVlMeasure::GetperPixelLength(), 1.0f);

        ASSERT_TRUE(CVlMeasure::MenuItemEvent(0, &m));
        prompts.calibrations = {measure::CalibrationAnswer {"10x", 50.0, "\u00B5m"}};
        // (0, 0) to (60, 80) is 100 pixels. 50 µm over 100 pixels gives 0.5 per pixel, and the
        // polygon tool returns.
        Drag(m, {0, 0}, {60, 80});
        EXPECT_DOUBLE_EQ(prompts.lastCalibrationPixels, 100.0);
        EXPECT_FLOAT_EQ(CVlMeasure::GetperPixelLength(), 0.5f);
        EXPECT_EQ(CVlMeasure::GetFathomType(), QStringLiteral("\u00B5m"));
        EXPECT_EQ(CVlMeasure::GetCurSelItem(), 4u);

        ASSERT_TRUE(CVlMeasure::MenuItemEvent(2, &m));
        // The 30-40 line is 50 pixels, times 0.5, which gives the listed 25.00 µm.
        Drag(m, {0, 0}, {30, 40});
        EXPECT_TRUE(ListText(m).contains(QStringLiteral("Length 25.00 \u00B5m")));
        EXPECT_TRUE(QFile::exists(dataDir.path() + QStringLiteral("/MeasureCalibrations.txt")));
    }

    // The table outlives the object and is read back from the data folder.
    CVlMeasure::ReleaseSingleton();
    CVlMeasure::SetPrompts(&prompts);
    // A new object with the same data folder reads the stored table back with its current entry,
    // 0.5.
    CVlMeasure again(nullptr);
    EXPECT_FLOAT_EQ(CVlMeasure::GetperPixelLength(), 0.5f);

    // The table window may choose another calibration: here back to pixels.
    prompts.tableEditor = [](measure::CalibrationTable& table) { return table.SetCurrent(-1); };
    EXPECT_TRUE(CVlMeasure::MenuItemEvent(1, &again));
    EXPECT_FLOAT_EQ(CVlMeasure::GetperPixelLength(), 1.0f);
}

// A table file with a stray line keeps its good entries and its current one; the damage is
// told once, and the file as it was is kept aside before the first save writes the table.
// A pipe in the file's place is not waited on, and is kept aside the same way.
TEST_F(MeasureFacadeTest, ADamagedCalibrationTableKeepsWhatCanBeReadAndIsKeptAsideBeforeASave)
{
    const QString file = dataDir.path() + QStringLiteral("/MeasureCalibrations.txt");
    const QByteArray damaged = "QuillmoorCalibrations 1\ncurrent 1 2\n"
                               "calibration 10x %C2%B5m 0.5\n"
                               "\x01stray\n"
                               "calibration 40x %C2%B5m 0.125\n";
    // The same checks run against a damaged regular file and then against a pipe at the table's
    // path. Earlier leftovers, including a backup, are removed first.
    for (const bool pipe : {false, true}) {
        SCOPED_TRACE(pipe ? "a pipe" : "a stray line");
        CVlMeasure::ReleaseSingleton();
        CVlMeasure::SetPrompts(&prompts);
        QFile::remove(file + QStringLiteral(".bak"));
        QFile::remove(file);
        std::optional<test_support::FifoTrap> trap;
        if (pipe) {
            trap.emplace(QFile::encodeName(file).toStdString());
            ASSERT_TRUE(trap->Made());
        } else {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(damaged);
        }
        std::vector<QString> told;
        // Every message box is captured here instead of shown, so the test can count them.
        ScopedMessageBoxSink sink([&](const QString& text, UINT) {
            told.push_back(text);
            return IDOK;
        });

        CVlMeasure m(nullptr);
        // The read is asked twice, so the single message checked below covers both reads. The pipe
        // yields nothing, so pixels stay current at 1. The damaged file keeps its current entry,
        // 0.125.
        EXPECT_FLOAT_EQ(CVlMeasure::GetperPixelLength(), pipe ? 1.0f : 0.125f);
        EXPECT_FLOAT_EQ(CVlMeasure::GetperPixelLength(), pipe ? 1.0f : 0.125f);
        // Delivers posted events so that a message box posted by the read reaches the sink before
        // the count.
        QCoreApplication::sendPostedEvents();
        ASSERT_EQ(told.size(), 1u) << "told once";
        EXPECT_TRUE(told[0].contains(file)) << told[0].toStdString();
        if (!pipe) {
            EXPECT_EQ(ReadAll(file), damaged) << "untouched until the table is saved";
        }

        ASSERT_TRUE(CVlMeasure::MenuItemEvent(0, &m));
        prompts.calibrations = {measure::CalibrationAnswer {"20x", 50.0, "\u00B5m"}};
        // 100 pixels over 50 µm gives 0.5. This first save moves the old file aside to .bak before
        // writing.
        Drag(m, {0, 0}, {60, 80});
        ASSERT_FLOAT_EQ(CVlMeasure::GetperPixelLength(), 0.5f);
        if (pipe) {
            EXPECT_TRUE(std::filesystem::is_fifo(QFile::encodeName(file + ".bak").toStdString()));
        } else {
            EXPECT_EQ(ReadAll(file + QStringLiteral(".bak")), damaged);
        }
        // The saved table must read back clean. The pipe case has only the new 20x entry; the file
        // case has its two good entries plus 20x, which is current.
        const auto saved = measure::CalibrationTable::Read(ReadAll(file).toStdString());
        EXPECT_FALSE(saved.damaged);
        EXPECT_EQ(saved.table.Entries().size(), pipe ? 1u : 3u);
        EXPECT_EQ(saved.table.Current().name, "20x");

        // Kept aside once: the next save writes over the table's own file.
        ASSERT_TRUE(CVlMeasure::MenuItemEvent(0, &m));
        prompts.calibrations = {measure::CalibrationAnswer {"20x", 25.0, "\u00B5m"}};
        Drag(m, {0, 0}, {60, 80});
        EXPECT_FALSE(QFile::exists(file + QStringLiteral(".bak2")));
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(told.size(), 1u);
        if (trap) {
            EXPECT_FALSE(trap->Tripped()) << "the table was waited on";
        }
    }
}

TEST_F(MeasureFacadeTest, DecimalsChangeTheListedText)
{
    CVlMeasure m(nullptr);
    ASSERT_TRUE(CVlMeasure::MenuItemEvent(2, &m));
    // The line from (0, 0) to (10, 10) is √200 ≈ 14.142136 pixels: 14.14 with two decimals, 14
    // with none, 14.14214 with five.
    Drag(m, {0, 0}, {10, 10});
    EXPECT_TRUE(ListText(m).contains(QStringLiteral("Length 14.14 pixel")));
    prompts.decimals = {0};
    ASSERT_TRUE(CVlMeasure::MenuItemEvent(19, &m));
    // The list is already open here and is only read. Its text must update without being reopened.
    EXPECT_TRUE(m.MeasurementsList()->Text().contains(QStringLiteral("Length 14 pixel")))
        << "the open list follows";
    prompts.decimals = {5};
    ASSERT_TRUE(CVlMeasure::MenuItemEvent(19, &m));
    EXPECT_TRUE(ListText(m).contains(QStringLiteral("Length 14.14214 pixel")));

    // The list copies as tab-separated text, and is looked at as a screen.
    measure::MeasurementsListWindow* list = m.MeasurementsList();
    ASSERT_NE(list, nullptr);
    list->CopyToClipboard();
    // One tab-separated header row, then one row per unit: layer, number, type and values.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
        QStringLiteral("Layer\tNo.\tType\tValues\nBackground\t1\tLine\tLength 14.14214 pixel\n"));
    QDir().mkpath(QStringLiteral("measure-shots"));
    EXPECT_TRUE(list->grab().save(QStringLiteral("measure-shots/measurements-list.png")));
}

TEST_F(MeasureFacadeTest, AnnotationsTakeTheirTextFromThePrompt)
{
    CVlMeasure m(nullptr);
    ASSERT_TRUE(CVlMeasure::MenuItemEvent(9, &m));
    // The first click's prompt is cancelled and the second gets empty text. Neither adds a label,
    // so only "mitosis" is listed.
    prompts.annotations = {std::nullopt, std::string(), std::string("mitosis")};
    Click(m, 5, 5);
    Click(m, 6, 6);
    Click(m, 7, 7);
    const QString text = ListText(m);
    EXPECT_EQ(text.count(QStringLiteral("Annotate")), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("mitosis")));
}

TEST_F(MeasureFacadeTest, CountingPostsItsChangesAndItsEnd)
{
    CountersWindow panel;
    CVlMeasure m(nullptr);
    m.SetCompteursWnd(panel.GetSafeHwnd());
    ASSERT_TRUE(CVlMeasure::MenuItemEvent(25, &m));
    EXPECT_TRUE(panel.Take().empty());

    // Marks go to the current class, which starts at index 0, then 2, then 4. That gives counts
    // {1, 0, 2, 0, 1}. Each mark posts a 1, and class 5 is refused because only indices 0 to 4
    // exist.
    Click(m, 10, 10);
    EXPECT_EQ(m.SetCompteursColor(2), 1);
    Click(m, 20, 20);
    Click(m, 30, 30);
    EXPECT_EQ(m.SetCompteursColor(4), 1);
    Click(m, 40, 40);
    EXPECT_EQ(m.SetCompteursColor(5), 0) << "five classes only";
    EXPECT_EQ(panel.Take(), (std::vector<WPARAM> {1, 1, 1, 1}));

    m.SetCompteursName({QStringLiteral("Live"), QStringLiteral("Dead")});
    std::vector<QString> names;
    std::vector<int> counts;
    std::vector<float> shares;
    unsigned char current = 99;
    // Shares are each count over the total of 4, so 2/4 = 0.5. Names that were not given fall back
    // to "Class N".
    m.GetCompteursInfo(names, counts, shares, &current);
    EXPECT_EQ(names,
        (std::vector<QString> {QStringLiteral("Live"), QStringLiteral("Dead"),
            QStringLiteral("Class 3"), QStringLiteral("Class 4"), QStringLiteral("Class 5")}));
    EXPECT_EQ(counts, (std::vector<int> {1, 0, 2, 0, 1}));
    EXPECT_EQ(shares, (std::vector<float> {0.25f, 0.0f, 0.5f, 0.0f, 0.25f}));
    EXPECT_EQ(current, 4);
    EXPECT_TRUE(panel.Take().empty()) << "names and class choice are not count changes";

    // Delete removes a mark; choosing another tool ends counting.
    ASSERT_TRUE(CVlMeasure::MenuItemEvent(15, &m));
    EXPECT_EQ(panel.Take(), (std::vector<WPARAM> {0}));
    Click(m, 21, 19);
    EXPECT_EQ(panel.Take(), (std::vector<WPARAM> {1}));
    m.GetCompteursInfo(names, counts, shares, nullptr);
    EXPECT_EQ(counts, (std::vector<int> {1, 0, 1, 0, 1}));

    m.ClearAllCompteurs();
    EXPECT_EQ(panel.Take(), (std::vector<WPARAM> {1}));
    m.GetCompteursInfo(names, counts, shares, nullptr);
    EXPECT_EQ(counts, (std::vector<int> {0, 0, 0, 0, 0}));
    EXPECT_EQ(shares, (std::vector<float> {0, 0, 0, 0, 0}));
    // With no marks left, clearing posts nothing.
    m.ClearAllCompteurs();
    EXPECT_TRUE(panel.Take().empty()) << "nothing changed";
}

TEST_F(MeasureFacadeTest, LayersReceiveHideAndProtectUnits)
{
    CVlMeasure m(nullptr);
    EXPECT_EQ(m.GetLayersNum(), 1);
    std::vector<QString> names;
    m.GetLayersName(names);
    EXPECT_EQ(names, std::vector<QString> {QStringLiteral("Background")});
    // The single background layer can be neither deleted nor renamed.
    EXPECT_EQ(m.DeleteLayer(0), 0);
    EXPECT_EQ(m.RenameLayer(0, QStringLiteral("Mine")), 0);

    // The new layer gets index 1 and becomes current, so the first line goes there and the second
    // goes on Background at the same spot.
    ASSERT_EQ(m.NewLayer(QStringLiteral("Layer01")), 1);
    EXPECT_EQ(m.GetCurrentLayerIndex(), 1);
    ASSERT_TRUE(CVlMeasure::MenuItemEvent(2, &m));
    Drag(m, {0, 10}, {100, 10});
    m.SetCurrentLayer(0);
    Drag(m, {0, 10}, {100, 10});
    EXPECT_EQ(ListText(m).count(QStringLiteral("Layer01\t1\tLine")), 1);

    // Hidden: not listed and not hit, so Delete reaches the Background's line below.
    m.SetLayerVisible(1, 0);
    EXPECT_EQ(m.IsLayerVisible(1), 0);
    EXPECT_FALSE(ListText(m).contains(QStringLiteral("Layer01")));
    ASSERT_TRUE(CVlMeasure::MenuItemEvent(15, &m));
    Click(m, 50, 10);
    m.SetLayerVisible(1, 1);
    const QString text = ListText(m);
    EXPECT_TRUE(text.contains(QStringLiteral("Layer01\t1\tLine")));
    EXPECT_FALSE(text.contains(QStringLiteral("Background\t1")));

    // Hiding the current layer is refused.
    m.SetLayerVisible(0, 0);
    EXPECT_EQ(m.IsLayerVisible(0), 1) << "the current layer stays shown";
    EXPECT_EQ(m.RenameLayer(1, QStringLiteral("Cells")), 1);
    EXPECT_EQ(m.DeleteLayer(1), 1);
    EXPECT_EQ(m.GetLayersNum(), 1);
    // An index past the last layer reads as not visible.
    EXPECT_EQ(m.IsLayerVisible(7), 0);
}

TEST_F(MeasureFacadeTest, SaveAndLoadRoundTripAndRejectBadFilesWholly)
{
    CountersWindow panel;
    CVlMeasure m(nullptr);
    m.SetCompteursWnd(panel.GetSafeHwnd());
    ASSERT_TRUE(CVlMeasure::MenuItemEvent(0, &m));
    prompts.calibrations = {measure::CalibrationAnswer {"20x", 10.0, "\u00B5m"}};
    // A 40-pixel line calibrated as 10 µm gives 0.25 per pixel, which the file must carry.
    Drag(m, {0, 0}, {0, 40});
    m.NewLayer(QStringLiteral("Layer01"));
    ASSERT_TRUE(CVlMeasure::MenuItemEvent(6, &m));
    for (const QPoint p : {QPoint(0, 0), QPoint(40, 0), QPoint(40, 40)})
        Click(m, p.x(), p.y());
    m.OnLButtonDblClk({0, 40});
    ASSERT_TRUE(CVlMeasure::MenuItemEvent(25, &m));
    Click(m, 7, 7);
    // Drops the posts from setting up, so only load and save posts are checked.
    panel.Take();

    const QString first = dataDir.path() + QStringLiteral("/first.txt");
    const QString second = dataDir.path() + QStringLiteral("/second.txt");
    ASSERT_EQ(m.SaveLayersAndMsrs(first.toLocal8Bit().constData()), 1);
    const QString listed = ListText(m);

    // A damaged file changes nothing.
    QByteArray bytes = ReadAll(first);
    const QString broken = dataDir.path() + QStringLiteral("/broken.txt");
    {
        QFile out(broken);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // The saved file minus its last 10 bytes must be refused as a whole, with no partial
        // change to units, counters or list.
        out.write(bytes.left(bytes.size() - 10));
    }
    EXPECT_EQ(m.LoadLayersAndMsrs(broken.toLocal8Bit().constData()), 0);
    EXPECT_EQ(m.LoadLayersAndMsrs(nullptr), 0);
    EXPECT_EQ(m.LoadLayersAndMsrs("/no/such/file"), 0);
    EXPECT_EQ(ListText(m), listed);
    EXPECT_TRUE(panel.Take().empty());

    // A good one replaces everything, its calibration included.
    m.DeleteAllUnit();
    m.ClearAllCompteurs();
    m.DeleteLayer(1);
    prompts.tableEditor = [](measure::CalibrationTable& table) { return table.SetCurrent(-1); };
    CVlMeasure::MenuItemEvent(1, &m);
    ASSERT_FLOAT_EQ(CVlMeasure::GetperPixelLength(), 1.0f);
    panel.Take();
    ASSERT_EQ(m.LoadLayersAndMsrs(first.toLocal8Bit().constData()), 1);
    // One counters post for the loaded marks. Saving again must give the first file's exact bytes.
    EXPECT_EQ(panel.Take(), (std::vector<WPARAM> {1}));
    EXPECT_FLOAT_EQ(CVlMeasure::GetperPixelLength(), 0.25f);
    EXPECT_EQ(m.GetLayersNum(), 2);
    EXPECT_EQ(ListText(m), listed);
    ASSERT_EQ(m.SaveLayersAndMsrs(second.toLocal8Bit().constData()), 1);
    EXPECT_EQ(ReadAll(second), ReadAll(first));

    // The operator's entry of the file's calibration name, re-measured since the save, is
    // left as it is: the file's calibration comes in beside it.
    prompts.tableEditor = [](measure::CalibrationTable& table) {
        return table.Add({"20x", "\u00B5m", 0.5}) && table.SetCurrent(-1);
    };
    CVlMeasure::MenuItemEvent(1, &m);
    // The table's 20x entry now holds 0.5. The file's 0.25 is added under the name "20x (2)" and
    // made current, and the existing entry is left as it was.
    ASSERT_EQ(m.LoadLayersAndMsrs(first.toLocal8Bit().constData()), 1);
    EXPECT_FLOAT_EQ(CVlMeasure::GetperPixelLength(), 0.25f);
    std::vector<measure::Calibration> stored;
    prompts.tableEditor = [&](measure::CalibrationTable& table) {
        stored = table.Entries();
        // Returning false only reads the entries and changes nothing.
        return false;
    };
    CVlMeasure::MenuItemEvent(1, &m);
    EXPECT_EQ(stored,
        (std::vector<measure::Calibration> {
            {"20x", "\u00B5m", 0.5}, {"20x (2)", "\u00B5m", 0.25}}));
    EXPECT_EQ(ListText(m), listed);

    // A path in a folder that does not exist and an empty path both fail to save.
    EXPECT_EQ(m.SaveLayersAndMsrs((dataDir.path() + "/none/x.txt").toLocal8Bit().constData()), 0);
    EXPECT_EQ(m.SaveLayersAndMsrs(""), 0);
}

TEST_F(MeasureFacadeTest, CapturesDrawFromAnotherThreadWhileTheUserMeasures)
{
    CVlMeasure m(nullptr);
    ASSERT_TRUE(CVlMeasure::MenuItemEvent(3, &m));
    std::atomic<bool> stop {false};
    std::atomic<int> frames {0};
    std::thread capture([&] {
        QImage frame(200, 200, QImage::Format_RGB32);
        // At least one frame is drawn even if the stop comes before the thread's first pass.
        while (!stop || frames == 0) {
            frame.fill(Qt::black);
            QPainter painter(&frame);
            m.DrawAllUnit(&painter, QPoint(0, 0), 1.0f);
            ++frames;
        }
    });
    for (int i = 0; i < 200; ++i) {
        // Rectangles are drawn across a repeating 150-pixel band while the other thread keeps
        // drawing frames. Every 50th pass deletes all units, so units are removed during drawing
        // too.
        Drag(m, {i % 150, i % 150}, {i % 150 + 30, i % 150 + 20});
        if (i % 50 == 49)
            m.DeleteAllUnit();
    }
    stop = true;
    capture.join();
    EXPECT_GT(frames.load(), 0);
}
