// The thumbnail strip.
#include "browse/ThumbnailStripDlg.h"

#include "browse/CurrentMark.h"
#include "browse/ImageExtension.h"
#include "browse/PathText.h"
#include "browse/ThumbnailGeometry.h"
#include "browse/ThumbnailListCtrl.h"
#include "controls/SkinButton.h"
#include "controls/SkinMenu.h"
#include "picture/ImageManager.h"
#include "picture/NoteRecord.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ResourceFiles.h"
#include "resources/MessageIds.h"
#include "resources/ResourceIds.h"
#include "services/Services.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>

#include <unistd.h>

#include <algorithm>

namespace {

// The strip's own background; the caption band below it uses the lighter colour.
const QColor kBackground(149, 149, 149);
const QColor kCaptionBandColour(189, 189, 189);
// The page buttons' bitmaps are 21 x 25.
constexpr int kButtonWidth = 21;
constexpr int kButtonHeight = 25;

QRect ToQRect(const browse::CellRect& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// The id is both the control id, whose low word OnCommand matches, and the object name.
CSkinButton* MakePageButton(QWidget* parent, int id)
{
    auto* button = new CSkinButton(parent);
    button->SetDlgCtrlID(id);
    button->setObjectName(QString::number(id));
    button->resize(kButtonWidth, kButtonHeight);
    return button;
}

// Closes the wait cursor however the click ends.
class WaitCursor
{
public:
    // Each scope that creates one of these restores the cursor on every return inside it,
    // including the early returns in OnClickThumbnail.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

// Default Options: threads 0 and no trackMenu, so the real Delete menu is installed by the other
// constructor.
CThumbnailStripDlg::CThumbnailStripDlg(CImageManager& engine, Services& services, QWidget* parent)
    : CThumbnailStripDlg(engine, services, Options {}, parent)
{ }

CThumbnailStripDlg::CThumbnailStripDlg(
    CImageManager& engine, Services& services, Options options, QWidget* parent)
    : QWidget(parent)
    , engine_(engine)
    , services_(services)
    , options_(std::move(options))
{
    setObjectName(QString::number(IDD));
    setMouseTracking(true);

    // Both page buttons exist before the list, because EnablePageButtons at the end of the list
    // setup reads the list and sets both buttons.
    previous_ = MakePageButton(this, IDC_PAGE_PREV);
    previous_->SetBitmaps(230, 227, 228, 229, 0, 0, 0, 0, 0);
    next_ = MakePageButton(this, IDC_PAGE_NEXT);
    next_->SetBitmaps(234, 231, 233, 232, 0, 0, 0, 0, 4);

    caption_ = new QLabel(this);
    caption_->setObjectName(QString::number(IDC_CAPTION));
    caption_->setAttribute(Qt::WA_TransparentForMouseEvents);
    caption_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    CThumbnailListCtrl::Options listOptions;
    listOptions.threads = options_.threads;
    list_ = new CThumbnailListCtrl(listOptions, this);
    list_->setFont(font());
    list_->InitImageList();
    // The callbacks capture this; the list is a child of the strip and is destroyed with it.
    list_->onClick = [this](int slot) { OnClickThumbnail(slot); };
    list_->onRightClick = [this](int slot, QPoint at) { OnRightClickThumbnail(slot, at); };
    list_->onHotTrack = [this](int slot) { OnHotTrack(slot); };
    EnablePageButtons();

    menu_ = new CSkinMenu(nullptr, this);
    menu_->AppendMenu(MF_STRING, ID_IMAGE_DELETE, LoadString(IDS_MENU_DELETE));
    // A menu tracker is installed only when the caller supplied none, so a test's tracker replaces
    // the popup entirely.
    if (!options_.trackMenu)
        options_.trackMenu = [this](QPoint at) { return menu_->TrackPopupMenu(at); };

    OnMessage(WM_COMMAND, [this](WPARAM w, LPARAM l) { return OnCommand(w, l); });
    OnMessage(WM_TIMER, [this](WPARAM id, LPARAM) {
        OnTimer(id);
        return LRESULT(0);
    });
}

CThumbnailStripDlg::~CThumbnailStripDlg() = default;

IThumbnailListCtrl& CThumbnailStripDlg::GetList()
{
    return *list_;
}

QString CThumbnailStripDlg::CaptionText() const
{
    return caption_->text();
}

// Null handles and handles already registered are ignored, so each window is posted once per
// change.
void CThumbnailStripDlg::AddListChangedReceiver(HWND window)
{
    if (window
        && std::find(listChangedReceivers_.begin(), listChangedReceivers_.end(), window)
            == listChangedReceivers_.end())
        listChangedReceivers_.push_back(window);
}

// ---------------------------------------------------------------- layout and painting

void CThumbnailStripDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The four rectangles come from the strip size and the fixed page-button size, and are applied
    // to the children before the page length is recomputed.
    const browse::StripLayout layout
        = browse::LayoutStrip(width(), height(), kButtonWidth, kButtonHeight);
    previous_->setGeometry(ToQRect(layout.previous));
    next_->setGeometry(ToQRect(layout.next));
    list_->setGeometry(ToQRect(layout.list));
    caption_->setGeometry(ToQRect(layout.caption));
    // The page length follows the new width once the resizing settles.
    SetTimer(IDT_THUMB_REFRESH, 2);
}

void CThumbnailStripDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    // The caption band is the bottom kCaptionBand rows; for example, a height of 100 fills rows 85
    // to 99.
    painter.fillRect(QRect(0, height() - kCaptionBand, width(), kCaptionBand), kCaptionBandColour);
}

void CThumbnailStripDlg::leaveEvent(QEvent* event)
{
    // Once the mouse leaves the strip, nothing is hovered, so the caption and hot item go back to
    // the current picture without forcing.
    HighlightCurrentImage(0);
    QWidget::leaveEvent(event);
}

void CThumbnailStripDlg::SetCaption(const QString& text)
{
    caption_->setText(text);
    // Only the band is invalidated, because the caption label is transparent to the mouse and sits
    // on that band.
    update(QRect(0, height() - kCaptionBand, width(), kCaptionBand));
}

void CThumbnailStripDlg::OnTimer(UINT_PTR id)
{
    // Other timer ids are ignored; this one is killed at once, so each resize produces a single
    // refresh.
    if (id != IDT_THUMB_REFRESH)
        return;
    KillTimer(IDT_THUMB_REFRESH);
    // The old length is taken before UpdatePageLength, so the list can compare: 8 thumbnails
    // becoming 10 refreshes the page, while 8 staying 8 does not.
    const int old = list_->GetPageLength();
    list_->UpdatePageLength();
    list_->RefreshIfPageLengthChanged(old);
    HighlightCurrentImage(0);
    EnablePageButtons();
}

// ---------------------------------------------------------------- public operations

void CThumbnailStripDlg::EnablePageButtons()
{
    // The list answers with integers, so they are compared with zero.
    previous_->setEnabled(list_->CanPagePrev() != 0);
    next_->setEnabled(list_->CanPageNext() != 0);
}

void CThumbnailStripDlg::PostListChanged()
{
    // Messages are posted, not sent, so each receiver reads the list after this call has returned.
    for (HWND receiver : listChangedReceivers_)
        PostMessage(receiver, WM_IMAGELIST_CHANGED, 0, 0);
}

void CThumbnailStripDlg::RefreshStrip()
{
    // The buttons and the receivers are updated first, then the mark is forced onto the current
    // picture.
    EnablePageButtons();
    PostListChanged();
    HighlightCurrentImage(1);
}

void CThumbnailStripDlg::HighlightCurrentImage(BOOL force)
{
    browse::ShownState shown;
    // On the Capture tab the view shows the live picture, and in multi-view mode it shows channel
    // panes. In all other cases ShownState keeps its default view.
    if (services_.ManageView().GetCurrentTab() == IManageView::kCaptureTab)
        shown.view = browse::ViewShows::LivePicture;
    else if (services_.MainFrame().IsMultiViewMode())
        shown.view = browse::ViewShows::ChannelPanes;
    shown.forced = force != 0;
    ImageInfo info;
    // Without an engine picture, info stays default and shown.picture stays empty.
    if (engine_.HasImage()) {
        engine_.GetImageInfo(&info);
        shown.picture = info.path;
    }
    // Found again by its path each time: a Delete, a paging or an open moves the entries
    // under the frame, and a picture opened from another folder is in no entry at all.
    const browse::CurrentMark mark = browse::MarkCurrent(list_->Model(), shown);
    // If no entry holds the picture, the last found page and slot are kept for GetCurrentPage and
    // GetCurrentSlot.
    if (mark.location.found) {
        currentPage_ = mark.location.page;
        currentSlot_ = mark.location.slot;
    }
    // Without a current picture on the page only the thumbnail under the mouse is hot.
    list_->SetHotItem(mark.location.found ? mark.location.hotSlot : list_->GetHoverSlot());
    // The caption is cleared whenever MarkCurrent does not name the picture.
    SetCaption(mark.named
            ? QStringLiteral(" %1%2").arg(LoadString(IDS_CURRENT_PICTURE), FromPath(info.fileName))
            : QString());
    list_->SetFramedIndex(mark.framedIndex);
}

BOOL CThumbnailStripDlg::LoadFolder(const QString& folder)
{
    // The folder is read with a second argument of 0 here, while the missing-file reload in
    // OnClickThumbnail passes 1.
    list_->LoadFolder(folder, 0);
    RefreshStrip();
    // The first entry is opened only after the strip is refreshed; the picture view is repainted
    // whichever way the open went.
    const BOOL first = OpenFirstOrNothing(OpenOrigin::FolderLoad);
    services_.PictureView().Repaint();
    return first;
}

BOOL CThumbnailStripDlg::OpenInDocument(const std::string* path, OpenOrigin origin)
{
    IHarrowbyDoc& document = services_.Document();
    // Every open tells the document where its file stands in the list, for the panels
    // that are handed the open instead of the picture view.
    document.SetOpenRequestIndex(path ? list_->Model().IndexOf(*path) : -1);
    return document.OnOpenDocument(path ? path->c_str() : nullptr, origin);
}

BOOL CThumbnailStripDlg::OpenFirstOrNothing(OpenOrigin origin)
{
    const ThumbnailListModel& model = list_->Model();
    // Only entry 0 is checked. For example, [clip.avi, a.jpg] opens nothing and returns 0, even
    // though a picture follows.
    const bool picture = model.Count() > 0 && !IsVideoOrRawFile(model.File(0));
    if (picture) {
        const std::string first = model.File(0);
        OpenInDocument(&first, origin);
    } else {
        OpenInDocument(nullptr, origin);
    }
    // The strip is re-marked after either open, so a cleared view also clears the frame and
    // caption.
    HighlightCurrentImage(0);
    return picture ? 1 : 0;
}

// ---------------------------------------------------------------- handlers

LRESULT CThumbnailStripDlg::OnCommand(WPARAM wParam, LPARAM)
{
    // The low word carries the control id; any other command is ignored.
    switch (int(wParam & 0xFFFF)) {
    case IDC_PAGE_PREV:
        OnPagePrev();
        break;
    case IDC_PAGE_NEXT:
        OnPageNext();
        break;
    default:
        break;
    }
    return 0;
}

void CThumbnailStripDlg::OnPagePrev()
{
    // The page moves first, then the mark is looked up on the new page, and only then are the
    // buttons re-enabled against the new page start.
    list_->PagePrev();
    HighlightCurrentImage(0);
    EnablePageButtons();
}

void CThumbnailStripDlg::OnPageNext()
{
    list_->PageNext();
    HighlightCurrentImage(0);
    EnablePageButtons();
}

void CThumbnailStripDlg::OnHotTrack(int slot)
{
    // -1 means no thumbnail is under the mouse. On the Capture tab hovering never changes the
    // caption, and the current picture is marked instead.
    if (slot != -1 && services_.ManageView().GetCurrentTab() != IManageView::kCaptureTab) {
        // The slot is relative to the page, so the file index is the page start plus the slot: a
        // start of 20 and slot 3 give file 23.
        SetCaption(FromPath(list_->GetFile(list_->GetPageStart() + slot)));
        return;
    }
    HighlightCurrentImage(0);
}

void CThumbnailStripDlg::OnClickThumbnail(int slot)
{
    // A slot holding no entry returns -1, and the click is ignored.
    const int index = list_->Model().IndexOfSlot(slot);
    if (index < 0)
        return;
    const std::string path = list_->Model().File(index);
    // The tab is read once, before any message box, so every later branch follows the tab that was
    // current at the click.
    const bool captureTab = services_.ManageView().GetCurrentTab() == IManageView::kCaptureTab;
    {
        WaitCursor wait;
        // Videos and raw files cannot become the document's picture. The slot is selected with
        // false, and only a message follows.
        if (IsVideoOrRawFile(path)) {
            list_->SelectSlot(slot, false);
            AfxMessageBox(IDS_FORMAT_CANNOT_SHOW, MB_OK);
            return;
        }
        // The file vanished since the listing: the folder is reread with 1, and the mark is forced
        // onto what is left.
        if (::access(path.c_str(), F_OK) != 0) {
            AfxMessageBox(IDS_FILE_NOT_EXISTS, MB_OK);
            list_->LoadFolder(list_->GetFolder(), 1);
            EnablePageButtons();
            HighlightCurrentImage(1);
            return;
        }
    }
    // Off the Capture tab, the click opens the file straight away, with no question.
    if (!captureTab) {
        {
            WaitCursor wait;
            OpenInDocument(&path, OpenOrigin::UserChoice);
        }
        HighlightCurrentImage(1);
        return;
    }

    // On the Capture tab the engine holds the live measurement canvas: it is replaced
    // only once the user agreed to leave the live picture for this one.
    if (services_.MainFrame().IsComparisonMode()) {
        // In comparison mode the file goes to the comparison pane only; the engine's live canvas
        // stays, and no question is asked.
        IImagePaneDlg& pane = services_.ComparisonPane();
        pane.LoadFile(FromPath(path), 0);
        CameraMgrParameter record;
        VlxCameraGetMgrParameter(&record);
        float zoom = 1.0f;
        // While the camera runs, the pane copies the live window's zoom; when it is stopped, the
        // pane fits the picture itself and reports that zoom. The tool bar shows whichever zoom
        // applied.
        if (record.stopped == 0) {
            zoom = services_.LiveVideo().GetZoom();
            pane.SetZoom(zoom);
        } else {
            pane.ZoomToFit();
            zoom = pane.GetZoom();
        }
        services_.LiveToolBar().ShowZoomPercent(zoom);
        return;
    }
    // Answering No leaves the live canvas, the tab and the strip untouched.
    if (CaptionedMessageBox(IDS_ASK_SHOW_IMAGE, IDS_ATTENTION_SHOW, MB_YESNO | MB_ICONQUESTION)
        == IDNO)
        return;
    {
        WaitCursor wait;
        OpenInDocument(&path, OpenOrigin::UserChoice);
    }
    HighlightCurrentImage(1);
    // The tab switch shows the picture view and the Image page, hides the live windows,
    // hands the measurements to the picture view and refreshes the tools and layers.
    services_.ManageView().SelectTab(IManageView::kImageTab);
}

void CThumbnailStripDlg::OnRightClickThumbnail(int slot, QPoint globalPosition)
{
    // A right click outside any thumbnail offers nothing. Delete acts on every selected slot, not
    // only the one clicked.
    if (slot < 0)
        return;
    if (options_.trackMenu(globalPosition) == ID_IMAGE_DELETE)
        OnDeleteImages();
}

void CThumbnailStripDlg::OnDeleteImages()
{
    // Answering No returns before anything is read or removed.
    if (CaptionedMessageBox(IDS_ASK_DELETE_IMAGE, IDS_ATTENTION, MB_YESNO | MB_ICONQUESTION)
        == IDNO)
        return;
    ImageInfo info;
    // The shown picture's path is read before any file goes, so it can be compared with the doomed
    // paths.
    const bool havePicture = engine_.HasImage() != 0;
    if (havePicture)
        engine_.GetImageInfo(&info);
    std::string dataFolder;
    // Notes are kept under the engine's data folder, which is needed once each file has been
    // removed.
    engine_.GetDataFolder(dataFolder);

    bool deletedCurrent = false;
    bool trashFailed = false;
    std::vector<int> selected = list_->SelectedSlots();
    // Sorted in descending order; for example, slots {2, 7, 4} become 7, 4, 2.
    std::sort(selected.rbegin(), selected.rend());
    // From the last selected slot to the first, as the files are named now: saving edits
    // below may put a file in front of them.
    std::vector<std::string> paths;
    for (int slot : selected)
        if (const int index = list_->Model().IndexOfSlot(slot); index >= 0)
            paths.push_back(list_->Model().File(index));
    // Unsaved edits of the shown picture are asked about while its file is still there:
    // Cancel keeps the picture, its edits and every file.
    const bool currentSelected = havePicture && std::ranges::count(paths, info.path) > 0;
    // A false SaveModified, for example from Cancel, returns with every file kept. During fluo
    // synthesis there is no save prompt, and the loop below stops at the current picture.
    if (currentSelected && !engine_.IsFluoSynthesis() && !services_.Document().SaveModified())
        return;
    for (const std::string& path : paths) {
        const bool current = havePicture && path == info.path;
        if (current && engine_.IsFluoSynthesis()) {
            AfxMessageBox(IDS_FLUO_SYNTHESIS_INCOMPLETE, MB_OK);
            // Files that come earlier in this order are already gone; the current one and every
            // later one are kept.
            break;
        }
        // A note belongs to its file's name and creation time, read before the file goes.
        std::time_t created = 0;
        // The note is keyed by the name and creation time, so the time is read while the file
        // still exists.
        const bool haveTime = picture::FileCreationTime(path, created);
        // A failed removal keeps the file and its note, sets a flag, and moves on to the next
        // path; one message is shown after the loop.
        if (!list_->RemoveFile(path, 1)) {
            trashFailed = true;
            continue;
        }
        // A file whose creation time could not be read loses its entry, but no note is deleted for
        // it.
        if (haveTime)
            picture::DeleteNote(dataFolder, FileNameOf(path), created);
        deletedCurrent = deletedCurrent || current;
    }
    // One refresh covers the whole batch, after every removal.
    list_->RefreshItems();
    EnablePageButtons();
    PostListChanged();
    if (trashFailed)
        AfxMessageBox(IDS_TRASH_FAILED, MB_OK);
    if (deletedCurrent) {
        // The deleted picture was the document's, so the strip goes back to page 0 and the
        // document opens the new first entry, or nothing.
        list_->SetPageStart(0);
        EnablePageButtons();
        OpenFirstOrNothing(OpenOrigin::AfterDelete);
        return;
    }
    // The shown picture stayed; the entries before it moved up.
    HighlightCurrentImage(0);
}
