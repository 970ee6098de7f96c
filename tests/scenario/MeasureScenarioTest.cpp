// Scenarios of measuring: lines dragged on the opened picture at every zoom and scroll and
// on the live picture, counting marks and their export, layers, the ruler cross and its
// properties, the print layout printed to PDF, and the files the image tools offer. Each
// is checked by the window's pixels where the mark should be, the values the program
// lists, or an outside reader of the file written. Last, the main window's close ends the
// program with the measuring and printing windows (and the white balance wizard) left up.
#include "CameraSteps.h"
#include "MeasureSteps.h"
#include "PictureSteps.h"
#include "Scenario.h"

#include "browse/BrowseToolBarDlg.h"
#include "browse/ImageInfoDlg.h"
#include "browse/ThumbnailStripDlg.h"
#include "camera/CameraPanelDlg.h"
#include "camera/LiveOverlayDlg.h"
#include "camera/LiveToolBarDlg.h"
#include "camera/WhiteBalanceWizardDlg.h"
#include "imaging/ExtendDofDlg.h"
#include "imaging/ImageAdjustDlg.h"
#include "measuring/CountDlg.h"
#include "measuring/LayerDlg.h"
#include "measuring/PrintLayoutDlg.h"
#include "measuring/RulerPropDlg.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceFiles.h"
#include "resources/ResourceIds.h"
#include "services/ShellServices.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace {

using scenario::Input;
using scenario::Step;
using namespace scenario::steps;

// The opened picture: larger than the picture area at 100 % and 50 %, of a grey no mark has.
constexpr QSize kPictureSize {2400, 1800};
// PictureCorner, PictureRect and MarkedAlong compare each screen pixel with this colour's rgb()
// exactly. A picture pixel shown in any other shade is counted as not picture, and a mark drawn in
// this grey would be counted as picture.
const QColor kPictureGrey(60, 60, 60);
// The drag length in screen pixels for every line scenario. At 100 % it lists 300 picture pixels,
// and at 50 % it lists 300 / 0.5 = 600.
constexpr int kLineLength = 300;

// Where the picture's pixel `p` is in the viewport, with the picture's top-left corner at
// `corner` and `zoom` screen pixels per picture pixel.
QPoint OnScreen(QPointF p, QPoint corner, double zoom)
{
    // The product is rounded to whole pixels before the corner is added. For example p = (100,
    // 50), zoom 0.25 and corner (10, 20) give (25, 12.5), which toPoint rounds to (25, 13), so the
    // result is (35, 33).
    return corner + (p * zoom).toPoint();
}

// The top-left corner of the picture where the viewport shows it: the first row and column
// of its grey.
QPoint PictureCorner(const QImage& shown)
{
    // The corner starts one past the last column and row. A shot with no grey at all therefore
    // returns (width, height), a point outside the image.
    QPoint corner(shown.width(), shown.height());
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) == kPictureGrey.rgb()) {
                // x and y are minimised on their own, so the result is the top-left of the grey's
                // bounding box. It stays right when a mark hides the picture's own corner pixel.
                corner.setX(std::min(corner.x(), x));
                corner.setY(std::min(corner.y(), y));
            }
    return corner;
}

// These are the scroll bars' values, in screen pixels. At 100 % they are the picture pixel at the
// viewport's top-left, because the picture is larger than the viewport and so starts at its origin
// once scrolled.
QPoint ScrollOf(const QAbstractScrollArea& view)
{
    return {view.horizontalScrollBar()->value(), view.verticalScrollBar()->value()};
}

// The program opens the grey picture from the capture folder at start-up; every scenario
// starts on the Image tab (which reopens it at 100 % with nothing measured) and ends on the
// Capture tab.
class PictureMeasureScenario : public scenario::ScenarioSuite
{
public:
    // The picture is written into StartFolder before StartProgram, so it is already on disk when
    // the program opens it at start-up. A failed write stops the suite before the program starts.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(
            WritePicture(StartFolder() / "Specimen.bmp", Filled(kPictureSize, kPictureGrey.rgb())));
        StartProgram({.cameras = "colour"});
    }

protected:
    // The exact comparison with 1.0 relies on the Image tab setting the zoom to exactly 100 %. The
    // wait also covers the tab switch and the reopen, which finish after the click.
    void SetUp() override
    {
        ScenarioSuite::SetUp();
        Step(QStringLiteral("go to the Image tab"));
        ASSERT_TRUE(ClickTab(IManageView::kImageTab));
        ASSERT_TRUE(scenario::WaitUntil(
            [] { return ShownZoom() == 1.0; }, QStringLiteral("the picture to show at 100 %")));
    }

    // The base TearDown runs first. The closes and the tab click then happen even when the
    // scenario failed half way, and they are EXPECTs so that each one is tried.
    void TearDown() override
    {
        ScenarioSuite::TearDown();
        Step(QStringLiteral("close the measurement windows and go back to the Capture tab"));
        // They float over the main window: left open, they would take the next scenario's
        // clicks.
        EXPECT_TRUE(CloseMeasurementsList());
        EXPECT_TRUE(HideMeasureToolBar());
        EXPECT_TRUE(ClickTab(IManageView::kCaptureTab));
    }
};

// The line is dragged at three zooms. At each one the length listed must be the drag divided by
// the zoom, and the first line must reappear at Fit where its picture pixels land.
TEST_F(PictureMeasureScenario, ALineLandsUnderThePointerAndMeasuresPicturePixelsAtEveryZoom)
{
    QAbstractScrollArea* view = PictureView();
    QWidget* viewport = PictureViewport();
    ASSERT_TRUE(view != nullptr && viewport != nullptr);
    // The line is centred across the viewport, two thirds down. It ends 300 pixels to the right on
    // the same row, so its length is purely horizontal.
    const QPoint from(viewport->width() / 2 - kLineLength / 2, viewport->height() * 2 / 3);
    const QPoint to = from + QPoint(kLineLength, 0);

    Step(QStringLiteral("scroll the picture down and to the right"));
    // A wheel of -3 scrolls the picture down. The click three quarters along the horizontal bar
    // moves the view to the right, which is needed because the wheel alone moves only the vertical
    // bar.
    ASSERT_TRUE(Input::Wheel(viewport, -3));
    QScrollBar* horizontal = view->horizontalScrollBar();
    ASSERT_TRUE(
        Input::Click(horizontal, QPoint(horizontal->width() * 3 / 4, horizontal->height() / 2)));
    // Scrolling is applied asynchronously, so both offsets are polled until they are positive.
    // With either offset at zero the scroll would not be checked at all.
    ASSERT_TRUE(
        scenario::WaitUntil([view] { return ScrollOf(*view).x() > 0 && ScrollOf(*view).y() > 0; },
            QStringLiteral("the picture to scroll both ways")));
    // This offset is read once, before any zoom change, because it only converts viewport points
    // to picture pixels at 100 %.
    const QPoint scrolled = ScrollOf(*view);

    Step(QStringLiteral("Measure, Line, and drag 300 pixels at 100 %"));
    EXPECT_TRUE(MeasureLine(viewport, from, to));
    ASSERT_TRUE(ShowMeasurementsList(1));
    // At 100 % one screen pixel is one picture pixel, so the 300-pixel drag must list 300. When a
    // length is missing, value_or(0) makes the check fail with the listed row text as its message.
    EXPECT_NEAR(ListedLength(0).value_or(0), 300.0, 0.005)
        << ListedValues(0).value_or(QString()).toStdString();
    // Where the line lies in the picture, from where it was drawn.
    const QPointF first = QPointF(from + scrolled);

    Step(QStringLiteral("zoom out to 50 % and drag 300 pixels"));
    // Each zoom-out steps down one level. The counting scenario shows one press going from 100 %
    // to 75 %, and here two presses are expected to reach exactly 50 %.
    ASSERT_TRUE(PressBrowseButton(CBrowseToolBarDlg::IDC_ZOOM_OUT));
    ASSERT_TRUE(PressBrowseButton(CBrowseToolBarDlg::IDC_ZOOM_OUT));
    ASSERT_TRUE(scenario::WaitUntil(
        [] { return ShownZoom() == 0.5; }, QStringLiteral("the zoom to show 50 %")));
    // The second line goes 40 pixels below the first, so the two red lines do not overlap on
    // screen.
    const QPoint below = from + QPoint(0, 40);
    // No tool is picked again here: the Line tool chosen through MeasureLine is still active for
    // this drag.
    ASSERT_TRUE(Input::Drag(viewport, below, below + QPoint(kLineLength, 0)));
    EXPECT_TRUE(WaitForLineOn(viewport, below, below + QPoint(kLineLength, 0), kUnitRed,
        QStringLiteral("the second line to show under the drag")));
    ASSERT_TRUE(scenario::WaitUntil([] { return ListedLength(1).has_value(); },
        QStringLiteral("the measurements list to list the second line")));
    // 300 screen pixels at a zoom of 0.5 are 300 / 0.5 = 600 picture pixels.
    EXPECT_NEAR(ListedLength(1).value_or(0), 600.0, 0.005)
        << ListedValues(1).value_or(QString()).toStdString();

    Step(QStringLiteral("close the measurements list, fit the picture and drag 300 pixels"));
    // At Fit the picture's corner, where the line is drawn, lies under the list.
    ASSERT_TRUE(CloseMeasurementsList());
    ASSERT_TRUE(PressBrowseButton(CBrowseToolBarDlg::IDC_ZOOM_FIT));
    ASSERT_TRUE(scenario::WaitUntil(
        [] { return ShownZoom() < 0.5; }, QStringLiteral("the zoom to fit the picture")));
    // The Fit zoom depends on the viewport's size, so it is read from the screen instead of being
    // assumed.
    const double fit = ShownZoom();
    // The corner comes from the grey's bounding box. The red lines already drawn cover some grey
    // but do not move its top-left.
    const QPoint corner = PictureCorner(scenario::ScreenPixels(viewport));
    // The first line's picture pixels are mapped back through the Fit zoom. For example, (800,
    // 490) at a zoom of 0.25 with the corner at (10, 20) lands at (210, 143).
    EXPECT_TRUE(WaitForColourAlong(viewport, OnScreen(first, corner, fit),
        OnScreen(first + QPointF(kLineLength, 0), corner, fit), kUnitRed,
        QStringLiteral("the first line to show where its picture pixels are at Fit")));
    // Near the picture's bottom-left corner: the measurement tool bar floats over its top-left.
    const QPoint fitFrom = corner + QPoint(20, int(kPictureSize.height() * fit) - 20);
    ASSERT_TRUE(Input::Drag(viewport, fitFrom, fitFrom + QPoint(kLineLength, 0)));
    EXPECT_TRUE(WaitForLineOn(viewport, fitFrom, fitFrom + QPoint(kLineLength, 0), kUnitRed,
        QStringLiteral("the third line to show under the drag at Fit")));
    // ShowMeasurementsList is given the three measurements drawn so far.
    ASSERT_TRUE(ShowMeasurementsList(3));
    // The zoom shows one decimal of its percent.
    EXPECT_NEAR(ListedLength(2).value_or(0), kLineLength / fit, kLineLength / fit * 0.01)
        << ListedValues(2).value_or(QString()).toStdString();
}

