// Steps that scenarios of measuring, counting and printing share.
#include "MeasureSteps.h"

#include "CameraSteps.h"
#include "PictureSteps.h"
#include "Scenario.h"

#include "app/TitleBarDlg.h"
#include "browse/BrowseToolBarDlg.h"
#include "controls/SkinButton.h"
#include "measuring/MeasureToolDlg.h"
#include "measuring/MeasureToolTable.h"
#include "resources/ResourceIds.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTimer>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace scenario::steps {

namespace {

// How far an antialiased edge of a mark may stray from its colour in each channel.
constexpr int kColourTolerance = 70;

// Each of red, green and blue must lie within the tolerance, so a pixel strays as far as 70 in
// every channel and still counts.
bool IsNear(QRgb pixel, const QColor& colour)
{
    return std::abs(qRed(pixel) - colour.red()) <= kColourTolerance
        && std::abs(qGreen(pixel) - colour.green()) <= kColourTolerance
        && std::abs(qBlue(pixel) - colour.blue()) <= kColourTolerance;
}

// Whether the pixel holding the point `p` (pixel corners at whole numbers) is near `colour`.
bool NearAt(const QImage& image, QPointF p, const QColor& colour)
{
    // Flooring puts a point such as 3.7 in pixel 3 and -0.5 in pixel -1, which valid() then
    // rejects, where truncation to int would wrongly give pixel 0.
    const int x = int(std::floor(p.x()));
    const int y = int(std::floor(p.y()));
    return image.valid(x, y) && IsNear(image.pixel(x, y), colour);
}

// The measurements list window, once the library has made it; null before, without failing.
QTableWidget* ListTable()
{
    // Only a visible top-level window named measurementsList counts, so a list left hidden reads
    // as absent; the first table inside it is returned.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QStringLiteral("measurementsList") && top->isVisible())
            return top->findChild<QTableWidget*>();
    return nullptr;
}

} // namespace

QAbstractScrollArea* PictureView()
{
    return Input::Find<QAbstractScrollArea>(QStringLiteral("pictureView"));
}

QWidget* PictureViewport()
{
    QAbstractScrollArea* view = PictureView();
    return view ? view->viewport() : nullptr;
}

bool ShowMeasureToolBar()
{
    // The bar is found by its dialog id; if there is no such widget, the step fails at once.
    QWidget* bar = Input::Find(QString::number(CMeasureToolDlg::IDD));
    if (bar == nullptr)
        return false;
    // Already showing: the caption button toggles, so clicking it now would hide the bar.
    if (bar->isVisible())
        return true;
    // A failed find or click ends the step before any wait.
    if (!Input::Click(
            Input::Find(Input::Path(QStringLiteral("captionBar"), CTitleBarDlg::IDC_MEASURE))))
        return false;
    return WaitUntil(
        [bar] { return bar->isVisible(); }, QStringLiteral("the measurement tool bar to show"));
}

bool HideMeasureToolBar()
{
    QWidget* bar = Input::Find(QString::number(CMeasureToolDlg::IDD));
    if (bar == nullptr)
        return false;
    // Already hidden: a click here would show the bar instead.
    if (!bar->isVisible())
        return true;
    if (!Input::Click(
            Input::Find(Input::Path(QStringLiteral("captionBar"), CTitleBarDlg::IDC_MEASURE))))
        return false;
    return WaitUntil(
        [bar] { return !bar->isVisible(); }, QStringLiteral("the measurement tool bar to hide"));
}

QWidget* MeasureButton(std::uint32_t tooltip)
{
    // Maps the tooltip's string id to the button's control id through the tool bar's table; the
    // first row with that tooltip wins.
    for (const measuring::MeasureButton& row : measuring::MeasureButtons())
        if (row.tooltip == tooltip)
            return Input::Find(Input::Path(CMeasureToolDlg::IDD, row.id));
    // Records a failure without ending the test and returns null, so the caller's click then
    // fails.
    ADD_FAILURE() << "the measurement tool bar has no button with tooltip " << tooltip;
    return nullptr;
}

