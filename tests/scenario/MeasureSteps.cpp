// Steps that scenarios of measuring, counting and printing share.
#include "MeasureSteps.h"

#include "PictureSteps.h"
#include "Scenario.h"

#include "app/ManageView.h"
#include "app/TitleBarDlg.h"
#include "browse/BrowsePageDlg.h"
#include "browse/BrowseToolBarDlg.h"
#include "camera/CapturePageDlg.h"
#include "controls/SkinButton.h"
#include "controls/SkinTabCtrl.h"
#include "imaging/ImagePageDlg.h"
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

bool IsNear(QRgb pixel, const QColor& colour)
{
    return std::abs(qRed(pixel) - colour.red()) <= kColourTolerance
        && std::abs(qGreen(pixel) - colour.green()) <= kColourTolerance
        && std::abs(qBlue(pixel) - colour.blue()) <= kColourTolerance;
}

// The measurements list window, once the library has made it; null before, without failing.
QTableWidget* ListTable()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QStringLiteral("measurementsList") && top->isVisible())
            return top->findChild<QTableWidget*>();
    return nullptr;
}

QWidget* Page(int tab)
{
    static constexpr int kPages[] = {CCapturePageDlg::IDD, CBrowsePageDlg::IDD, CImagePageDlg::IDD};
    return Input::Find(QString::number(kPages[tab]));
}

} // namespace

bool WritePicture(const std::filesystem::path& file, QSize size, QColor colour)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    return WritePicture(file, picture);
}

QAbstractScrollArea* PictureView()
{
    return Input::Find<QAbstractScrollArea>(QStringLiteral("pictureView"));
}

QWidget* PictureViewport()
{
    QAbstractScrollArea* view = PictureView();
    return view ? view->viewport() : nullptr;
}

bool GoToTab(int tab)
{
    auto* tabs = Input::Find<CSkinTabCtrl>(QString::number(CManageView::IDC_TAB));
    QWidget* page = Page(tab);
    if (tabs == nullptr || page == nullptr || !Input::ClickTab(tabs, tab))
        return false;
    return WaitUntil([page] { return page->isVisible(); },
        QStringLiteral("the page of tab %1 to show").arg(tab));
}

bool ShowMeasureToolBar()
{
    QWidget* bar = Input::Find(QString::number(CMeasureToolDlg::IDD));
    if (bar == nullptr)
        return false;
    if (bar->isVisible())
        return true;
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
    for (const measuring::MeasureButton& row : measuring::MeasureButtons())
        if (row.tooltip == tooltip)
            return Input::Find(Input::Path(CMeasureToolDlg::IDD, row.id));
    ADD_FAILURE() << "the measurement tool bar has no button with tooltip " << tooltip;
    return nullptr;
}

bool PickTool(std::uint32_t tooltip)
{
    auto* button = dynamic_cast<CSkinButton*>(MeasureButton(tooltip));
    if (button == nullptr || !Input::Click(button))
        return false;
    return WaitUntil([button] { return button->GetCheck() != 0; },
        QStringLiteral("%1 to show ticked").arg(Input::Describe(button)));
}

bool PressBrowseButton(int id)
{
    return Input::Click(Input::Find(Input::Path(CBrowseToolBarDlg::IDD, id)));
}

double ShownZoom()
{
    const QWidget* text
        = Input::Find(Input::Path(CBrowseToolBarDlg::IDD, CBrowseToolBarDlg::IDC_ZOOM_TEXT));
    const QString shown = text ? ShownText(text) : QString();
    return QStringView(shown).chopped(shown.endsWith(u'%') ? 1 : 0).toDouble() / 100.0;
}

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
    const int steps = std::max(std::abs(span.x()), std::abs(span.y()));
    if (steps == 0)
        return PixelsNear(image, from, colour, radius) > 0 ? 1.0 : 0.0;
    int hits = 0;
    for (int i = 0; i <= steps; ++i)
        if (PixelsNear(image, from + span * i / steps, colour, radius) > 0)
            ++hits;
    return double(hits) / (steps + 1);
}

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
    return WaitUntil(
        [&] { return ShareAlong(ScreenPixels(widget), from, to, colour) >= kMostOfTheWay; }, what,
        [&] {
            return QStringLiteral("%1 of the way shows it; %2 such pixels in all")
                .arg(ShareAlong(ScreenPixels(widget), from, to, colour))
                .arg(PixelsOf(ScreenPixels(widget), colour));
        });
}

