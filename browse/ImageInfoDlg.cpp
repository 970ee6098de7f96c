// The picture information panel.
#include "browse/ImageInfoDlg.h"

#include "browse/BrowseNames.h"
#include "browse/NoteEdit.h"
#include "browse/PathText.h"
#include "browse/RenameNoReplace.h"
#include "controls/SkinBitmap.h"
#include "controls/SkinButton.h"
#include "controls/SkinEdit.h"
#include "picture/ImageManager.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ResourceFiles.h"
#include "resources/MessageIds.h"
#include "resources/ResourceIds.h"
#include "services/Services.h"

#include <QLabel>
#include <QPainter>

namespace {

// Each row puts its label at x 4 (70 wide) and its field right after it at x 74 (118 wide, ending
// at 192 of the 196-wide panel). Rows are 19 high and start every 23 pixels, which leaves 4 pixels
// between them.
constexpr int kLabelLeft = 4;
constexpr int kLabelWidth = 70;
constexpr int kFieldLeft = 74;
constexpr int kFieldWidth = 118;
constexpr int kRowHeight = 19;
constexpr int kRowPitch = 23;

} // namespace

CImageInfoDlg::CImageInfoDlg(CImageManager& engine, Services& services, QWidget* parent)
    : QWidget(parent)
    , engine_(engine)
    , services_(services)
{
    setObjectName(QString::number(IDD));
    resize(kWidth, kHeight);
    background_ = SkinBitmap::LoadFile(QStringLiteral("panel_small_bg.bmp"));

    // Rows start 4 pixels down and one pitch apart: file name at 4, time at 27, bit depth at 50,
    // size at 73 and file size at 96. Only the file name stays editable, because OnSave reads it
    // as the wanted name.
    fileName_ = MakeField(IDC_FILE_NAME, QStringLiteral("FileName:"), 4, false);
    time_ = MakeField(IDC_TIME, QStringLiteral("Time:"), 4 + kRowPitch, true);
    bits_ = MakeField(IDC_BITS, QStringLiteral("Bit:"), 4 + 2 * kRowPitch, true);
    size_ = MakeField(IDC_SIZE, QStringLiteral("Picture Size:"), 4 + 3 * kRowPitch, true);
    fileSize_ = MakeField(IDC_FILE_SIZE, QStringLiteral("File Size:"), 4 + 4 * kRowPitch, true);

    // The note label sits at 4 + 5 * 23 = 119 and the note at 137, 167 high and spanning the full
    // 188-pixel width of label and field. Save goes 6 below it at 310, right-aligned at 192, so it
    // ends at 329 inside the 334-high panel.
    const int noteTop = 4 + 5 * kRowPitch;
    auto* noteLabel = new QLabel(QStringLiteral("Note:"), this);
    noteLabel->setObjectName(QStringLiteral("1174"));
    noteLabel->setGeometry(kLabelLeft, noteTop, kLabelWidth, 16);
    note_ = new CNoteEdit(this);
    note_->setObjectName(QString::number(IDC_NOTE));
    note_->setGeometry(kLabelLeft, noteTop + 18, kFieldLeft + kFieldWidth - kLabelLeft, 167);
    note_->SetBitmaps(299, 298);

    save_ = new CSkinButton(this);
    save_->SetDlgCtrlID(IDC_SAVE);
    save_->setObjectName(QString::number(IDC_SAVE));
    save_->setText(QStringLiteral("Save"));
    save_->setGeometry(kFieldLeft + kFieldWidth - 69, noteTop + 18 + 167 + 6, 69, 19);
    save_->SetBitmaps(194, 196, 195, 197, 0, 0, 0, 0, 4);

    // Only a click of Save is acted on. The low 16 bits of wParam carry the control id and the
    // high 16 bits the notification code, and every WM_COMMAND returns 0.
    OnMessage(WM_COMMAND, [this](WPARAM wParam, LPARAM) -> LRESULT {
        if ((wParam & 0xFFFF) == IDC_SAVE && ((wParam >> 16) & 0xFFFF) == BN_CLICKED)
            OnSave();
        return 0;
    });
}

CImageInfoDlg::~CImageInfoDlg() = default;

// Builds one row at `top`: a label and a skinned edit, both children of the panel. The edit gets
// `id` both as its control id, which FieldText matches on, and as its object name.
CSkinEdit* CImageInfoDlg::MakeField(int id, const QString& label, int top, bool readOnly)
{
    auto* text = new QLabel(label, this);
    text->setGeometry(kLabelLeft, top, kLabelWidth, kRowHeight);
    auto* field = new CSkinEdit(this);
    field->SetDlgCtrlID(id);
    field->setObjectName(QString::number(id));
    field->setGeometry(kFieldLeft, top, kFieldWidth, kRowHeight);
    field->SetBitmaps(297, 296);
    if (readOnly) {
        // A click moves the focus on, so these fields only show.
        field->SetClickFocus(1, nullptr);
        field->setReadOnly(true);
    }
    return field;
}

