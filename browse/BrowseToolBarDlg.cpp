// The browse tool bar.
#include "browse/BrowseToolBarDlg.h"

#include "browse/BrowseNames.h"
#include "browse/BrowseToolBarLayout.h"
#include "browse/ImageExtension.h"
#include "browse/PathText.h"
#include "controls/SkinBitmap.h"
#include "controls/SkinButton.h"
#include "picture/ImageFileDialog.h"
#include "picture/ImageManager.h"
#include "picture/NoteRecord.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ResourceFiles.h"
#include "resources/MessageIds.h"
#include "resources/ResourceIds.h"
#include "services/Services.h"

#include <QLabel>
#include <QPainter>

namespace {

// One row per button: its control id, the string id of its tooltip, and four bitmap ids handed to
// SetBitmaps in the order normal, pressed, hover, disabled.
struct ButtonEntry
{
    int id;
    UINT tooltip;
    UINT normal;
    UINT pressed;
    UINT hover;
    UINT disabled;
};

// Top to bottom.
constexpr ButtonEntry kButtons[CBrowseToolBarDlg::kButtonCount] = {
    {CBrowseToolBarDlg::IDC_ROTATE_RIGHT, IDS_TIP_ROTATE_RIGHT, 239, 235, 237, 236},
    {CBrowseToolBarDlg::IDC_ROTATE_LEFT, IDS_TIP_ROTATE_LEFT, 240, 241, 242, 243},
    {CBrowseToolBarDlg::IDC_ZOOM_IN, IDS_TIP_ZOOM_IN, 247, 244, 246, 245},
    {CBrowseToolBarDlg::IDC_ZOOM_OUT, IDS_TIP_ZOOM_OUT, 251, 248, 250, 249},
    {CBrowseToolBarDlg::IDC_ZOOM_ACTUAL, IDS_TIP_ZOOM_ACTUAL, 255, 252, 254, 253},
    {CBrowseToolBarDlg::IDC_ZOOM_FIT, IDS_TIP_ZOOM_FIT, 259, 256, 258, 257},
    {CBrowseToolBarDlg::IDC_MOVE, IDS_TIP_MOVE, 393, 394, 396, 395},
    {CBrowseToolBarDlg::IDC_CROP, IDS_TIP_CROP, 263, 260, 262, 261},
    {CBrowseToolBarDlg::IDC_UNDO, IDS_TIP_UNDO, 366, 363, 365, 364},
    {CBrowseToolBarDlg::IDC_DELETE, IDS_TIP_DELETE, 267, 264, 266, 265},
    {CBrowseToolBarDlg::IDC_PRINT, IDS_TIP_PRINT, 271, 268, 270, 269},
    {CBrowseToolBarDlg::IDC_OPEN, IDS_TIP_OPEN, 615, 616, 618, 617},
    {CBrowseToolBarDlg::IDC_SAVE, IDS_TIP_SAVE, 275, 272, 274, 273},
    {CBrowseToolBarDlg::IDC_SAVE_AS, IDS_TIP_SAVE_AS, 279, 276, 278, 277},
};

} // namespace