// The marks are checked on a zoomed-out, scrolled picture, so a mark lands under the click only if
// the view's offset and zoom are applied.
TEST_F(PictureMeasureScenario, CountingMarksTheClickedCellsAndCountsThem)
{
    QWidget* viewport = PictureViewport();
    ASSERT_NE(viewport, nullptr);

    Step(QStringLiteral("zoom out to 75 % and scroll down"));
    // This is one zoom-out step, 100 % to 75 %.
    ASSERT_TRUE(PressBrowseButton(CBrowseToolBarDlg::IDC_ZOOM_OUT));
    ASSERT_TRUE(scenario::WaitUntil(
        [] { return ShownZoom() == 0.75; }, QStringLiteral("the zoom to show 75 %")));
    // The picture is scrolled before counting, so the clicked cells do not sit at the picture's
    // own origin.
    ASSERT_TRUE(Input::Wheel(viewport, -3));

    Step(QStringLiteral("open Compteurs, press Start and choose class 1"));
    ASSERT_TRUE(OpenImageSection(LoadString(IDS_SECTION_COUNTERS)));
    // The class buttons are only waited for after Start, and a click on them is only sent once
    // they are enabled.
    ASSERT_TRUE(Input::Click(Input::Find(Input::Path(CCountDlg::IDD, CCountDlg::IDC_START))));
    // The button at offset 1 from IDC_CLASS0 is used. Its count is shown at offset 1 from
    // IDC_COUNT0, and its marks are looked for in kClass1Green.
    auto* classOne = Input::Find(Input::Path(CCountDlg::IDD, CCountDlg::IDC_CLASS0 + 1));
    ASSERT_TRUE(scenario::WaitUntil([classOne] { return classOne && classOne->isEnabled(); },
        QStringLiteral("the class buttons to be usable")));
    ASSERT_TRUE(Input::Click(classOne));

    Step(QStringLiteral("click five cells"));
    std::vector<QPoint> cells;
    // The five cells step across the width at 1/7 to 5/7, and their height alternates between one
    // and two thirds. For example, i = 0 gives (w/7, h/3) and i = 1 gives (2w/7, 2h/3).
    for (int i = 0; i < 5; ++i)
        cells.push_back(
            QPoint(viewport->width() * (i + 1) / 7, viewport->height() * (i % 2 + 1) / 3));
    for (const QPoint& cell : cells)
        ASSERT_TRUE(Input::Click(viewport, cell));
    QWidget* count = Input::Find(Input::Path(CCountDlg::IDD, CCountDlg::IDC_COUNT0 + 1));
    QWidget* total = Input::Find(Input::Path(CCountDlg::IDD, CCountDlg::IDC_TOTAL_COUNT));
    ASSERT_TRUE(count != nullptr && total != nullptr);
    // The count is waited for because counting follows the clicks. The total is read once the
    // count shows 5, and it must also show 5 because only one class was used.
    EXPECT_TRUE(scenario::WaitForText(count, QStringLiteral("5")));
    EXPECT_EQ(scenario::ShownText(total), QStringLiteral("5"));

    Step(QStringLiteral("a mark of class 1 shows at every clicked cell"));
    // A mark is a disc of about 10 pixels across.
    constexpr int kMostOfADisc = 30;
    // All five cells must show a mark in the same screenshot. The third lambda builds a message
    // listing the green count found at each cell.
    EXPECT_TRUE(scenario::WaitUntil(
        [&] {
            const QImage shown = scenario::ScreenPixels(viewport);
            return std::ranges::all_of(cells, [&](QPoint cell) {
                return PixelsNear(shown, cell, kClass1Green, 6) >= kMostOfADisc;
            });
        },
        QStringLiteral("a green mark at each clicked cell"),
        [&] {
            const QImage shown = scenario::ScreenPixels(viewport);
            QStringList near;
            for (const QPoint& cell : cells)
                near << QString::number(PixelsNear(shown, cell, kClass1Green, 6));
            return QStringLiteral("green pixels at the cells: %1").arg(near.join(", "));
        }));

    Step(QStringLiteral("Clear all ends counting"));
    ASSERT_TRUE(Input::Click(Input::Find(Input::Path(CCountDlg::IDD, CCountDlg::IDC_CLEAR_ALL))));
    EXPECT_TRUE(scenario::WaitForText(count, QStringLiteral("0")));
    // The whole viewport is checked, not only the clicked cells, so any mark left anywhere fails
    // the check.
    EXPECT_TRUE(scenario::WaitUntil(
        [&] { return PixelsOf(scenario::ScreenPixels(viewport), kClass1Green) == 0; },
        QStringLiteral("the marks to go")));
}