// The note is read from its multi-line edit, and the other ids are matched against the control ids
// of the five single-line fields. An id that matches none of them gives an empty string.
QString CImageInfoDlg::FieldText(int id) const
{
    if (id == IDC_NOTE)
        return note_->toPlainText();
    for (const CSkinEdit* field : {fileName_, time_, bits_, size_, fileSize_})
        if (field->GetDlgCtrlID() == id)
            return field->text();
    return {};
}

void CImageInfoDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!background_.isNull())
        painter.drawImage(rect(), background_);
}

// Refills every field from the engine's current picture. The number fields read, for example, 24
// and 640x480.
void CImageInfoDlg::ShowImageInfo()
{
    if (!engine_.HasImage()) {
        // Nothing is shown about a picture that is gone.
        for (CSkinEdit* field : {fileName_, time_, bits_, size_, fileSize_})
            field->clear();
        note_->clear();
        update();
        return;
    }
    ImageInfo info;
    engine_.GetImageInfo(&info);
    fileName_->setText(FromPath(info.fileName));
    time_->setText(QString::fromStdString(info.timeText));
    bits_->setText(QString::number(info.bitsPerPixel));
    size_->setText(QStringLiteral("%1x%2").arg(info.width).arg(info.height));
    fileSize_->setText(QString::fromStdString(info.sizeText));
    note_->setPlainText(QString::fromStdString(info.note));
    update();
}

// Hands the note text to the engine only. Writing the record out is done by WriteNoteRecord, which
// OnSave calls right after.
void CImageInfoDlg::StoreNote()
{
    engine_.SetNote(note_->toPlainText().toStdString());
}

// Without a picture there is nothing to save. The plan decides whether the field's text names the
// file anew; an unchanged name only stores the note and asks nothing.
void CImageInfoDlg::OnSave()
{
    if (!engine_.HasImage())
        return;
    ImageInfo info;
    engine_.GetImageInfo(&info);
    // The stored name is also passed after a round trip through text, so that the field's text is
    // compared with exactly what ShowImageInfo put into it.
    const browse::RenamePlan plan = browse::PlanRename(
        info.path, info.fileName, ToPath(FromPath(info.fileName)), ToPath(fileName_->text()));
    if (plan.kind == browse::RenamePlan::Kind::NoteOnly) {
        StoreNote();
        // A note that could not be written would be gone at the next picture without a word.
        std::string dataFolder;
        engine_.GetDataFolder(dataFolder);
        // The warning shows only when a data folder is set; with none, a failed write gives no
        // message.
        if (!engine_.WriteNoteRecord(std::string()) && !dataFolder.empty())
            AfxMessageBox(IDS_NOTE_NOT_STORED, MB_OK);
        return;
    }
    // The question is asked before the refused check, so a refused name is reported only after the
    // user has agreed to rename.
    if (CaptionedMessageBox(IDS_ASK_RENAME_FILES, IDS_ATTENTION, MB_YESNO | MB_ICONQUESTION)
        == IDNO)
        return;
    if (plan.kind == browse::RenamePlan::Kind::Refused) {
        AfxMessageBox(IDS_RENAME_FAILED, MB_OK);
        return;
    }
    // The new name is the part after the last '/'. With no '/', rfind gives npos, and npos + 1
    // wraps to 0, so the whole path is taken.
    const std::string newName = plan.newPath.substr(plan.newPath.rfind('/') + 1);
    // No existing file is replaced. On either failure nothing else has changed yet, so the engine,
    // the note record and the list still hold the old path.
    switch (browse::RenameNoReplace(info.path, plan.newPath)) {
    case browse::RenameResult::TargetExists:
        AfxMessageBox(IDS_RENAME_EXISTS, MB_OK);
        return;
    case browse::RenameResult::Failed:
        AfxMessageBox(IDS_RENAME_FAILED, MB_OK);
        return;
    case browse::RenameResult::Renamed:
        break;
    }

    // The old name's note goes only once the note is stored under the new name; until then
    // it stays where it was.
    StoreNote();
    // The engine takes the new path before the record is written, so the note is filed under the
    // new name. The old record is then removed by the old file name kept in info.
    engine_.SetPathName(plan.newPath);
    std::string dataFolder;
    engine_.GetDataFolder(dataFolder);
    if (engine_.WriteNoteRecord(std::string()))
        engine_.DeleteNoteRecord(info.fileName);
    else if (!dataFolder.empty())
        AfxMessageBox(IDS_NOTE_NOT_MOVED, MB_OK);

    // Everything that holds the old path follows the file: the document, which shows the
    // picture again at the next tab switch, and the list with the pickers that copy it.
    // Only the name changes: the picture keeps its edits, and the sliders that show them.
    services_.Document().OnFileRenamed(info.path, plan.newPath);
    // The list renames its entry first, then rebuilds the shown page so the slot's key and name
    // follow the file, and the strip redraws last.
    IThumbnailStripDlg& strip = services_.ThumbnailStrip();
    strip.GetList().RenameFile(info.path, plan.newPath);
    strip.GetList().RefreshItems();
    strip.RefreshStrip();
    // The field shows only the new file name; for example, a new path /p/b.jpg shows b.jpg.
    fileName_->setText(FromPath(newName));
}