// Builds the zoom label and one skin button per kButtons row, installs the default open chooser
// and routes WM_COMMAND to OnCommand. Nothing is placed until the first resizeEvent.
CBrowseToolBarDlg::CBrowseToolBarDlg(CImageManager& engine, Services& services, QWidget* parent)
    : QWidget(parent)
    , engine_(engine)
    , services_(services)
{
    setObjectName(QString::number(IDD));
    // May come back null; paintEvent then fills with a flat grey instead.
    background_ = SkinBitmap::LoadFile(QStringLiteral("tool_bg.bmp"));

    zoomText_ = new QLabel(this);
    zoomText_->setObjectName(QString::number(IDC_ZOOM_TEXT));
    zoomText_->setAlignment(Qt::AlignCenter);
    QPalette palette = zoomText_->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    zoomText_->setPalette(palette);

    // Only the crop button toggles. OnCrop reads its check state to tell entering crop mode from
    // leaving it.
    for (int i = 0; i < kButtonCount; ++i) {
        const ButtonEntry& entry = kButtons[i];
        auto* button = new CSkinButton(
            this, entry.id == IDC_CROP ? ButtonBehaviour::CheckBox : ButtonBehaviour::PushButton);
        button->SetDlgCtrlID(entry.id);
        button->setObjectName(QString::number(entry.id));
        button->resize(kButtonSize, kButtonSize);
        button->SetBitmaps(entry.normal, entry.pressed, entry.hover, entry.disabled, 0, 0, 0, 0, 4);
        button->SetTooltipText(LoadString(entry.tooltip));
        // buttons_ keeps the table's order, which resizeEvent uses to stack them from top to
        // bottom.
        buttons_[std::size_t(i)] = button;
    }

    // The default chooser counts any nonzero result from the engine's dialog as a chosen file;
    // SetOpenFileChooser can replace it.
    openChooser_ = [](std::string& path, const std::string& folder) {
        int type = ImageFormat::AllSupported;
        return PromptForImageFile(
                   path, &folder, 61440, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, 1, &type)
            != 0;
    };

    // Button clicks reach the bar as WM_COMMAND messages, not as Qt signals.
    OnMessage(WM_COMMAND, [this](WPARAM w, LPARAM l) { return OnCommand(w, l); });
}

CBrowseToolBarDlg::~CBrowseToolBarDlg() = default;

// Linear search by control id. An id not in the table returns the first button (rotate right)
// rather than failing.
CSkinButton& CBrowseToolBarDlg::Button(int id)
{
    for (CSkinButton* button : buttons_)
        if (button->GetDlgCtrlID() == id)
            return *button;
    return *buttons_.front();
}

QString CBrowseToolBarDlg::ZoomText() const
{
    return zoomText_->text();
}

// ---------------------------------------------------------------- layout and painting

void CBrowseToolBarDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The label spans the top 20 pixels; the button column starts below it at 26.
    zoomText_->setGeometry(1, 1, std::max(width() - 1, 0), 20);
    FitZoomText();
    // A bar 500 high with 14 buttons of 24 leaves spare 500 - 26 - 336 = 138. The gap is min(20,
    // 138 / 13) = 10, and the first top is 26 + (138 - 130) / 2 = 30.
    const browse::ButtonColumn column
        = browse::LayoutButtonColumn(height(), kButtonSize, kButtonCount);
    for (int i = 0; i < kButtonCount; ++i)
        buttons_[std::size_t(i)]->move(8, column.tops[std::size_t(i)]);
}

void CBrowseToolBarDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!background_.isNull())
        painter.drawImage(rect(), background_);
    else
        painter.fillRect(rect(), QColor(60, 60, 60));
}

void CBrowseToolBarDlg::ShowZoomPercent(float zoom)
{
    // A zoom of 0.255 shows "25.5%" and 12 shows "1200%". The font is refitted after the text
    // changes, since the fit depends on the text.
    zoomText_->setText(QString::fromStdString(browse::ZoomPercentText(zoom)));
    FitZoomText();
    update();
}

void CBrowseToolBarDlg::FitZoomText()
{
    // The column is narrow: a long percentage ("999.5%") gets a smaller font rather than
    // losing its first digits.
    QFont fitted = font();
    const qreal smallest = 6.0;
    // pointSizeF is not positive when the font is sized in pixels; 9 points is used then.
    qreal size = fitted.pointSizeF() > 0 ? fitted.pointSizeF() : 9.0;
    fitted.setPointSizeF(size);
    // Shrinks in half-point steps until the text fits 2 pixels inside the label. It stops at 6
    // points even if the text still overflows, so from 9 points there are at most six steps.
    while (size > smallest
        && QFontMetrics(fitted).horizontalAdvance(zoomText_->text()) > zoomText_->width() - 2) {
        size -= 0.5;
        fitted.setPointSizeF(size);
    }
    zoomText_->setFont(fitted);
}

// ---------------------------------------------------------------- commands