// An older counts.xls is placed in the capture folder first. The export must then leave it alone
// after No and replace it after Yes.
TEST_F(PictureMeasureScenario, CountExportAsksBeforeReplacingAFileAndWritesWhereTheDialogSays)
{
    QWidget* viewport = PictureViewport();
    ASSERT_NE(viewport, nullptr);
    // This is the folder the export's file dialog must open in, checked through shownFolder below.
    const std::filesystem::path folder = TheProgram().CaptureFolder();
    const std::filesystem::path file = folder / "counts.xls";
    const QByteArray older("an older export");
    {
        QFile earlier(QString::fromStdString(file.string()));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly) && earlier.write(older) == older.size());
    }
    // The file is reread on each call. When it cannot be opened the lambda returns an empty array,
    // which differs from older and so also ends the wait below.
    const auto contents = [&] {
        QFile written(QString::fromStdString(file.string()));
        return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
    };

    Step(QStringLiteral("count two cells of class 1 and three of class 2"));
    ASSERT_TRUE(OpenImageSection(LoadString(IDS_SECTION_COUNTERS)));
    ASSERT_TRUE(Input::Click(Input::Find(Input::Path(CCountDlg::IDD, CCountDlg::IDC_START))));
    // The pairs are a class index and its number of clicks: index 0 twice and index 1 three times.
    // Each class clicks on its own row, one or two thirds down, at 1/5, 2/5 and 3/5 of the width.
    for (const auto& [classIndex, clicks] : {std::pair {0, 2}, std::pair {1, 3}}) {
        ASSERT_TRUE(Input::Click(
            Input::Find(Input::Path(CCountDlg::IDD, CCountDlg::IDC_CLASS0 + classIndex))));
        for (int i = 0; i < clicks; ++i)
            ASSERT_TRUE(Input::Click(viewport,
                QPoint(
                    viewport->width() * (i + 1) / 5, viewport->height() * (classIndex + 1) / 3)));
    }
    QWidget* total = Input::Find(Input::Path(CCountDlg::IDD, CCountDlg::IDC_TOTAL_COUNT));
    // The total of 5 is 2 + 3 and confirms that every click was counted before the export.
    ASSERT_TRUE(total != nullptr && scenario::WaitForText(total, QStringLiteral("5")));
    QWidget* exportButton = Input::Find(Input::Path(CCountDlg::IDD, CCountDlg::IDC_EXPORT));

    Step(QStringLiteral("Export as \"counts\" and refuse to replace counts.xls"));
    QString shownFolder;
    // The answers are queued in the order the windows appear. The file dialog takes "counts" and
    // reports its folder, the replace question gets No, and the file dialog that follows is
    // cancelled to end the export.
    ExpectFileDialogTyping(TheProgram().Answers(), QStringLiteral("counts"), &shownFolder);
    ExpectReplaceQuestion(TheProgram().Answers(), QStringLiteral("counts.xls"), QMessageBox::No);
    TheProgram().Answers().ExpectFileDialogCancelled();
    ASSERT_TRUE(Input::Click(exportButton));
    EXPECT_TRUE(TheProgram().Answers().WaitAnswered());
    // The folder shown by the dialog is compared with the capture folder as a file, so differences
    // in how the path is spelled do not count.
    EXPECT_TRUE(std::filesystem::equivalent(shownFolder.toStdString(), folder))
        << "the dialog opened in " << shownFolder.toStdString();
    // After No and a cancel, the file must still hold exactly the older bytes.
    EXPECT_EQ(contents(), older) << "counts.xls was replaced without a Yes";

    Step(QStringLiteral("Export as \"counts\" again and replace counts.xls"));
    ExpectFileDialogTyping(TheProgram().Answers(), QStringLiteral("counts"));
    ExpectReplaceQuestion(TheProgram().Answers(), QStringLiteral("counts.xls"), QMessageBox::Yes);
    ASSERT_TRUE(Input::Click(exportButton));
    EXPECT_TRUE(TheProgram().Answers().WaitAnswered());
    // The file is polled because the export's write can land after the answers have returned.
    ASSERT_TRUE(scenario::WaitUntil(
        [&] { return contents() != older; }, QStringLiteral("counts.xls to be replaced")));
    // The count lambda returns the second cell of the first row whose first cell matches the name.
    // It returns "(no row)" when no row matches, so the failure message shows that the row is
    // missing.
    const std::vector<QStringList> rows = SpreadsheetRows(file);
    const auto count = [&](const QString& name) {
        for (const QStringList& row : rows)
            if (row.size() >= 2 && row[0] == name)
                return row[1];
        return QStringLiteral("(no row)");
    };
    EXPECT_EQ(count(QStringLiteral("Class 1")), QStringLiteral("2"));
    EXPECT_EQ(count(QStringLiteral("Class 2")), QStringLiteral("3"));
    EXPECT_EQ(count(QStringLiteral("Total")), QStringLiteral("5"));
    // The typed name had no extension. The file written must carry .xls, and no file named plain
    // "counts" may appear.
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "counts.xls"));
    EXPECT_FALSE(std::filesystem::exists(folder / "counts")) << "a file without the extension";

    Step(QStringLiteral("Clear all"));
    // Clear all removes this scenario's counts so that later scenarios start with none.
    ASSERT_TRUE(Input::Click(Input::Find(Input::Path(CCountDlg::IDD, CCountDlg::IDC_CLEAR_ALL))));
}

// Three kinds of file sit in the capture folder: a real JPEG and two files with other extensions
// whose contents are text. They check which files the print layout and Extend DoF offer.
TEST_F(PictureMeasureScenario, PrintLoadAndExtendDofOfferThePicturesTheyRead)
{
    const std::filesystem::path folder = TheProgram().CaptureFolder();
    ASSERT_TRUE(WritePicture(folder / "Slide.jpg", Filled(QSize(320, 240), qRgb(230, 120, 20))));
    // These files hold the text "no picture". The check at the end requires that they are not
    // offered.
    for (const char* name : {"Clip.avi", "Frames.raw"}) {
        QFile other(QString::fromStdString((folder / name).string()));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly) && other.write("no picture") > 0);
    }

    Step(QStringLiteral("Print, then the print layout's Load"));
    ASSERT_TRUE(PressBrowseButton(CBrowseToolBarDlg::IDC_PRINT));
    QWidget* layout = Input::Find(QString::number(CPrintLayoutDlg::IDD));
    ASSERT_TRUE(layout != nullptr
        && scenario::WaitUntil(
            [layout] { return layout->isVisible(); }, QStringLiteral("the print layout to show")));
    QString filter;
    // The file dialog is cancelled after its filter text has been copied into filter, so Load adds
    // nothing to the layout.
    TheProgram().Answers().ExpectFileDialogCancelled(&filter);
    ASSERT_TRUE(
        Input::Click(Input::Find(Input::Path(CPrintLayoutDlg::IDD, CPrintLayoutDlg::IDC_LOAD))));
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
    // Only the filter's leading label is checked, not its list of extensions.
    EXPECT_TRUE(filter.startsWith(QStringLiteral("Supported files"))) << filter.toStdString();
    ASSERT_TRUE(
        Input::Click(Input::Find(Input::Path(CPrintLayoutDlg::IDD, CPrintLayoutDlg::IDC_EXIT))));

    Step(QStringLiteral("Extend DoF lists the folder's pictures it can fuse"));
    ASSERT_TRUE(OpenImageSection(LoadString(IDS_SECTION_IMAGE_PROCESSING)));
    QStringList offered;
    TheProgram().Answers().Expect(
        QStringLiteral("the Extend DoF dialog, to read its list"), [&offered](QWidget& modal) {
            // The answer fails if the dialog has no folder list. Otherwise it copies every row's
            // text before pressing Cancel, so the list is read while the modal is still open.
            auto* list
                = modal.findChild<QListWidget*>(QString::number(CExtendDofDlg::IDC_FOLDER_LIST));
            if (list == nullptr)
                return false;
            for (int row = 0; row < list->count(); ++row)
                offered << list->item(row)->text();
            return Input::Click(modal.findChild<QWidget*>(QString::number(IDCANCEL)));
        });
    ASSERT_TRUE(Input::Click(
        Input::Find(Input::Path(CImageAdjustDlg::IDD, CImageAdjustDlg::IDC_EXTEND_DOF))));
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
    // Specimen.bmp was written at suite set-up. It must be offered along with Slide.jpg, while the
    // two non-picture files must not be.
    EXPECT_TRUE(offered.contains(QStringLiteral("Slide.jpg"))) << offered.join(", ").toStdString();
    EXPECT_TRUE(offered.contains(QStringLiteral("Specimen.bmp")))
        << offered.join(", ").toStdString();
    EXPECT_FALSE(offered.contains(QStringLiteral("Clip.avi"))) << offered.join(", ").toStdString();
    EXPECT_FALSE(offered.contains(QStringLiteral("Frames.raw")))
        << offered.join(", ").toStdString();
}

// Pictures for the print layout, each of a colour that shows where it lands on the page.
using PrintedPictures = std::vector<std::pair<std::filesystem::path, QColor>>;

// Each picture through the open print layout's Load button and its file dialog.
void LoadIntoPrintLayout(scenario::Modals& answers, const PrintedPictures& pictures)
{
    // Each file dialog is armed with its path just before its own Load click, and it is answered
    // before the next one. Each click therefore gets the answer meant for it.
    for (const auto& [file, colour] : pictures) {
        answers.ExpectFileDialog(QString::fromStdString(file.string()));
        ASSERT_TRUE(Input::Click(
            Input::Find(Input::Path(CPrintLayoutDlg::IDD, CPrintLayoutDlg::IDC_LOAD))));
        ASSERT_TRUE(answers.WaitAnswered());
    }
}

// Print to the PDF file `pdf`: its one page, rasterised, shows each picture.
void ExpectPrintedPageShows(
    scenario::Modals& answers, const std::filesystem::path& pdf, const PrintedPictures& pictures)
{
    // Print is only enabled once the layout holds a picture, so the wait also confirms that the
    // loads were taken.
    QWidget* print = Input::Find(Input::Path(CPrintLayoutDlg::IDD, CPrintLayoutDlg::IDC_PRINT));
    ASSERT_TRUE(scenario::WaitUntil([print] { return print != nullptr && print->isEnabled(); },
        QStringLiteral("Print to be usable")));
    // The print dialog is armed to write to this path before Print is clicked. The file is then
    // polled for, since it can appear after the answer has returned.
    ExpectPrintToPdf(answers, QString::fromStdString(pdf.string()));
    ASSERT_TRUE(Input::Click(print));
    ASSERT_TRUE(answers.WaitAnswered());
    ASSERT_TRUE(scenario::WaitUntil([&] { return std::filesystem::exists(pdf); },
        QStringLiteral("the PDF file to be written")));
    // Exactly one page is required: every picture passed in must fit on a single page.
    const std::vector<QImage> pages = RasterisedPages(pdf, 30);
    ASSERT_EQ(pages.size(), 1u);
    // Each 320 x 240 picture covers far more than this on the page, fitted or not.
    constexpr int kMostOfAPicture = 1000;
    // Every picture's colour must cover more than kMostOfAPicture pixels of the page. A picture
    // missing from the layout fails by name.
    for (const auto& [file, colour] : pictures)
        EXPECT_GT(PixelsOf(pages.front(), colour), kMostOfAPicture)
            << file.filename() << " is not on the page";
}