bool PickTool(std::uint32_t tooltip)
{
    // The cast is needed for GetCheck; a widget that is no CSkinButton gives null, and the step
    // fails without a click.
    auto* button = dynamic_cast<CSkinButton*>(MeasureButton(tooltip));
    if (button == nullptr || !Input::Click(button))
        return false;
    // Waiting for the tick makes sure the tool is selected before a following drag uses it.
    return WaitUntil([button] { return button->GetCheck() != 0; },
        QStringLiteral("%1 to show ticked").arg(Input::Describe(button)));
}

bool PressBrowseButton(int id)
{
    return Input::Click(Input::Find(Input::Path(CBrowseToolBarDlg::IDD, id)));
}

double ShownZoom()
{
    return ShownPercent(
        Input::Find(Input::Path(CBrowseToolBarDlg::IDD, CBrowseToolBarDlg::IDC_ZOOM_TEXT)));
}

// The area searched is a square of side 2 * radius + 1, not a circle: radius 3 checks up to 49
// pixels, skipping those outside the image.
int PixelsNear(const QImage& image, QPoint at, QColor colour, int radius)
{
    int count = 0;
    for (int y = at.y() - radius; y <= at.y() + radius; ++y)
        for (int x = at.x() - radius; x <= at.x() + radius; ++x)
            if (image.valid(x, y) && IsNear(image.pixel(x, y), colour))
                ++count;
    return count;
}

double ShareAlong(const QImage& image, QPoint from, QPoint to, QColor colour, int radius)
{
    const QPoint span = to - from;
    // The longer axis sets the step count, so each step moves at most one pixel along either axis.
    const int steps = std::max(std::abs(span.x()), std::abs(span.y()));
    // A segment of zero length is a single point, scored as all or nothing.
    if (steps == 0)
        return PixelsNear(image, from, colour, radius) > 0 ? 1.0 : 0.0;
    int hits = 0;
    // Both ends are included. From (0,0) to (10,4) gives 11 points, and i = 5 lands on (5,2) once
    // the product is divided and rounded.
    for (int i = 0; i <= steps; ++i)
        if (PixelsNear(image, from + span * i / steps, colour, radius) > 0)
            ++hits;
    // Dividing by steps + 1 counts both ends, so the result runs from 0 to 1.
    return double(hits) / (steps + 1);
}

// Scans every pixel, for failure messages that tell whether the colour shows anywhere at all.
int PixelsOf(const QImage& image, QColor colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += IsNear(image.pixel(x, y), colour) ? 1 : 0;
    return count;
}

bool WaitForColourAlong(
    const QWidget* widget, QPoint from, QPoint to, QColor colour, const QString& what)
{
    // The ends may hide under a handle or the label; the rest of the way shows the mark.
    constexpr double kMostOfTheWay = 0.9;
    // Each poll grabs fresh screen pixels. The second lambda computes the current share and the
    // total count of matching pixels, to describe what was seen.
    return WaitUntil(
        [&] { return ShareAlong(ScreenPixels(widget), from, to, colour) >= kMostOfTheWay; }, what,
        [&] {
            return QStringLiteral("%1 of the way shows it; %2 such pixels in all")
                .arg(ShareAlong(ScreenPixels(widget), from, to, colour))
                .arg(PixelsOf(ScreenPixels(widget), colour));
        });
}