LRESULT CBrowseToolBarDlg::OnCommand(WPARAM wParam, LPARAM)
{
    // The high word carries the notification and the low word the control id. Anything but a click
    // is ignored.
    if (((wParam >> 16) & 0xFFFF) != BN_CLICKED)
        return 0;
    switch (int(wParam & 0xFFFF)) {
    case IDC_ROTATE_RIGHT:
        OnRotateRight();
        break;
    case IDC_ROTATE_LEFT:
        OnRotateLeft();
        break;
    case IDC_ZOOM_IN:
        OnZoomIn();
        break;
    case IDC_ZOOM_OUT:
        OnZoomOut();
        break;
    case IDC_ZOOM_ACTUAL:
        OnZoomActual();
        break;
    case IDC_ZOOM_FIT:
        OnZoomFit();
        break;
    case IDC_MOVE:
        OnMove();
        break;
    case IDC_CROP:
        OnCrop();
        break;
    case IDC_UNDO:
        OnUndo();
        break;
    case IDC_DELETE:
        OnDelete();
        break;
    case IDC_PRINT:
        OnPrint();
        break;
    case IDC_OPEN:
        OnOpen();
        break;
    case IDC_SAVE:
        OnSave();
        break;
    case IDC_SAVE_AS:
        OnSaveAs();
        break;
    default:
        break;
    }
    return 0;
}

// The check is cleared first so that OnCrop takes its leaving branch. The check is cleared even
// when there is no picture, though OnCrop then returns at once.
void CBrowseToolBarDlg::EndCropMode()
{
    Button(IDC_CROP).SetCheck(0);
    OnCrop();
}

// Checked means entering crop mode, so only the document's tool changes. Unchecked clears the
// engine's selection and returns to panning.
void CBrowseToolBarDlg::OnCrop()
{
    if (!engine_.HasImage())
        return;
    if (Button(IDC_CROP).GetCheck()) {
        services_.Document().SetToolMode(IHarrowbyDoc::kToolCrop);
        return;
    }
    engine_.ClearSelection();
    // Leaving crop mode ends cropping only: a zoom while measuring keeps the tool in hand.
    if (services_.Document().GetToolMode() == IHarrowbyDoc::kToolCrop)
        services_.Document().SetToolMode(IHarrowbyDoc::kToolPan);
    services_.PictureView().UpdateScrollSizes();
    services_.PictureView().Repaint();
}

void CBrowseToolBarDlg::OnRotateRight()
{
    if (!engine_.HasImage())
        return;
    // Ending crop mode first drops any crop selection before the picture changes.
    EndCropMode();
    engine_.RotateRight();
    services_.PictureView().UpdateScrollSizes();
    services_.PictureView().Repaint();
}

void CBrowseToolBarDlg::OnRotateLeft()
{
    if (!engine_.HasImage())
        return;
    EndCropMode();
    engine_.RotateLeft();
    services_.PictureView().UpdateScrollSizes();
    services_.PictureView().Repaint();
}

void CBrowseToolBarDlg::OnZoomIn()
{
    if (!engine_.HasImage())
        return;
    EndCropMode();
    // The zoom handlers only update the scroll sizes; they do not call Repaint as rotate and undo
    // do.
    engine_.ZoomIn();
    services_.PictureView().UpdateScrollSizes();
}

void CBrowseToolBarDlg::OnZoomOut()
{
    if (!engine_.HasImage())
        return;
    EndCropMode();
    engine_.ZoomOut();
    services_.PictureView().UpdateScrollSizes();
}

void CBrowseToolBarDlg::OnZoomActual()
{
    if (!engine_.HasImage())
        return;
    EndCropMode();
    engine_.ZoomActual();
    services_.PictureView().UpdateScrollSizes();
}

void CBrowseToolBarDlg::OnZoomFit()
{
    if (!engine_.HasImage())
        return;
    EndCropMode();
    // Fits the picture to the view's full size from its origin. Without a view widget the zoom is
    // left as it was, but the scroll sizes are still refreshed.
    if (QWidget* view = services_.PictureView().GetWidget()) {
        const QRect area(QPoint(0, 0), view->size());
        engine_.ZoomToFit(&area);
    }
    services_.PictureView().UpdateScrollSizes();
}