// Two pictures of distinct colours are loaded through Load, printed to PDF, and each must be found
// on the page by its colour.
TEST_F(PictureMeasureScenario, PrintLayoutPrintsItsPicturesToAPdfPage)
{
    const std::filesystem::path folder = TheProgram().CaptureFolder();
    // Orange and blue differ clearly, so neither picture's pixels count toward the other's.
    const PrintedPictures pictures = {
        {folder / "Orange.png", QColor(240, 130, 20)}, {folder / "Blue.png", QColor(30, 60, 220)}};
    for (const auto& [file, colour] : pictures)
        ASSERT_TRUE(WritePicture(file, Filled(QSize(320, 240), colour.rgb())));
    // Outside the capture folder, so its rasterised pages do not join the pictures there.
    const std::filesystem::path pdf = Home() / "layout.pdf";

    Step(QStringLiteral("Print, and Load both pictures"));
    ASSERT_TRUE(PressBrowseButton(CBrowseToolBarDlg::IDC_PRINT));
    QWidget* layout = Input::Find(QString::number(CPrintLayoutDlg::IDD));
    ASSERT_TRUE(layout != nullptr
        && scenario::WaitUntil(
            [layout] { return layout->isVisible(); }, QStringLiteral("the print layout to show")));
    // The helper asserts internally. ASSERT_NO_FATAL_FAILURE stops this test too when the helper
    // stops early.
    ASSERT_NO_FATAL_FAILURE(LoadIntoPrintLayout(TheProgram().Answers(), pictures));

    Step(QStringLiteral("Print to a PDF file: the page shows both pictures"));
    ASSERT_NO_FATAL_FAILURE(ExpectPrintedPageShows(TheProgram().Answers(), pdf, pictures));

    Step(QStringLiteral("Exit the print layout"));
    ASSERT_TRUE(
        Input::Click(Input::Find(Input::Path(CPrintLayoutDlg::IDD, CPrintLayoutDlg::IDC_EXIT))));
}

// Each tab switch opens a picture in the program. Afterwards the layout's list must hold only the
// four loads, as the printed page proves.
TEST_F(PictureMeasureScenario, TabSwitchesLeaveThePrintLayoutsListToTheUser)
{
    // Outside the capture folder, so the strip and the tabs' pictures stay as they are.
    const PrintedPictures pictures = {{Home() / "ToPrint/Red.png", QColor(220, 30, 30)},
        {Home() / "ToPrint/Green.png", QColor(30, 200, 40)},
        {Home() / "ToPrint/Blue.png", QColor(30, 60, 220)},
        {Home() / "ToPrint/Yellow.png", QColor(240, 220, 20)}};
    for (const auto& [file, colour] : pictures)
        ASSERT_TRUE(WritePicture(file, Filled(QSize(320, 240), colour.rgb())));
    const std::filesystem::path pdf = Home() / "switches.pdf";

    Step(QStringLiteral("Browse, Print, and an empty layout"));
    // The scenario starts from Browse, unlike the SetUp's Image tab, so that the layout is opened
    // from there.
    ASSERT_TRUE(ClickTab(IManageView::kBrowseTab));
    ASSERT_TRUE(PressBrowseButton(CBrowseToolBarDlg::IDC_PRINT));
    QWidget* layout = Input::Find(QString::number(CPrintLayoutDlg::IDD));
    ASSERT_TRUE(layout != nullptr
        && scenario::WaitUntil(
            [layout] { return layout->isVisible(); }, QStringLiteral("the print layout to show")));
    // Close All is only pressed when it is enabled. This empties a list left over from earlier
    // scenarios, while an already empty list is left as it is.
    QWidget* closeAll
        = Input::Find(Input::Path(CPrintLayoutDlg::IDD, CPrintLayoutDlg::IDC_CLOSE_ALL));
    if (closeAll != nullptr && closeAll->isEnabled()) {
        ASSERT_TRUE(Input::Click(closeAll));
    }

    Step(QStringLiteral("switch the tabs with the layout open"));
    // Each of these switches opens a picture in one tab or another. Browse comes twice, after
    // Image and after Capture.
    for (const int tab : {IManageView::kImageTab, IManageView::kBrowseTab, IManageView::kCaptureTab,
             IManageView::kBrowseTab})
        ASSERT_TRUE(ClickTab(tab));

    Step(QStringLiteral("Load the four pictures a page holds"));
    // The four loads are the whole content of the list if no switch added anything.
    ASSERT_NO_FATAL_FAILURE(LoadIntoPrintLayout(TheProgram().Answers(), pictures));

    // A page holds four: a picture a tab switch had added would have left one of them out.
    Step(QStringLiteral("Print to a PDF file: the page holds the four"));
    ASSERT_NO_FATAL_FAILURE(ExpectPrintedPageShows(TheProgram().Answers(), pdf, pictures));

    Step(QStringLiteral("Close All and Exit the print layout"));
    // The closeAll pointer found before the switches is reused. The layout widget is the same one,
    // since it stayed open throughout.
    ASSERT_TRUE(Input::Click(closeAll));
    ASSERT_TRUE(
        Input::Click(Input::Find(Input::Path(CPrintLayoutDlg::IDD, CPrintLayoutDlg::IDC_EXIT))));
}

// The Visible check box of the layer panel's row named `name`.
QCheckBox* VisibleCheckOf(const QString& name)
{
    // Rows are matched on the name in column 0, and the check box is taken from the cell widget in
    // column 2. A missing table or row records a failure and returns nullptr.
    auto* table = Input::Find<QTableWidget>(Input::Path(CLayerDlg::IDD, CLayerDlg::IDC_LIST));
    for (int row = 0; table != nullptr && row < table->rowCount(); ++row)
        if (table->item(row, 0) != nullptr && table->item(row, 0)->text() == name)
            return qobject_cast<QCheckBox*>(table->cellWidget(row, 2));
    ADD_FAILURE() << "the layer panel lists no layer " << name.toStdString();
    return nullptr;
}

// Clicks the box a check box draws, where a user clicks it.
bool ClickBox(QCheckBox* check)
{
    // A null check box returns false instead of clicking, so a failed lookup shows up as a failed
    // click.
    if (check == nullptr)
        return false;
    // The option is initialised from the check box itself. The indicator rectangle then comes out
    // in the check box's own coordinates under the style it is drawn with.
    QStyleOptionButton option;
    option.initFrom(check);
    const QRect box = check->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, check);
    return Input::Click(check, box.center());
}

