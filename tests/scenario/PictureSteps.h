// Steps that scenarios of the picture side share: the pictures a user's folder holds, the
// picture area, the thumbnail strip and the tabs read as a user reads them, and the strip
// worked through real input.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <filesystem>

class CThumbnailListCtrl;
class QWidget;

namespace scenario::steps {

// The throwaway home of the group, and the capture folder the program starts with in it.
std::filesystem::path Home();
std::filesystem::path StartFolder();

// A picture of one colour.
QImage Filled(QSize size, QRgb colour);
// Writes `picture` in the format of the file's extension, making its folder.
[[nodiscard]] bool WritePicture(const std::filesystem::path& file, const QImage& picture);

// Where the opened picture shows.
QWidget* PictureArea();

int PixelsOf(const QImage& image, QRgb colour);

// Waits until at least `count` pixels of `colour` show where `widget` is on screen.
[[nodiscard]] bool WaitForColourShown(
    const QWidget* widget, QRgb colour, int count, const QString& what);
// Waits until at least `pixels` pixels of `colour` show in the picture area (the colour
// that marks one picture), or until none do.
[[nodiscard]] bool WaitForPixelsOf(QRgb colour, int pixels, const QString& what);
[[nodiscard]] bool WaitForNoPixelsOf(QRgb colour, const QString& what);

// The tab view's tabs.
QWidget* Tabs();
// Whether the widget of object name `id` (a page id, a panel id) exists and shows.
bool Shown(int id);
// Waits until the page of the tab `tab` is the one shown, and only that one.
[[nodiscard]] bool WaitForPageOf(int tab);
// Clicks the tab (IManageView's numbers) and waits until its page alone shows.
[[nodiscard]] bool ClickTab(int tab);

// The thumbnail strip's list, and the names under the thumbnails it shows now.
CThumbnailListCtrl* StripList();
QStringList ShownNames();

// Waits until the strip lists `file` among its pictures (on any page).
[[nodiscard]] bool WaitForStripToList(const std::filesystem::path& file);
// The name under the thumbnail of the shown page that carries the current picture's frame;
// empty when none does.
QString FramedName();

// Every name the strip lists, read page by page with its page buttons from the first page
// to the last, each name once.
QStringList NamesPagedThrough();

// Pages the strip until a thumbnail named `name` shows and clicks it.
[[nodiscard]] bool ClickThumbnail(const QString& name);

// What a desktop's window manager does once a modal window closes: the main window has the
// keyboard again (a bare X server or the offscreen platform leaves no window with it).
[[nodiscard]] bool KeyboardBackToMainWindow();

// The text of the information panel's note field.
QString NoteShown();

// Unfolds the Image page's section `title`, and scrolls the page with the wheel until the
// section shows whole.
[[nodiscard]] bool OpenImageSection(const QString& title);
[[nodiscard]] bool CloseImageSection(const QString& title);

} // namespace scenario::steps