void CBrowseToolBarDlg::OnMove()
{
    if (!engine_.HasImage())
        return;
    // Switches the document to panning and the engine to its default tool. The measure tool bar's
    // checks are synced so they do not show the old tool.
    services_.Document().SetToolMode(IHarrowbyDoc::kToolPan);
    engine_.SelectDefaultTool();
    services_.MeasureToolBar().SyncToolChecks();
}

void CBrowseToolBarDlg::OnUndo()
{
    if (!engine_.HasImage())
        return;
    // The revert also returns the engine's adjustments to neutral; the page's sliders
    // follow on the message.
    engine_.RevertEdit();
    services_.PictureView().UpdateScrollSizes();
    services_.PictureView().Repaint();
    // Posted rather than sent, so the Image page resets its sliders after this handler has
    // returned.
    PostMessage(services_.ImagePage().GetHandle(), WM_RESET_ADJUSTMENTS, 0, 0);
}

// The index is the path's position in the strip's list by exact text match: -1 when the path is
// absent or null. It is set before OnOpenDocument so the open can use it.
void CBrowseToolBarDlg::OpenInDocument(const std::string* path, OpenOrigin origin)
{
    IHarrowbyDoc& document = services_.Document();
    std::vector<QString> files;
    services_.ThumbnailStrip().GetList().CopyFilesTo(files);
    int index = -1;
    if (path) {
        const QString wanted = FromPath(*path);
        const auto found = std::find(files.begin(), files.end(), wanted);
        index = found == files.end() ? -1 : int(found - files.begin());
    }
    document.SetOpenRequestIndex(index);
    document.OnOpenDocument(path ? path->c_str() : nullptr, origin);
}

void CBrowseToolBarDlg::ListAndOpen(const std::string& path)
{
    IThumbnailStripDlg& strip = services_.ThumbnailStrip();
    // The file is listed and the strip refreshed before the open, so OpenInDocument finds its
    // index.
    strip.GetList().AddOrReplaceFile(FromPath(path), 1);
    strip.RefreshStrip();
    OpenInDocument(&path, OpenOrigin::AfterSave);
    strip.HighlightCurrentImage(0);
}

void CBrowseToolBarDlg::OnDelete()
{
    if (!engine_.HasImage())
        return;
    // The order of checks is confirm, refuse during a running combination, then end crop mode.
    // Each early return leaves the picture and its file untouched.
    if (CaptionedMessageBox(IDS_ASK_DELETE_IMAGE, IDS_ATTENTION, MB_YESNO | MB_ICONQUESTION)
        == IDNO)
        return;
    // The shown picture may be a channel the running combination was started from; the
    // strip's Delete refuses it then too.
    if (engine_.RefuseDuringFluoSynthesis())
        return;
    EndCropMode();
    ImageInfo info;
    engine_.GetImageInfo(&info);
    // Unsaved edits are asked about while the picture and its file are both still there:
    // Cancel keeps them, and the picture opened after the trash has nothing left to ask.
    // Save As shows the saved copy, so the note to remove is the one of `info`.
    if (!services_.Document().SaveModified())
        return;
    std::string dataFolder;
    engine_.GetDataFolder(dataFolder);
    IThumbnailStripDlg& strip = services_.ThumbnailStrip();
    IThumbnailListCtrl& list = strip.GetList();
    // The list's RemoveFile does the trashing. Its result decides whether the note is removed too.
    if (!list.RemoveFile(info.path, 1)) {
        // The picture stays where it is, in the list and on disk, and so does its note.
        AfxMessageBox(IDS_TRASH_FAILED, MB_OK);
        return;
    }
    // The note is looked up by folder, file name and creation time taken before the picture was
    // gone. Without a data folder no note is touched.
    if (!dataFolder.empty())
        picture::DeleteNote(dataFolder, info.fileName, info.creationTime);
    // After a delete the strip goes back to its first page and opens the first listed file. When
    // that entry is empty, a video or a raw file, the document is opened with no picture.
    list.SetPageStart(0);
    strip.RefreshStrip();
    const std::string first = list.GetFile(0);
    if (!first.empty() && !IsVideoOrRawFile(first)) {
        OpenInDocument(&first, OpenOrigin::AfterDelete);
    } else {
        OpenInDocument(nullptr, OpenOrigin::AfterDelete);
    }
    strip.HighlightCurrentImage(0);
}