// One line stays in Layer01 and a second goes into a new layer. Hiding and showing Layer01 must
// take only the first line off the picture and bring it back.
TEST_F(PictureMeasureScenario, AHiddenLayerTakesItsMeasurementsOffThePicture)
{
    QWidget* viewport = PictureViewport();
    ASSERT_NE(viewport, nullptr);
    // Towards the right: the measurement tool bar floats over the picture area's top-left.
    const QPoint first(viewport->width() - kLineLength - 20, viewport->height() / 3);
    const QPoint second = first + QPoint(0, viewport->height() / 3);
    const QPoint along(kLineLength, 0);

    Step(QStringLiteral("Measure, Line, and drag a line"));
    ASSERT_TRUE(MeasureLine(viewport, first, first + along));

    Step(QStringLiteral("Layer, New with the proposed name, and drag a second line"));
    // The layer panel is opened from the measurement tool bar's Layer button and then waited for,
    // because it shows after the click.
    ASSERT_TRUE(Input::Click(MeasureButton(IDS_TIP_LAYER)));
    QWidget* panel = Input::Find(QString::number(CLayerDlg::IDD));
    ASSERT_TRUE(panel != nullptr
        && scenario::WaitUntil(
            [panel] { return panel->isVisible(); }, QStringLiteral("the layer panel to show")));
    // The answer accepts only the layer name prompt, recognised by its object name. It clicks the
    // first push button findChild returns, keeping the name the prompt proposes.
    TheProgram().Answers().Expect(
        QStringLiteral("the layer name prompt, to take its name"), [](QWidget& modal) {
            auto* ok = modal.objectName() == QString::number(CLayerNameDlg::IDD)
                ? modal.findChild<QPushButton*>()
                : nullptr;
            return ok != nullptr && Input::Click(ok);
        });
    ASSERT_TRUE(Input::Click(Input::Find(Input::Path(CLayerDlg::IDD, CLayerDlg::IDC_NEW))));
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
    // The second line is dragged after New, so it belongs to the new layer. The first line stays
    // in Layer01.
    ASSERT_TRUE(Input::Drag(viewport, second, second + along));
    ASSERT_TRUE(WaitForColourAlong(
        viewport, second, second + along, kUnitRed, QStringLiteral("the second line to show")));

    Step(QStringLiteral("hide Layer01: only the second line shows"));
    QCheckBox* visible = VisibleCheckOf(QStringLiteral("Layer01"));
    ASSERT_TRUE(ClickBox(visible));
    // At most a tenth of the first line's points may stay red while its layer is hidden, and the
    // second line must keep at least nine tenths.
    EXPECT_TRUE(scenario::WaitUntil(
        [&] {
            return ShareAlong(scenario::ScreenPixels(viewport), first, first + along, kUnitRed)
                < 0.1;
        },
        QStringLiteral("the first line to go with its layer")));
    EXPECT_GE(ShareAlong(scenario::ScreenPixels(viewport), second, second + along, kUnitRed), 0.9);

    Step(QStringLiteral("show Layer01 again"));
    // The same check box is clicked again to tick Visible back.
    ASSERT_TRUE(ClickBox(visible));
    EXPECT_TRUE(WaitForColourAlong(viewport, first, first + along, kUnitRed,
        QStringLiteral("the first line to show again with its layer")));

    Step(QStringLiteral("Close the panel and clear all"));
    ASSERT_TRUE(Input::Click(Input::Find(Input::Path(CLayerDlg::IDD, CLayerDlg::IDC_CLOSE))));
    // The confirmation must match this text and the IDS_ATTENTION title. It is answered Yes so
    // every measurement is deleted before the next scenario.
    TheProgram().Answers().ExpectMessageBox(
        QStringLiteral("Are you sure to delete all measurements?"), QMessageBox::Yes,
        LoadString(IDS_ATTENTION));
    ASSERT_TRUE(Input::Click(MeasureButton(IDS_TIP_CLEAR_ALL)));
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
}

// Where the viewport shows the picture: the rectangle its grey covers.
QRect PictureRect(const QImage& shown)
{
    // Each grey pixel is united into the rectangle, so the result is the grey's bounding box. It
    // is an empty QRect when no grey shows, which the ruler scenario asserts against.
    QRect covered;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) == kPictureGrey.rgb())
                covered |= QRect(x, y, 1, 1);
    return covered;
}

// The share (0 to 1) of the points of the segment from `from` to `to` where something other
// than the picture's grey shows within a pixel.
double MarkedAlong(const QImage& shown, QPoint from, QPoint to)
{
    // The segment is sampled once per pixel along its longer axis. For example, (10, 5) to (40, 5)
    // gives 30 steps and 31 points.
    const int steps = std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y()));
    int marked = 0;
    for (int i = 0; i <= steps; ++i) {
        // std::max(steps, 1) keeps the division off zero. When from equals to, the single point
        // sampled is from itself.
        const QPoint at = from + (to - from) * i / std::max(steps, 1);
        bool other = false;
        // A point counts as marked if any pixel of the 3 × 3 square around it is not the picture's
        // grey, which tolerates a line drawn a pixel off the sampled row.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                other = other || shown.pixel(at + QPoint(dx, dy)) != kPictureGrey.rgb();
        marked += other ? 1 : 0;
    }
    // The count is divided by steps + 1, the number of points sampled, so a fully marked segment
    // gives exactly 1.
    return double(marked) / (steps + 1);
}

// Arms the answer to the ruler properties in front: its swatch (`ruler`: the ruler colour,
// else the background colour) is double-clicked once the answer has returned, and the
// colour dialog that opens then takes `colour`.
void ExpectRulerColour(scenario::Modals& answers, bool ruler, const QColor& colour)
{
    // The first answer only schedules the double-click and returns true at once. The properties
    // dialog thereby counts as answered, and the colour dialog that follows is met by the next
    // answer. Using the dialog as the timer's context drops the call if the dialog is gone.
    answers.Expect(
        QStringLiteral("the ruler properties, to double-click a swatch"), [ruler](QWidget& modal) {
            auto* dialog = dynamic_cast<CRulerPropDlg*>(&modal);
            if (dialog == nullptr)
                return false;
            const QPoint swatch
                = (ruler ? dialog->RulerSwatch() : dialog->BackgroundSwatch()).center();
            // From the dialog's own loop: the colour dialog runs a loop of its own.
            QTimer::singleShot(
                0, dialog, [dialog, swatch] { (void)Input::DoubleClick(dialog, swatch); });
            return true;
        });
    // The last line edit whose text starts with # is taken as the colour's name field. Its text is
    // selected and replaced with the colour's #rrggbb name, Tab moves the focus on, and OK closes
    // the dialog. Any step failing makes the answer fail.
    answers.Expect(QStringLiteral("the colour dialog, to take %1").arg(colour.name()),
        [colour](QWidget& modal) {
            auto* dialog = qobject_cast<QColorDialog*>(&modal);
            if (dialog == nullptr)
                return false;
            QLineEdit* html = nullptr;
            for (QLineEdit* field : dialog->findChildren<QLineEdit*>())
                if (field->text().startsWith(u'#'))
                    html = field;
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            QPushButton* ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
            return html != nullptr && ok != nullptr && Input::Click(html)
                && Input::Key(Qt::Key_A, Qt::ControlModifier) && Input::Type(colour.name())
                && Input::Key(Qt::Key_Tab) && Input::Click(ok);
        });
}

// The ruler's colour and transparency are set through its properties dialog. The cross is then
// checked by its pixels along the horizontal arm and in bands five pixels above and below it.
TEST_F(PictureMeasureScenario, TheRulerCrossIsDrawnAsItsPropertiesSay)
{
    QWidget* viewport = PictureViewport();
    ASSERT_NE(viewport, nullptr);
    const QColor blue(0, 0, 255);
    const QColor yellow(255, 255, 0);

    Step(QStringLiteral("fit the picture and switch the ruler on"));
    // Fit shows the whole picture, so its rectangle and centre can be found from the grey before
    // the ruler is drawn over it.
    ASSERT_TRUE(PressBrowseButton(CBrowseToolBarDlg::IDC_ZOOM_FIT));
    ASSERT_TRUE(scenario::WaitUntil(
        [] { return ShownZoom() < 0.5; }, QStringLiteral("the zoom to fit the picture")));
    const QRect picture = PictureRect(scenario::ScreenPixels(viewport));
    ASSERT_FALSE(picture.isEmpty());
    ASSERT_TRUE(ShowMeasureToolBar());
    // The Select tool is picked before the ruler is switched on, and it stays picked for the
    // double-clicks on the arm.
    ASSERT_TRUE(PickTool(IDS_TIP_SELECT));
    const QPoint centre = picture.center();
    // Along the horizontal arm, clear of the centre and of the caption at the top left.
    const QPoint from(picture.left() + picture.width() / 8, centre.y());
    const QPoint to(centre.x() - 20, centre.y());
    const QPoint band(0, 5);
    ASSERT_TRUE(Input::Click(MeasureButton(IDS_TIP_RULER)));
    // MarkedAlong accepts any colour other than the grey, so the cross is found whatever its
    // default colours are.
    ASSERT_TRUE(scenario::WaitUntil(
        [&] { return MarkedAlong(scenario::ScreenPixels(viewport), from, to) > 0.9; },
        QStringLiteral("the ruler cross to show")));

    Step(QStringLiteral(
        "double-click the ruler: a yellow background, a blue ruler, not transparent"));
    // One double-click on the arm opens the properties once, and these answers run in order
    // against whichever modal is in front. The background swatch's colour dialog comes first, then
    // the ruler swatch's, and finally the properties are met again to untick Transparent and
    // close.
    ExpectRulerColour(TheProgram().Answers(), false, yellow);
    ExpectRulerColour(TheProgram().Answers(), true, blue);
    TheProgram().Answers().Expect(
        QStringLiteral("the ruler properties, to show the background and close"),
        [](QWidget& modal) {
            auto* transparent
                = modal.findChild<QCheckBox*>(QString::number(CRulerPropDlg::IDC_TRANSPARENT));
            auto* close = modal.findChild<QWidget*>(QString::number(IDCANCEL));
            // Transparent is clicked only when it is ticked. It must be unticked afterwards before
            // the dialog is closed through its IDCANCEL control.
            return transparent != nullptr && close != nullptr
                && (!transparent->isChecked() || Input::Click(transparent))
                && !transparent->isChecked() && Input::Click(close);
        });
    // The double-click lands halfway along the sampled stretch of the arm.
    ASSERT_TRUE(Input::DoubleClick(viewport, (from + to) / 2));
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());

    Step(QStringLiteral("the ruler shows blue on a yellow band"));
    // The arm itself must show the blue, while the rows five pixels above and below must show the
    // yellow background.
    EXPECT_TRUE(WaitForColourAlong(
        viewport, from, to, blue, QStringLiteral("the ruler's arm to show blue")));
    EXPECT_TRUE(WaitForColourAlong(viewport, from - band, to - band, yellow,
        QStringLiteral("the band above the arm to show yellow")));
    EXPECT_TRUE(WaitForColourAlong(viewport, from + band, to + band, yellow,
        QStringLiteral("the band below the arm to show yellow")));

    Step(QStringLiteral("Default: a transparent background again"));
    // Default is pressed and the dialog is closed in the same answer. The colours chosen above
    // must then be gone from the screen.
    TheProgram().Answers().Expect(
        QStringLiteral("the ruler properties, to press Default and close"), [](QWidget& modal) {
            auto* defaults = modal.findChild<QWidget*>(QString::number(CRulerPropDlg::IDC_DEFAULT));
            auto* close = modal.findChild<QWidget*>(QString::number(IDCANCEL));
            return defaults != nullptr && close != nullptr && Input::Click(defaults)
                && Input::Click(close);
        });
    ASSERT_TRUE(Input::DoubleClick(viewport, (from + to) / 2));
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
    // Yellow above the arm and blue on it must each cover under a tenth of their stretch once
    // Default has been applied.
    EXPECT_TRUE(scenario::WaitUntil(
        [&] {
            const QImage shown = scenario::ScreenPixels(viewport);
            return ShareAlong(shown, from - band, to - band, yellow) < 0.1
                && ShareAlong(shown, from, to, blue) < 0.1;
        },
        QStringLiteral("the band to show the picture through and the arm to turn black")));

    Step(QStringLiteral("switch the ruler off"));
    // The ruler is switched off with the same button that switched it on. Then every sampled
    // point, together with its 3 × 3 square, must be picture grey again.
    ASSERT_TRUE(Input::Click(MeasureButton(IDS_TIP_RULER)));
    EXPECT_TRUE(scenario::WaitUntil(
        [&] { return MarkedAlong(scenario::ScreenPixels(viewport), from, to) == 0.0; },
        QStringLiteral("the ruler to go")));
}