std::optional<LinePlacement> LinePlacementOn(
    const QImage& image, QPoint from, QPoint to, QColor colour)
{
    // How far to each side the stroke is looked for: past a stroke a few pixels off, short of
    // the values' label, which starts 6 pixels below the line's middle.
    constexpr int kReach = 5;
    // Working in floating point keeps whole numbers on pixel corners, matching NearAt's floor.
    const QPointF start(from);
    const QPointF span(to - from);
    const double length = std::hypot(span.x(), span.y());
    // Segments shorter than 20 pixels leave too few columns to judge, so they give no placement.
    if (length < 20.0)
        return std::nullopt;
    const QPointF ahead = span / length;
    // The side vector is the unit direction turned a quarter turn: for a rightward segment, (1,0),
    // it is (0,1), so a positive `across` lies below the segment on screen.
    const QPointF side(-ahead.y(), ahead.x());
    // The middle of the stroke across the segment at `t` along it, from the pixel centres of
    // the stroke within `reach` of `across`; empty where no pixel of it is.
    const auto middle = [&](double t, double across, int reach) -> std::optional<double> {
        double sum = 0.0;
        int count = 0;
        // Samples sit at across - reach + 0.5 up to across + reach - 0.5, symmetric about
        // `across`: reach 5 gives ten samples, from -4.5 to 4.5.
        for (int k = -reach; k < reach; ++k) {
            const double s = across + k + 0.5;
            if (NearAt(image, start + ahead * t + side * s, colour)) {
                sum += s;
                ++count;
            }
        }
        // The mean of the matching offsets: hits at -0.5, 0.5 and 1.5 give 0.5.
        return count > 0 ? std::optional(sum / count) : std::nullopt;
    };

    // Across: the ends are left out, where handles stand.
    const int first = int(length * 0.15);
    const int last = int(length * 0.85);
    std::vector<double> middles;
    for (int t = first; t < last; ++t)
        if (const std::optional<double> m = middle(t + 0.5, 0.0, kReach))
            middles.push_back(*m);
    // At least 90% of those columns must show the stroke: for 70 columns, at least 63.
    if (middles.size() < std::size_t(last - first) * 9 / 10)
        return std::nullopt;
    // The median resists columns pulled off by the label or a handle; for an even count,
    // nth_element yields the upper of the two middle values.
    std::nth_element(middles.begin(), middles.begin() + middles.size() / 2, middles.end());
    LinePlacement placement;
    placement.across = middles[middles.size() / 2];

    // Along: the run of the stroke from the segment's middle out to each end, where a handle
    // or the background takes over for more than a pixel.
    const auto end = [&](double direction) {
        // If even the first step misses, the run's end stays at the segment's middle.
        double reached = length / 2.0;
        int misses = 0;
        // Steps a whole pixel at a time from half a pixel off the middle, and stops only after two
        // misses in a row, so a gap of one pixel does not end the run.
        for (double t = length / 2.0 + direction * 0.5; misses < 2; t += direction) {
            // A narrow reach of 2 around the found middle keeps other marks nearby from extending
            // the run.
            if (middle(t, placement.across, 2)) {
                // The end is put half a step past the last hit: hits through 79.5 followed by
                // misses give an end of 80.
                reached = t + direction * 0.5;
                misses = 0;
            } else {
                ++misses;
            }
        }
        return reached;
    };
    // The middle of the drawn run minus the segment's middle: length 100 with ends at 12 and 90
    // gives (12 + 90) / 2 - 50 = 1.
    placement.along = (end(-1.0) + end(1.0)) / 2.0 - length / 2.0;
    return placement;
}

bool WaitForLineOn(
    const QWidget* widget, QPoint from, QPoint to, QColor colour, const QString& what)
{
    // Antialiasing and the zoom's rounding of the pointer to a picture pixel keep a line that
    // lands under the pointer well within this; a line drawn 2 pixels off is outside it.
    constexpr double kWithin = 1.0;
    return WaitUntil(
        [&] {
            const std::optional<LinePlacement> line
                = LinePlacementOn(ScreenPixels(widget), from, to, colour);
            // An empty placement keeps the wait going, as does either offset beyond a pixel.
            return line && std::abs(line->across) <= kWithin && std::abs(line->along) <= kWithin;
        },
        what,
        [&] {
            const std::optional<LinePlacement> line
                = LinePlacementOn(ScreenPixels(widget), from, to, colour);
            return line ? QStringLiteral("the line lies %1 px across and %2 px along from the drag")
                              .arg(line->across)
                              .arg(line->along)
                        : QStringLiteral("no line along most of the drag; %1 pixels of its colour")
                              .arg(PixelsOf(ScreenPixels(widget), colour));
        });
}

