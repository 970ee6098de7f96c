// Steps that scenarios of measuring, counting and printing share: the pictures they work
// on, the tabs, the measurement tool bar and the Image page's sections worked through real
// input, and what the window shows of the marks, read by its pixels.
#pragma once

#include "Modals.h"
#include "PictureSteps.h"

#include <QColor>
#include <QImage>
#include <QMessageBox>
#include <QPoint>
#include <QSize>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

class QAbstractScrollArea;
class QWidget;

namespace scenario {
class Modals;
}

namespace scenario::steps {

// The colour of a finished measurement, and those of counting classes 0 and 1.
inline const QColor kUnitRed(255, 48, 48);
inline const QColor kClass0Red(255, 40, 40);
inline const QColor kClass1Green(40, 210, 40);

// The picture view, and its viewport that takes the mouse.
QAbstractScrollArea* PictureView();
QWidget* PictureViewport();

// Shows the measurement tool bar with the caption bar's Measure button (when it is hidden).
[[nodiscard]] bool ShowMeasureToolBar();
// Hides it with the same button (when it shows): it floats over the picture area's corner.
[[nodiscard]] bool HideMeasureToolBar();
// The tool bar's button with that tooltip (a string id).
QWidget* MeasureButton(std::uint32_t tooltip);
// Clicks a tool button of the bar and waits until it shows ticked.
[[nodiscard]] bool PickTool(std::uint32_t tooltip);

// Clicks one of the browse tool bar's buttons.
[[nodiscard]] bool PressBrowseButton(int id);
// The zoom the browse tool bar shows, as a factor (0.419 for "41.9%").
double ShownZoom();

// Pixels of `image` near `colour` (antialiased edges included) within `radius` of `at`.
int PixelsNear(const QImage& image, QPoint at, QColor colour, int radius);
// The share (0 to 1) of the points of the segment from `from` to `to` that have a pixel
// near `colour` within `radius` of them.
double ShareAlong(const QImage& image, QPoint from, QPoint to, QColor colour, int radius = 3);
// Every pixel of the image near `colour`.
int PixelsOf(const QImage& image, QColor colour);

// Waits until the widget shows `colour` along the segment (in its own coordinates) over
// nearly all its length.
[[nodiscard]] bool WaitForColourAlong(
    const QWidget* widget, QPoint from, QPoint to, QColor colour, const QString& what);

// Where a line of `colour` is drawn against the segment from `from` to `to` (pixel corners,
// as the pointer gives them), in pixels: `across`, how far the middle of its stroke lies to
// the segment's side (the median over the middle of its length), and `along`, how far the
// middle of its drawn run lies from the segment's middle, its ends under handles or caps
// alike. Empty when the stroke is missing from much of the segment.
struct LinePlacement
{
    double across = 0.0;
    double along = 0.0;
};
std::optional<LinePlacement> LinePlacementOn(
    const QImage& image, QPoint from, QPoint to, QColor colour);

// Waits until a line of `colour` lies on the segment, within a pixel across and along it:
// exactly where a drag from `from` to `to` draws it, at any zoom.
[[nodiscard]] bool WaitForLineOn(
    const QWidget* widget, QPoint from, QPoint to, QColor colour, const QString& what);

// Shows the measurement tool bar, picks Line, drags it over `surface` (the picture view's
// viewport or the live overlay) and waits until the line lies under the drag.
[[nodiscard]] bool MeasureLine(QWidget* surface, QPoint from, QPoint to);

// The values the measurements list shows in its row `row` ("L = 300.00 pixel"), after the
// tool bar's Measurements List button has shown the list.
std::optional<QString> ListedValues(int row);
// The first number of a listed value: the length of a line.
std::optional<double> ListedLength(int row);
// Shows the measurements list with the tool bar's button and waits for `rows` rows.
[[nodiscard]] bool ShowMeasurementsList(int rows);
// Closes the measurements list with its Close button (when it shows). It is a window of its
// own that stands over the main window (a bare X server puts it at the screen's corner, over
// the tabs, the measurement tool bar and the picture), so a scenario closes it once read.
[[nodiscard]] bool CloseMeasurementsList();

// ---- file dialogs that ask before they replace a file ----
// Arms the answer to a file dialog: `folder` (when given) receives the folder the dialog
// shows, `name` is typed as the file name, and Enter is pressed once the answer has
// returned, so that a question the dialog asks then (whether to replace a file) is answered
// by the next armed answer.
void ExpectFileDialogTyping(Modals& answers, const QString& name, QString* folder = nullptr);
// Arms the answer to the question whether to replace `fileName`: `button` is clicked.
void ExpectReplaceQuestion(
    Modals& answers, const QString& fileName, QMessageBox::StandardButton button);

// Arms the answer to the print dialog: its PDF printer is chosen, `pdf` typed as the file
// it writes, and Print pressed.
void ExpectPrintToPdf(Modals& answers, const QString& pdf);
// The pages of a PDF file as an outside reader rasterises them (pdftoppm at `dpi`); empty
// when it cannot.
std::vector<QImage> RasterisedPages(const std::filesystem::path& pdf, int dpi);

// The rows of a SpreadsheetML file as an outside reader finds them: each row's cells' data.
std::vector<QStringList> SpreadsheetRows(const std::filesystem::path& file);

} // namespace scenario::steps