void CBrowseToolBarDlg::OnPrint()
{
    if (!engine_.HasImage())
        return;
    EndCropMode();
    IMainFrame& frame = services_.MainFrame();
    IPrintLayoutDlg* layout = frame.GetPrintLayout();
    // The print layout is made once, through printMaker_, and stored on the main frame. Later
    // clicks reuse it. With no maker and none stored, nothing is shown.
    if (!layout && printMaker_) {
        layout = printMaker_(frame.GetWidget());
        if (!layout)
            return;
        frame.SetPrintLayout(layout);
        // IPrintLayoutDlg is only cast to a widget here. The dialog is centred in the main
        // window's coordinates, as its child.
        if (auto* dialog = dynamic_cast<QWidget*>(layout)) {
            if (QWidget* main = frame.GetWidget())
                dialog->move(
                    (main->width() - dialog->width()) / 2, (main->height() - dialog->height()) / 2);
        }
    }
    if (auto* dialog = dynamic_cast<QWidget*>(layout)) {
        dialog->show();
        dialog->raise();
    }
}

// Open needs no current picture. It starts in the folder panel's path, lists the chosen file's
// whole folder, names that folder in the panel and then opens the file.
void CBrowseToolBarDlg::OnOpen()
{
    const std::string start = ToPath(services_.ImageFolderPanel().GetPath());
    std::string path;
    if (!openChooser_(path, start) || path.empty())
        return;
    const std::string folder = browse::FolderOf(path);
    IThumbnailStripDlg& strip = services_.ThumbnailStrip();
    strip.GetList().LoadFolder(FromPath(folder), 0);
    strip.RefreshStrip();
    services_.ImageFolderPanel().ShowPath(FromPath(folder));
    OpenInDocument(&path, OpenOrigin::UserChoice);
    strip.HighlightCurrentImage(0);
}

void CBrowseToolBarDlg::OnSave()
{
    if (!engine_.HasImage())
        return;
    if (engine_.RefuseDuringFluoSynthesis())
        return;
    EndCropMode();
    // The note is stored before the image info is read, so the saved copy carries the current
    // note.
    services_.ImageInfoPanel().StoreNote();
    ImageInfo info;
    engine_.GetImageInfo(&info);
    // The copy gets a path derived from the picture's. When none can be made, nothing is saved.
    const std::optional<std::string> copy = browse::BakCopyPath(info.path);
    if (!copy)
        return;
    // The engine writes through a temporary file, so a failed save leaves an earlier copy
    // of that name whole; the edit becomes the picture's base only once it is on disk.
    if (engine_.SaveWithOverlays(copy->c_str()) != 1)
        return;
    // The edit becomes the base and the picture is marked saved only after the engine reports
    // success (1). The copy is then listed and opened in place of the original.
    engine_.CommitEdit();
    engine_.SetSaved();
    ListAndOpen(*copy);
}

// Returns 0 at every early exit, including a cancelled prompt, and 1 only once the file was
// written. Callers such as the document use this result.
BOOL CBrowseToolBarDlg::OnSaveAs()
{
    if (!engine_.HasImage())
        return 0;
    if (engine_.RefuseDuringFluoSynthesis())
        return 0;
    EndCropMode();
    std::string path;
    // The engine's prompt both asks for the path and writes the file; path comes back filled.
    if (!engine_.PromptSaveWithOverlays(&path, 1))
        return 0;
    engine_.CommitEdit();
    engine_.SetSaved();
    ListAndOpen(path);
    return 1;
}