bool MeasureLine(QWidget* surface, QPoint from, QPoint to)
{
    // Short-circuits, so each step runs only after the one before it succeeded; a finished line is
    // drawn in kUnitRed.
    return ShowMeasureToolBar() && PickTool(IDS_TIP_LINE) && Input::Drag(surface, from, to)
        && WaitForLineOn(
            surface, from, to, kUnitRed, QStringLiteral("the line to show under the drag"));
}

std::optional<QString> ListedValues(int row)
{
    const QTableWidget* table = ListTable();
    // Column 3 holds the values; a row past the end or an empty cell gives nothing rather than
    // failing.
    if (table == nullptr || row >= table->rowCount() || table->item(row, 3) == nullptr)
        return std::nullopt;
    return table->item(row, 3)->text();
}

std::optional<double> ListedLength(int row)
{
    const std::optional<QString> values = ListedValues(row);
    if (!values)
        return std::nullopt;
    // Takes the first run of digits, with an optional fraction: "L = 300.00 pixel" gives 300.0.
    const QRegularExpressionMatch number
        = QRegularExpression(QStringLiteral("(\\d+(\\.\\d+)?)")).match(*values);
    if (!number.hasMatch())
        return std::nullopt;
    return number.captured(1).toDouble();
}

bool ShowMeasurementsList(int rows)
{
    if (!Input::Click(MeasureButton(IDS_TIP_MEASUREMENTS_LIST)))
        return false;
    return WaitUntil(
        [rows] {
            const QTableWidget* table = ListTable();
            // The row count must match exactly, so the wait also covers a list whose rows have not
            // yet caught up.
            return table != nullptr && table->rowCount() == rows;
        },
        QStringLiteral("the measurements list to show %1 rows").arg(rows));
}