// The live picture of the simulated camera, measured on the Capture tab.
class LiveMeasureScenario : public scenario::ScenarioSuite
{
public:
    // No picture is written here: the lines are drawn on the live picture of the colour camera.
    static void SetUpTestSuite() { StartProgram({.cameras = "colour"}); }
};

TEST_F(LiveMeasureScenario, ALineDraggedOnTheLivePictureLandsUnderThePointerAndMeasuresSensorPixels)
{
    // The line is dragged on the overlay window standing over the live picture, not on the live
    // picture's widget itself.
    auto* overlay = Input::Find<CLiveOverlayDlg>(QString::number(CLiveOverlayDlg::IDD));
    ASSERT_NE(overlay, nullptr);
    const QWidget* zoomText
        = Input::Find(Input::Path(CLiveToolBarDlg::IDD, CLiveToolBarDlg::IDC_ZOOM_TEXT));
    // The zoom is read from the live tool bar's text once it shows a positive value. The expected
    // length is kLineLength divided by that value, within one percent.
    ASSERT_TRUE(scenario::WaitUntil([zoomText] { return scenario::ShownPercent(zoomText) > 0.0; },
        QStringLiteral("the live tool bar to show the zoom")));
    const double zoom = scenario::ShownPercent(zoomText);
    const QPoint from(overlay->width() / 2 - kLineLength / 2, overlay->height() / 2);
    const QPoint to = from + QPoint(kLineLength, 0);

    Step(QStringLiteral("Measure, Line, and drag 300 pixels over the live picture"));
    EXPECT_TRUE(MeasureLine(overlay, from, to));
    ASSERT_TRUE(ShowMeasurementsList(1));
    EXPECT_NEAR(ListedLength(0).value_or(0), kLineLength / zoom, kLineLength / zoom * 0.01)
        << ListedValues(0).value_or(QString()).toStdString() << " at a live zoom of " << zoom;
    ASSERT_TRUE(CloseMeasurementsList());

    Step(QStringLiteral("the line stays while the live picture runs on"));
    // The live picture is compared against its own earlier shot until a new frame shows. Only then
    // is the line checked on the overlay, to prove that it outlived the frame change.
    const QImage first = scenario::ScreenPixels(LivePicture());
    EXPECT_TRUE(scenario::WaitForChange(LivePicture(), first, QStringLiteral("the next frame")));
    EXPECT_GE(ShareAlong(scenario::ScreenPixels(overlay), from, to, kUnitRed), 0.9);

    Step(QStringLiteral("Clear all"));
    TheProgram().Answers().ExpectMessageBox(
        QStringLiteral("Are you sure to delete all measurements?"), QMessageBox::Yes,
        LoadString(IDS_ATTENTION));
    ASSERT_TRUE(Input::Click(MeasureButton(IDS_TIP_CLEAR_ALL)));
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
    // After Clear all, under a tenth of the line's points may stay red on the overlay.
    EXPECT_TRUE(scenario::WaitUntil(
        [&] { return ShareAlong(scenario::ScreenPixels(overlay), from, to, kUnitRed) < 0.1; },
        QStringLiteral("the line to go")));
}

// ---------------------------------------------------------------- opens and the print layout

// Larger than the print layout, which stands over the middle of the picture area on an X
// server: enough of each picture shows around it.
constexpr QSize kOwnSize {1200, 900};
// Each own picture covers 1200 × 900 = 1,080,000 pixels. Shows needs 20,000 of them on screen
// around the layout.
constexpr int kEnoughOfAnOwnPicture = 20000;
// Red, green and blue stay far apart, so each picture is identified by its colour on screen and on
// the printed page.
const QColor kOwnRed(220, 30, 30);
const QColor kOwnGreen(30, 200, 40);
const QColor kOwnBlue(30, 60, 220);

// Pictures the program opens by itself while the print layout is open: only the user's picks
// may reach the layout's list. The capture folder holds three plain-coloured pictures.
class OpenReceiverScenario : public scenario::ScenarioSuite
{
public:
    static void SetUpTestSuite()
    {
        // Passing an error code keeps remove_all from throwing when the folder is missing. The
        // folder is emptied so that it holds only the three pictures when the program starts.
        std::error_code error;
        std::filesystem::remove_all(StartFolder(), error);
        ASSERT_TRUE(WritePicture(StartFolder() / "A_Red.png", Filled(kOwnSize, kOwnRed.rgb())));
        ASSERT_TRUE(WritePicture(StartFolder() / "B_Green.png", Filled(kOwnSize, kOwnGreen.rgb())));
        ASSERT_TRUE(WritePicture(StartFolder() / "C_Blue.png", Filled(kOwnSize, kOwnBlue.rgb())));
        StartProgram({.cameras = "colour"});
    }

protected:
    void SetUp() override
    {
        ScenarioSuite::SetUp();
        // Every scenario starts on the Browse tab, where the strip and the information panel name
        // the shown picture.
        ASSERT_TRUE(ClickTab(IManageView::kBrowseTab));
    }
    void TearDown() override
    {
        ScenarioSuite::TearDown();
        EXPECT_TRUE(ClickTab(IManageView::kCaptureTab));
    }

    // The widget is looked up again on every call instead of being stored.
    static QWidget* Caption()
    {
        return Input::Find(Input::Path(CThumbnailStripDlg::IDD, CThumbnailStripDlg::IDC_CAPTION));
    }
    static QWidget* InfoFileName()
    {
        return Input::Find(Input::Path(CImageInfoDlg::IDD, CImageInfoDlg::IDC_FILE_NAME));
    }
    static QWidget* LayoutButton(int id)
    {
        return Input::Find(Input::Path(CPrintLayoutDlg::IDD, id));
    }

    // The picture area shows the picture of `colour`, and the strip and the information
    // panel name `name`.
    [[nodiscard]] static bool Shows(const QColor& colour, const QString& name)
    {
        // All three parts must hold: the colour shows on screen, the strip's caption reads a
        // space, the IDS_CURRENT_PICTURE string and the name, and the information panel shows the
        // name.
        return WaitForPixelsOf(
                   colour.rgb(), kEnoughOfAnOwnPicture, QStringLiteral("%1 to show").arg(name))
            && scenario::WaitForText(
                Caption(), QStringLiteral(" %1%2").arg(LoadString(IDS_CURRENT_PICTURE), name))
            && scenario::WaitForText(InfoFileName(), name);
    }