bool MeasureLine(QWidget* surface, QPoint from, QPoint to)
{
    return ShowMeasureToolBar() && PickTool(IDS_TIP_LINE) && Input::Drag(surface, from, to)
        && WaitForColourAlong(
            surface, from, to, kUnitRed, QStringLiteral("the line to show under the drag"));
}

std::optional<QString> ListedValues(int row)
{
    const QTableWidget* table = ListTable();
    if (table == nullptr || row >= table->rowCount() || table->item(row, 3) == nullptr)
        return std::nullopt;
    return table->item(row, 3)->text();
}

std::optional<double> ListedLength(int row)
{
    const std::optional<QString> values = ListedValues(row);
    if (!values)
        return std::nullopt;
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
            return table != nullptr && table->rowCount() == rows;
        },
        QStringLiteral("the measurements list to show %1 rows").arg(rows));
}

bool CloseMeasurementsList()
{
    QTableWidget* table = ListTable();
    if (table == nullptr)
        return true;
    QWidget* list = table->window();
    QPushButton* close = nullptr;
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
            auto* dialog = qobject_cast<QFileDialog*>(&modal);
            QLineEdit* field
                = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
            if (field == nullptr) {
                ADD_FAILURE() << "expected a file dialog, but "
                              << Input::Describe(&modal).toStdString() << " appeared";
                return false;
            }
            if (folder != nullptr)
                *folder = dialog->directory().absolutePath();
            if (!Input::Click(field) || !Input::Key(Qt::Key_A, Qt::ControlModifier)
                || !Input::Type(name))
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

void ExpectFileDialogCancelled(Modals& answers, QString* filter)
{
    answers.Expect(QStringLiteral("a file dialog, to cancel it"), [filter](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        auto* buttons = dialog ? dialog->findChild<QDialogButtonBox*>() : nullptr;
        QPushButton* cancel = buttons ? buttons->button(QDialogButtonBox::Cancel) : nullptr;
        if (cancel == nullptr) {
            ADD_FAILURE() << "expected a file dialog, but " << Input::Describe(&modal).toStdString()
                          << " is in front";
            return false;
        }
        if (filter != nullptr)
            *filter = dialog->selectedNameFilter();
        return Input::Click(cancel);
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
            for (int i = 0; i < printers->count(); ++i)
                if (printers->itemText(i).contains(QStringLiteral("PDF")))
                    pdfPrinter = printers->itemText(i);
            if (pdfPrinter.isEmpty() || !Input::Choose(printers, pdfPrinter))
                return false;
            auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            QPushButton* print = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
            return file != nullptr && print != nullptr && Input::Click(file)
                && Input::Key(Qt::Key_A, Qt::ControlModifier) && Input::Type(pdf)
                && Input::Click(print);
        });
}

std::vector<QImage> RasterisedPages(const std::filesystem::path& pdf, int dpi)
{
    const QString prefix = QString::fromStdString((pdf.parent_path() / pdf.stem()).string());
    QProcess pdftoppm;
    pdftoppm.start(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
            QString::fromStdString(pdf.string()), prefix});
    if (!pdftoppm.waitForFinished(30000) || pdftoppm.exitCode() != 0) {
        ADD_FAILURE() << "pdftoppm could not read " << pdf << ": "
                      << pdftoppm.readAllStandardError().toStdString();
        return {};
    }
    // pdftoppm numbers the pages prefix-1.png, prefix-01.png ... by the page count.
    std::vector<QImage> pages;
    QDir folder(QString::fromStdString(pdf.parent_path().string()));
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
    if (!input.open(QIODevice::ReadOnly))
        return rows;
    QXmlStreamReader xml(&input);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QStringLiteral("Row"))
            rows.emplace_back();
        else if (xml.name() == QStringLiteral("Data") && !rows.empty())
            rows.back() << xml.readElementText();
    }
    if (xml.hasError())
        ADD_FAILURE() << file
                      << " is no well-formed spreadsheet: " << xml.errorString().toStdString();
    return rows;
}

} // namespace scenario::steps