bool CloseMeasurementsList()
{
    QTableWidget* table = ListTable();
    // No list showing already counts as closed.
    if (table == nullptr)
        return true;
    QWidget* list = table->window();
    QPushButton* close = nullptr;
    // The button is found by its label; if several are labelled Close, the last one found is used.
    for (QPushButton* button : list->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Close"))
            close = button;
    if (close == nullptr) {
        ADD_FAILURE() << "Step \"" << CurrentStep().toStdString()
                      << "\": the measurements list has no Close button";
        return false;
    }
    return Input::Click(close)
        && WaitUntil([list] { return !list->isVisible(); },
            QStringLiteral("the measurements list to close"));
}

void ExpectFileDialogTyping(Modals& answers, const QString& name, QString* folder)
{
    answers.Expect(
        QStringLiteral("a file dialog to take \"%1\"").arg(name), [name, folder](QWidget& modal) {
            // The check requires a QFileDialog that has the fileNameEdit field; any other modal
            // fails the answer.
            auto* dialog = qobject_cast<QFileDialog*>(&modal);
            QLineEdit* field
                = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
            if (field == nullptr) {
                ADD_FAILURE() << "expected a file dialog, but "
                              << Input::Describe(&modal).toStdString() << " appeared";
                return false;
            }
            // The folder is read before typing, while the dialog still shows the one it opened in.
            if (folder != nullptr)
                *folder = dialog->directory().absolutePath();
            if (!Input::GiveKeyboardTo(dialog) || !TypeInto(field, name))
                return false;
            // Enter from the dialog's own loop: a question it asks then runs a loop of its
            // own, in which the next armed answer takes it.
            QTimer::singleShot(0, dialog, [] { (void)Input::Key(Qt::Key_Return); });
            return true;
        });
}

void ExpectReplaceQuestion(
    Modals& answers, const QString& fileName, QMessageBox::StandardButton button)
{
    answers.Expect(QStringLiteral("the question whether to replace %1").arg(fileName),
        [fileName, button](QWidget& modal) {
            auto* box = qobject_cast<QMessageBox*>(&modal);
            // The box must name the file and offer the button to be clicked; anything else is
            // reported as the wrong modal.
            if (box == nullptr || !box->text().contains(fileName)
                || box->button(button) == nullptr) {
                ADD_FAILURE() << "expected the question whether to replace "
                              << fileName.toStdString() << ", but "
                              << Input::Describe(&modal).toStdString() << " appeared";
                return false;
            }
            return Input::Click(box->button(button));
        });
}

void ExpectPrintToPdf(Modals& answers, const QString& pdf)
{
    answers.Expect(
        QStringLiteral("the print dialog, to print to %1").arg(pdf), [pdf](QWidget& modal) {
            auto* dialog = qobject_cast<QPrintDialog*>(&modal);
            auto* printers
                = dialog ? dialog->findChild<QComboBox*>(QStringLiteral("printers")) : nullptr;
            if (printers == nullptr) {
                ADD_FAILURE() << "expected the print dialog, but "
                              << Input::Describe(&modal).toStdString() << " appeared";
                return false;
            }
            QString pdfPrinter;
            // The last printer whose name contains "PDF" is the one chosen.
            for (int i = 0; i < printers->count(); ++i)
                if (printers->itemText(i).contains(QStringLiteral("PDF")))
                    pdfPrinter = printers->itemText(i);
            // Without a PDF printer, the answer fails before anything is typed.
            if (pdfPrinter.isEmpty() || !Input::Choose(printers, pdfPrinter))
                return false;
            auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            QPushButton* print = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
            // Keys typed before the dialog has the keyboard go to the window behind it, and the
            // page would go to the printer's default file.
            if (file == nullptr || print == nullptr || !Input::GiveKeyboardTo(dialog)
                || !TypeInto(file, pdf))
                return false;
            // The field is read back, so a page printed to any other file than the one typed is
            // caught here.
            if (file->text() != pdf) {
                ADD_FAILURE() << "Step \"" << CurrentStep().toStdString()
                              << "\": the print dialog's file field shows \""
                              << file->text().toStdString() << "\", not the typed \""
                              << pdf.toStdString() << "\"";
                return false;
            }
            return Input::Click(print);
        });
}

std::vector<QImage> RasterisedPages(const std::filesystem::path& pdf, int dpi)
{
    // Output goes next to the PDF, named after its stem, so the search below finds it.
    const QString prefix = QString::fromStdString((pdf.parent_path() / pdf.stem()).string());
    QProcess pdftoppm;
    pdftoppm.start(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
            QString::fromStdString(pdf.string()), prefix});
    // Waits up to 30 seconds; a program that fails to start or times out also lands here.
    if (!pdftoppm.waitForFinished(30000) || pdftoppm.exitCode() != 0) {
        ADD_FAILURE() << "pdftoppm could not read " << pdf << ": "
                      << pdftoppm.readAllStandardError().toStdString();
        return {};
    }
    // pdftoppm numbers the pages prefix-1.png, prefix-01.png ... by the page count.
    std::vector<QImage> pages;
    QDir folder(QString::fromStdString(pdf.parent_path().string()));
    // Because pdftoppm pads all page numbers to the same width, sorting by name puts the pages in
    // order.
    const QStringList names
        = folder.entryList({QString::fromStdString(pdf.stem().string()) + QStringLiteral("-*.png")},
            QDir::Files, QDir::Name);
    for (const QString& name : names)
        pages.emplace_back(folder.filePath(name));
    return pages;
}

std::vector<QStringList> SpreadsheetRows(const std::filesystem::path& file)
{
    std::vector<QStringList> rows;
    QFile input(QString::fromStdString(file.string()));
    // A file that cannot be opened gives no rows, without a failure.
    if (!input.open(QIODevice::ReadOnly))
        return rows;
    QXmlStreamReader xml(&input);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // Each Row starts a new list and each Data cell is appended to the latest row; Data before
        // any Row is dropped.
        if (xml.name() == QStringLiteral("Row"))
            rows.emplace_back();
        else if (xml.name() == QStringLiteral("Data") && !rows.empty())
            rows.back() << xml.readElementText();
    }
    // A parse error is recorded, but the rows read up to that point are still returned.
    if (xml.hasError())
        ADD_FAILURE() << file
                      << " is no well-formed spreadsheet: " << xml.errorString().toStdString();
    return rows;
}

} // namespace scenario::steps