    // The layout's list is empty: Print and Close All are usable only with a picture in it.
    [[nodiscard]] static bool LayoutListIsEmpty()
    {
        // Five rounds run before the buttons are read, so a picture added late would already have
        // enabled them. Missing buttons return false with no failure recorded, while enabled ones
        // record one naming the current step.
        QWidget* print = LayoutButton(CPrintLayoutDlg::IDC_PRINT);
        QWidget* closeAll = LayoutButton(CPrintLayoutDlg::IDC_CLOSE_ALL);
        // A picture the program handed the layout arrives a moment after the open.
        for (int round = 0; round < 5; ++round)
            scenario::Round();
        if (print == nullptr || closeAll == nullptr)
            return false;
        if (print->isEnabled() || closeAll->isEnabled()) {
            ADD_FAILURE() << "Step \"" << scenario::CurrentStep().toStdString()
                          << "\": the print layout's list holds a picture";
            return false;
        }
        return true;
    }
};

TEST_F(OpenReceiverScenario, OnlyThePicturesTheUserPicksGoIntoAnOpenPrintLayout)
{
    const std::filesystem::path folder = StartFolder();
    // The deleted picture is expected in the trash's files folder under Home(), and its arrival
    // there shows that the Delete finished.
    const std::filesystem::path trashed = Home() / ".local/share/Trash/files/B_Green.png";
    const std::filesystem::path savedAs = folder / "Saved_Red.png";
    const std::filesystem::path pdf = Home() / "picked.pdf";

    Step(QStringLiteral("open B_Green by its thumbnail, then Print: the layout opens empty"));
    ASSERT_TRUE(ClickThumbnail(QStringLiteral("B_Green.png")));
    ASSERT_TRUE(Shows(kOwnGreen, QStringLiteral("B_Green.png")));
    ASSERT_TRUE(PressBrowseButton(CBrowseToolBarDlg::IDC_PRINT));
    QWidget* layout = Input::Find(QString::number(CPrintLayoutDlg::IDD));
    ASSERT_TRUE(layout != nullptr
        && scenario::WaitUntil(
            [layout] { return layout->isVisible(); }, QStringLiteral("the print layout to show")));
    // B_Green is on show when the layout opens, yet the list must be empty.
    ASSERT_TRUE(LayoutListIsEmpty());

    Step(QStringLiteral("Delete, Yes: the list's first picture is shown, not added"));
    TheProgram().Answers().ExpectMessageBox(
        LoadString(IDS_ASK_DELETE_IMAGE), QMessageBox::Yes, LoadString(IDS_ATTENTION));
    // After the Delete the program shows A_Red.png, which comes first in the folder by name. That
    // open must not reach the layout.
    ASSERT_TRUE(PressBrowseButton(CBrowseToolBarDlg::IDC_DELETE));
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
    ASSERT_TRUE(scenario::WaitUntil([&] { return std::filesystem::exists(trashed); },
        QStringLiteral("B_Green.png to move to the trash")));
    EXPECT_TRUE(Shows(kOwnRed, QStringLiteral("A_Red.png")));
    EXPECT_TRUE(LayoutListIsEmpty());

    Step(QStringLiteral("Save: the copy is shown, not added"));
    ASSERT_TRUE(PressBrowseButton(CBrowseToolBarDlg::IDC_SAVE));
    // Save writes a copy named with _bak before the extension and shows it. That open must not
    // reach the layout either.
    ASSERT_TRUE(scenario::WaitForFile(folder / "A_Red_bak.png"));
    EXPECT_TRUE(Shows(kOwnRed, QStringLiteral("A_Red_bak.png")));
    EXPECT_TRUE(LayoutListIsEmpty());

    Step(QStringLiteral("Save As Saved_Red.png: it is shown, not added"));
    // The file dialog is answered with Saved_Red.png's full path in the capture folder.
    TheProgram().Answers().ExpectFileDialog(QString::fromStdString(savedAs.string()));
    ASSERT_TRUE(PressBrowseButton(CBrowseToolBarDlg::IDC_SAVE_AS));
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
    ASSERT_TRUE(scenario::WaitForFile(savedAs));
    EXPECT_TRUE(Shows(kOwnRed, QStringLiteral("Saved_Red.png")));
    EXPECT_TRUE(LayoutListIsEmpty());

    Step(QStringLiteral("click C_Blue: the user's pick goes to the layout, Saved_Red stays"));
    // A thumbnail click with the layout open goes into the layout. The picture area must keep
    // showing Saved_Red.png meanwhile.
    ASSERT_TRUE(ClickThumbnail(QStringLiteral("C_Blue.png")));
    QWidget* print = LayoutButton(CPrintLayoutDlg::IDC_PRINT);
    EXPECT_TRUE(scenario::WaitUntil([print] { return print != nullptr && print->isEnabled(); },
        QStringLiteral("the layout to take C_Blue")));
    EXPECT_TRUE(Shows(kOwnRed, QStringLiteral("Saved_Red.png")));

    Step(QStringLiteral("print to a PDF file: the page holds C_Blue alone"));
    // Only C_Blue is passed to the page check. The checks that follow then require that red and
    // green are absent from the page altogether.
    ASSERT_NO_FATAL_FAILURE(
        ExpectPrintedPageShows(TheProgram().Answers(), pdf, {{folder / "C_Blue.png", kOwnBlue}}));
    // The PDF is rasterised a second time, here to count pixels of the colours that must not
    // appear.
    const std::vector<QImage> pages = RasterisedPages(pdf, 30);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(PixelsOf(pages.front(), kOwnRed), 0) << "a red picture is on the page";
    EXPECT_EQ(PixelsOf(pages.front(), kOwnGreen), 0) << "the trashed picture is on the page";

    Step(QStringLiteral("Close All and Exit: Saved_Red is still shown"));
    ASSERT_TRUE(Input::Click(LayoutButton(CPrintLayoutDlg::IDC_CLOSE_ALL)));
    ASSERT_TRUE(Input::Click(LayoutButton(CPrintLayoutDlg::IDC_EXIT)));
    EXPECT_TRUE(Shows(kOwnRed, QStringLiteral("Saved_Red.png")));
}

TEST_F(OpenReceiverScenario, ADeleteThatLeavesNothingToShowNamesNothing)
{
    // A folder whose first file, in name order, is a video: the open after a Delete has no
    // picture to lead with.
    const std::filesystem::path clips = Home() / "Clips";
    // In name order A_Clip.avi comes before B_Picture.png. The AVI holds only the four bytes RIFF.
    std::filesystem::create_directories(clips);
    {
        std::ofstream video(clips / "A_Clip.avi", std::ios::binary);
        video << "RIFF";
    }
    const std::filesystem::path picture = clips / "B_Picture.png";
    ASSERT_TRUE(WritePicture(picture, Filled(kOwnSize, kOwnGreen.rgb())));

    Step(QStringLiteral("Open B_Picture.png in the Clips folder"));
    // The Open dialog is answered with the picture's full path, which makes Clips the folder the
    // program browses.
    TheProgram().Answers().ExpectFileDialog(QString::fromStdString(picture.string()));
    ASSERT_TRUE(PressBrowseButton(CBrowseToolBarDlg::IDC_OPEN));
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
    ASSERT_TRUE(Shows(kOwnGreen, QStringLiteral("B_Picture.png")));

    Step(QStringLiteral("Delete, Yes: nothing is shown, and nothing names the trashed file"));
    TheProgram().Answers().ExpectMessageBox(
        LoadString(IDS_ASK_DELETE_IMAGE), QMessageBox::Yes, LoadString(IDS_ATTENTION));
    ASSERT_TRUE(PressBrowseButton(CBrowseToolBarDlg::IDC_DELETE));
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
    ASSERT_TRUE(scenario::WaitUntil([&] { return !std::filesystem::exists(picture); },
        QStringLiteral("B_Picture.png to move to the trash")));
    // Once the picture is in the trash, its green must vanish from the screen.
    EXPECT_TRUE(WaitForNoPixelsOf(kOwnGreen.rgb(), QStringLiteral("B_Picture to go")));
    // Both texts are polled until they no longer contain B_Picture. The third lambda returns the
    // text currently shown.
    EXPECT_TRUE(scenario::WaitUntil(
        [] { return !scenario::ShownText(Caption()).contains(QStringLiteral("B_Picture")); },
        QStringLiteral("the strip's caption to stop naming B_Picture.png"),
        [] { return scenario::ShownText(Caption()); }));
    EXPECT_TRUE(scenario::WaitUntil(
        [] { return !scenario::ShownText(InfoFileName()).contains(QStringLiteral("B_Picture")); },
        QStringLiteral("the information panel to stop naming B_Picture.png"),
        [] { return scenario::ShownText(InfoFileName()); }));
    // FramedName must be empty, and its value is printed when it is not.
    EXPECT_TRUE(FramedName().isEmpty()) << FramedName().toStdString();

    Step(QStringLiteral("back to the capture folder"));
    // A_Red.png is reopened from the capture folder, so later scenarios browse that folder instead
    // of Clips.
    TheProgram().Answers().ExpectFileDialog(
        QString::fromStdString((StartFolder() / "A_Red.png").string()));
    ASSERT_TRUE(PressBrowseButton(CBrowseToolBarDlg::IDC_OPEN));
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
}

