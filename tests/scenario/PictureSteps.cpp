// Steps that scenarios of the picture side share.
#include "PictureSteps.h"

#include "Scenario.h"

#include "app/ManageView.h"
#include "browse/BrowsePageDlg.h"
#include "browse/ImageInfoDlg.h"
#include "browse/ThumbnailListCtrl.h"
#include "browse/ThumbnailStripDlg.h"
#include "camera/CapturePageDlg.h"
#include "controls/PanelHeaderDlg.h"
#include "controls/SkinButton.h"
#include "controls/SkinTabCtrl.h"
#include "imaging/ImagePageDlg.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <algorithm>
#include <vector>

namespace scenario::steps {

namespace {

// Pages the strip back to its first page; false when a page button fails.
bool FirstPage()
{
    QWidget* previous
        = Input::Find(Input::Path(CThumbnailStripDlg::IDD, CThumbnailStripDlg::IDC_PAGE_PREV));
    // Clicks Prev until it greys out, which marks the first page. A strip already on its first
    // page takes no click. Any click that fails ends paging with false.
    if (previous == nullptr)
        return false;
    while (previous->isEnabled())
        if (!Input::Click(previous))
            return false;
    return true;
}

// Pages on; false at the last page (or when the button fails).
bool NextPage()
{
    QWidget* next
        = Input::Find(Input::Path(CThumbnailStripDlg::IDD, CThumbnailStripDlg::IDC_PAGE_NEXT));
    // The conditions short-circuit, so a disabled Next (the last page) returns false without a
    // click. This ends the do-while loops below once they have read that page.
    return next != nullptr && next->isEnabled() && Input::Click(next);
}

} // namespace

std::filesystem::path Home()
{
    // Lies inside the folder that Program::PrepareEnvironment made. Before that runs, the folder
    // is empty and this is the relative path "home".
    return Program::EnvironmentFolder() / "home";
}

std::filesystem::path StartFolder()
{
    return Home() / "Pictures/Quillmoor";
}

QImage Filled(QSize size, QRgb colour)
{
    // Format_RGB32 keeps every pixel opaque and of the one colour asked for.
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

bool WritePicture(const std::filesystem::path& file, const QImage& picture)
{
    std::error_code error;
    // An existing folder is no error. A folder that cannot be made skips the save, and EXPECT_TRUE
    // records a non-fatal failure, so the caller still decides whether to go on.
    std::filesystem::create_directories(file.parent_path(), error);
    const bool written = !error && picture.save(QString::fromStdString(file.string()));
    EXPECT_TRUE(written) << "cannot write " << file;
    return written;
}

QWidget* PictureArea()
{
    return Input::Find(QStringLiteral("pictureView"));
}

int PixelsOf(const QImage& image, QRgb colour)
{
    // Alpha is left out: a grab and a file read back differ in it, not in what shows.
    int count = 0;
    // Compares only the low 24 bits. For example, qRgb(255, 0, 0) is 0xFFFF0000 and masks to
    // 0xFF0000, which matches a pixel read as 0x00FF0000. Each call reads every pixel once.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? 1 : 0;
    return count;
}

bool WaitForColourShown(const QWidget* widget, QRgb colour, int count, const QString& what)
{
    if (widget == nullptr)
        return false;
    // Both lambdas grab the widget anew each time. The second only builds the message shown when
    // the wait gives up, with the count of the last grab.
    return WaitUntil([&] { return PixelsOf(ScreenPixels(widget), colour) >= count; }, what,
        [&] {
            return QStringLiteral("%1 of %2 pixels of that colour")
                .arg(PixelsOf(ScreenPixels(widget), colour))
                .arg(count);
        });
}

bool WaitForPixelsOf(QRgb colour, int pixels, const QString& what)
{
    return WaitForColourShown(PictureArea(), colour, pixels, what);
}

bool WaitForNoPixelsOf(QRgb colour, const QString& what)
{
    QWidget* area = PictureArea();
    // A missing picture area returns false at once, without waiting.
    return area != nullptr
        && WaitUntil([&] { return PixelsOf(ScreenPixels(area), colour) == 0; }, what,
            [&] {
                return QStringLiteral("%1 pixels of that colour")
                    .arg(PixelsOf(ScreenPixels(area), colour));
            });
}

QWidget* Tabs()
{
    return Input::Find<CSkinTabCtrl>(QString::number(CManageView::IDC_TAB));
}

bool Shown(int id)
{
    QWidget* widget = Input::Find(QString::number(id));
    return widget != nullptr && widget->isVisible();
}

bool WaitForPageOf(int tab)
{
    // The index in kPages is the tab number (0 Capture, 1 Browse, 2 Image, as the message labels
    // them). The wait passes only when the page at `tab` shows and the other two do not, so a tab
    // outside 0..2 never passes.
    static constexpr int kPages[] = {CCapturePageDlg::IDD, CBrowsePageDlg::IDD, CImagePageDlg::IDD};
    return WaitUntil(
        [tab] {
            for (int i = 0; i < 3; ++i)
                if (Shown(kPages[i]) != (i == tab))
                    return false;
            return true;
        },
        QStringLiteral("the page of tab %1 to show alone").arg(tab),
        [] {
            return QStringLiteral("Capture %1, Browse %2, Image %3")
                .arg(Shown(kPages[0]))
                .arg(Shown(kPages[1]))
                .arg(Shown(kPages[2]));
        });
}

bool ClickTab(int tab)
{
    auto* tabs = dynamic_cast<CSkinTabCtrl*>(Tabs());
    // Waits for the page only once the click itself went through. A missing tab control gives
    // false with no click.
    return tabs != nullptr && Input::ClickTab(tabs, tab) && WaitForPageOf(tab);
}

CThumbnailListCtrl* StripList()
{
    return Input::Find<CThumbnailListCtrl>(
        Input::Path(CThumbnailStripDlg::IDD, CThumbnailListCtrl::IDC_THUMBNAIL_LIST));
}

QStringList ShownNames()
{
    QStringList names;
    const CThumbnailListCtrl* list = StripList();
    // A missing list gives an empty list. Slots run from 0 to GetShownCount() - 1 of the current
    // page only, so a slot's index here is its slot number.
    for (int slot = 0; list != nullptr && slot < list->GetShownCount(); ++slot)
        names << list->SlotText(slot);
    return names;
}

bool WaitForStripToList(const std::filesystem::path& file)
{
    auto* strip = Input::Find<CThumbnailStripDlg>(QString::number(CThumbnailStripDlg::IDD));
    const QString path = QString::fromStdString(file.string());
    return strip != nullptr
        && WaitUntil(
            [strip, &path] {
                std::vector<QString> listed;
                // Reads the strip's whole list of files, not just the shown page. The match is on
                // the exact path string, so the same file spelled another way is not found.
                strip->GetList().CopyFilesTo(listed);
                return std::find(listed.begin(), listed.end(), path) != listed.end();
            },
            QStringLiteral("the thumbnail strip to list %1").arg(path));
}

QString FramedName()
{
    // The frame is drawn in its own light grey around the thumbnail's icon.
    constexpr QRgb kFrame = qRgb(213, 213, 213);
    CThumbnailListCtrl* list = StripList();
    if (list == nullptr)
        return {};
    // One grab of the list serves every slot; IconRect is in the list's own coordinates, as the
    // grab is. A slot counts as framed when its icon rectangle holds at least as many frame-grey
    // pixels as it is tall (64 for a 64-pixel-high icon). The first such slot wins.
    const QImage shown = ScreenPixels(list);
    for (int slot = 0; slot < list->GetShownCount(); ++slot)
        if (PixelsOf(shown.copy(CThumbnailListCtrl::IconRect(slot)), kFrame)
            >= CThumbnailListCtrl::IconRect(slot).height())
            return list->SlotText(slot);
    return {};
}

QStringList NamesPagedThrough()
{
    QStringList names;
    // A strip that cannot page back to its start yields no names at all.
    if (!FirstPage())
        return names;
    do {
        // The last page is always full, so it may show names of the page before it again.
        for (const QString& name : ShownNames())
            if (!names.contains(name))
                names << name;
    } while (NextPage());
    return names;
}

bool ClickThumbnail(const QString& name)
{
    CThumbnailListCtrl* list = StripList();
    if (list == nullptr || !FirstPage())
        return false;
    do {
        // The index in ShownNames is the slot number, so ItemRect(slot) is that thumbnail. The
        // first page that shows the name gets the click.
        const int slot = int(ShownNames().indexOf(name));
        if (slot >= 0)
            return Input::Click(list, CThumbnailListCtrl::ItemRect(slot).center());
    } while (NextPage());
    // Records a non-fatal failure naming the current step, and returns false so the caller can
    // assert.
    ADD_FAILURE() << "Step \"" << CurrentStep().toStdString() << "\": the strip lists no "
                  << name.toStdString();
    return false;
}

bool KeyboardBackToMainWindow()
{
    QWidget* area = PictureArea();
    if (area == nullptr)
        return false;
    QWidget* frame = area->window();
    // activateWindow only asks for the keyboard. The wait needs both the frame active and some
    // window holding the focus.
    frame->activateWindow();
    return WaitUntil([frame] { return frame->isActiveWindow() && QGuiApplication::focusWindow(); },
        QStringLiteral("the main window to have the keyboard again"));
}

QString NoteShown()
{
    const auto* note
        = Input::Find<QPlainTextEdit>(Input::Path(CImageInfoDlg::IDD, CImageInfoDlg::IDC_NOTE));
    // A missing field and an empty note both give an empty string.
    return note != nullptr ? note->toPlainText() : QString();
}

namespace {

CPanelHeaderDlg* ImageSection(const QString& title)
{
    // The title serves as the header's object name under the Image page's id.
    return Input::Find<CPanelHeaderDlg>(Input::Path(CImagePageDlg::IDD, title));
}

} // namespace

bool OpenImageSection(const QString& title)
{
    CPanelHeaderDlg* header = ImageSection(title);
    auto* page = Input::Find<CImagePageDlg>(QString::number(CImagePageDlg::IDD));
    if (header == nullptr || page == nullptr)
        return false;
    // An unfolded section takes no click.
    if (!header->IsExpanded()) {
        if (!Input::Click(header->GetToggleButton()))
            return false;
        if (!WaitUntil([header] { return header->IsExpanded() != 0; },
                QStringLiteral("the section \"%1\" to unfold").arg(title)))
            return false;
    }
    // The header shows whole when its rectangle, mapped into page coordinates, lies inside the
    // page's own rectangle.
    const auto whole = [page, header] {
        const QRect shown(header->mapTo(page, QPoint(0, 0)), header->size());
        return page->rect().contains(shown);
    };
    auto* bar = page->findChild<QScrollBar*>();
    // At most 20 wheel turns, and none without a visible scroll bar. A header whose bottom edge
    // lies below the page gets a -1 turn, any other a +1 turn. The final wait decides the result
    // whether or not the loop got there.
    for (int turn = 0; turn < 20 && !whole() && bar != nullptr && bar->isVisible(); ++turn) {
        const bool below = header->mapTo(page, QPoint(0, header->height())).y() > page->height();
        if (!Input::Wheel(bar, below ? -1 : 1))
            return false;
    }
    return WaitUntil(whole, QStringLiteral("the section \"%1\" to show whole").arg(title));
}

bool CloseImageSection(const QString& title)
{
    CPanelHeaderDlg* header = ImageSection(title);
    if (header == nullptr)
        return false;
    // A folded section takes no click, and the wait then passes at once.
    if (header->IsExpanded() && !Input::Click(header->GetToggleButton()))
        return false;
    return WaitUntil([header] { return header->IsExpanded() == 0; },
        QStringLiteral("the section \"%1\" to fold").arg(title));
}

} // namespace scenario::steps