// ---------------------------------------------------------------- the print layout's percent

// Small enough that Full leaves each of four at 100 %.
constexpr QSize kPrintSize {160, 120};
// This yellow is the fourth colour, alongside the red, green and blue used by the open scenarios.
const QColor kPrintYellow(240, 220, 20);

// Four plain-coloured pictures in the capture folder, to be picked from the strip.
class PrintPercentScenario : public scenario::ScenarioSuite
{
public:
    // The folder is emptied and then given exactly the four 160 × 120 pictures before the program
    // starts.
    static void SetUpTestSuite()
    {
        std::error_code error;
        std::filesystem::remove_all(StartFolder(), error);
        for (const auto& [file, colour] : Pictures())
            ASSERT_TRUE(WritePicture(file, Filled(kPrintSize, colour.rgb())));
        StartProgram({.cameras = "colour"});
    }

protected:
    // Here the Capture tab is clicked before the base TearDown runs, unlike the other suites.
    void TearDown() override
    {
        EXPECT_TRUE(ClickTab(IManageView::kCaptureTab));
        ScenarioSuite::TearDown();
    }

    // The list is rebuilt from StartFolder on each call, in the same P1 to P4 order.
    static PrintedPictures Pictures()
    {
        return {{StartFolder() / "P1_Red.png", kOwnRed},
            {StartFolder() / "P2_Green.png", kOwnGreen}, {StartFolder() / "P3_Blue.png", kOwnBlue},
            {StartFolder() / "P4_Yellow.png", kPrintYellow}};
    }

    static QWidget* LayoutControl(int id)
    {
        return Input::Find(Input::Path(CPrintLayoutDlg::IDD, id));
    }
};

// The width of the box around the pixels near `colour`, as a share of the page's width.
double ShareOfPageWidth(const QImage& page, const QColor& colour)
{
    // left starts past the last column and right before the first. A page with no matching pixel
    // ends with right < left and returns 0.
    int left = page.width();
    int right = -1;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor pixel(page.pixel(x, y));
            // A pixel matches when its three channel differences add up to less than 40. For
            // example, (230, 215, 25) against the yellow (240, 220, 20) gives 10 + 5 + 5 = 20, so
            // it matches.
            if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green())
                    + std::abs(pixel.blue() - colour.blue())
                < 40) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    // The box's width is right minus left plus one, divided by the page width. Columns 100 to 259
    // on a page 400 wide give 160 / 400 = 0.4.
    return right < left ? 0.0 : double(right - left + 1) / page.width();
}

TEST_F(PrintPercentScenario, EscapeInFullLeavesThePercentAndFixedMultiplePrintsAtIt)
{
    const std::filesystem::path pdf = Home() / "percent.pdf";
    // The tab is clicked in the test itself, since this suite's SetUp clicks none.
    ASSERT_TRUE(ClickTab(IManageView::kBrowseTab));

    Step(QStringLiteral("Print, and click the four thumbnails"));
    ASSERT_TRUE(PressBrowseButton(CBrowseToolBarDlg::IDC_PRINT));
    QWidget* layout = Input::Find(QString::number(CPrintLayoutDlg::IDD));
    ASSERT_TRUE(layout != nullptr
        && scenario::WaitUntil(
            [layout] { return layout->isVisible(); }, QStringLiteral("the print layout to show")));
    // With the layout open, each thumbnail click adds that picture to the layout's list.
    for (const auto& [file, colour] : Pictures())
        ASSERT_TRUE(ClickThumbnail(QString::fromStdString(file.filename().string())));
    QWidget* load = LayoutControl(CPrintLayoutDlg::IDC_LOAD);
    // Load is disabled once the layout holds four pictures, so the wait confirms that every click
    // was taken.
    ASSERT_TRUE(scenario::WaitUntil([load] { return load != nullptr && !load->isEnabled(); },
        QStringLiteral("the layout to hold four pictures")));

    Step(QStringLiteral("Full: the greyed percent box shows the stored 100"));
    QWidget* percent = LayoutControl(CPrintLayoutDlg::IDC_PERCENT);
    // The percent box is checked straight after Full. It must be disabled, and it must go on
    // showing 100.
    ASSERT_TRUE(Input::Click(LayoutControl(CPrintLayoutDlg::IDC_FULL)));
    EXPECT_FALSE(percent->isEnabled());
    EXPECT_TRUE(scenario::WaitForText(percent, QStringLiteral("100")));

    Step(QStringLiteral("press Escape: the layout stays, and so does the percent"));
    // After Escape, five rounds let any close or reset take effect. The layout must still be
    // visible and the percent still 100.
    ASSERT_TRUE(Input::Key(Qt::Key_Escape));
    for (int round = 0; round < 5; ++round)
        scenario::Round();
    EXPECT_TRUE(layout->isVisible());
    EXPECT_TRUE(scenario::WaitForText(percent, QStringLiteral("100")));

    Step(QStringLiteral("tick Fixed Multiple: the box shows 100"));
    // Fixed Multiple enables the box again, which must still read 100.
    ASSERT_TRUE(Input::Click(LayoutControl(CPrintLayoutDlg::IDC_FIXED)));
    EXPECT_TRUE(percent->isEnabled());
    EXPECT_TRUE(scenario::WaitForText(percent, QStringLiteral("100")));

    Step(QStringLiteral("print to a PDF file: every picture at 100 %"));
    ASSERT_NO_FATAL_FAILURE(ExpectPrintedPageShows(TheProgram().Answers(), pdf, Pictures()));
    const std::vector<QImage> pages = RasterisedPages(pdf, 30);
    ASSERT_EQ(pages.size(), 1u);
    // The preview is 400 pixels wide and the page repeats it across its width: a picture
    // 160 wide at 100 % spans nearly 40 % of the page.
    for (const auto& [file, colour] : Pictures()) {
        // The picture's width must land between 30 % and 45 % of the page, around the nearly 40 %
        // that 100 % gives.
        const double share = ShareOfPageWidth(pages.front(), colour);
        EXPECT_GT(share, 0.3) << file.filename() << " is printed smaller than at 100 %";
        EXPECT_LT(share, 0.45) << file.filename() << " is printed larger than at 100 %";
    }

    Step(QStringLiteral("Close All and Exit the print layout"));
    // The list is emptied before Exit, so no picture stays in the layout for later use.
    ASSERT_TRUE(Input::Click(LayoutControl(CPrintLayoutDlg::IDC_CLOSE_ALL)));
    ASSERT_TRUE(Input::Click(LayoutControl(CPrintLayoutDlg::IDC_EXIT)));
}

// ---------------------------------------------------------------- closing the main window

// Every window that floats over the main window left open, and the main window's close
// button: the program ends all the same, and starts again.
class CloseWithWindowsUpScenario : public scenario::ScenarioSuite
{
public:
    // The set-up matches PictureMeasureScenario's, with the grey picture in place before start-up.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(
            WritePicture(StartFolder() / "Specimen.bmp", Filled(kPictureSize, kPictureGrey.rgb())));
        StartProgram({.cameras = "colour"});
    }
};

TEST_F(CloseWithWindowsUpScenario, ClosingTheMainWindowEndsTheProgramWhateverFloatsOverIt)
{
    // The lambda waits until the window with the given id is shown. The message is built from
    // what.
    const auto waitShown = [](int id, const char* what) {
        return scenario::WaitUntil([id] { return Shown(id); },
            QStringLiteral("the %1 to show").arg(QString::fromUtf8(what)));
    };
    Step(QStringLiteral("the white balance wizard on the Capture tab"));
    ASSERT_TRUE(Input::Click(
        Input::Find(Input::Path(CCameraPanelDlg::IDD, CCameraPanelDlg::IDC_WB_WIZARD))));
    ASSERT_TRUE(waitShown(CWhiteBalanceWizardDlg::IDD, "white balance wizard"));

    Step(QStringLiteral("the measurement tool bar and its measurements list on the Image tab"));
    ASSERT_TRUE(ClickTab(IManageView::kImageTab));
    ASSERT_TRUE(ShowMeasureToolBar());
    // The measurements list is shown with no measurement in it, since none was drawn.
    ASSERT_TRUE(ShowMeasurementsList(0));

    Step(QStringLiteral("the print layout"));
    ASSERT_TRUE(PressBrowseButton(CBrowseToolBarDlg::IDC_PRINT));
    ASSERT_TRUE(waitShown(CPrintLayoutDlg::IDD, "print layout"));

    // CloseAndStartAgain closes the main window with all these windows still up. The test stops
    // here if it fails, since the program may then not be running.
    ASSERT_NO_FATAL_FAILURE(CloseAndStartAgain({.cameras = "colour"}));
}

} // namespace
