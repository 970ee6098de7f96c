// The image adjustment panel.
#include "imaging/ImageAdjustDlg.h"

#include "controls/SkinBitmap.h"
#include "controls/SkinButton.h"
#include "controls/SkinEdit.h"
#include "controls/SkinSlider.h"
#include "imaging/AdjustSliders.h"
#include "imaging/ExtendDofDlg.h"
#include "imaging/LevelsDlg.h"
#include "imaging/PanelButton.h"
#include "imaging/StitchProgressDlg.h"
#include "picture/ImageManager.h"
#include "picture/StitchJob.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ResourceFiles.h"
#include "resources/MessageIds.h"
#include "resources/ResourceIds.h"
#include "services/Services.h"

#include <QFile>
#include <QLabel>
#include <QPainter>

namespace {

// Both tables are indexed by the same i as imaging::kAdjustSliders in BuildControls, so their
// order must follow that table's.
constexpr const char* kLabels[5] = {"Brightness", "Gamma", "Contrast", "Saturation", "Sharpen"};
constexpr int kLabelIds[5] = {1152, 1153, 1154, 1155, 1158};
// This is the vertical step between slider rows. Five rows put the button block's top at 6 + 5 *
// 42 + 4 = 220.
constexpr int kRowHeight = 42;
constexpr int kSeparatorBitmap = 164;

// The slider position goes unchanged to the engine setter for its kind. A kind not listed here
// does nothing.
void Request(CImageManager& engine, imaging::Adjustment kind, int position)
{
    switch (kind) {
    case imaging::Adjustment::Brightness:
        engine.SetBrightness(position);
        break;
    case imaging::Adjustment::Gamma:
        engine.SetGamma(position);
        break;
    case imaging::Adjustment::Contrast:
        engine.SetContrast(position);
        break;
    case imaging::Adjustment::Saturation:
        engine.SetSaturation(position);
        break;
    case imaging::Adjustment::Sharpen:
        engine.SetSharpen(position);
        break;
    }
}

// This makes a 2-px-high line from x = 4 to 4 px short of the right edge, the bitmap scaled to
// fit.
QLabel* MakeSeparator(QWidget* parent, int top)
{
    auto* line = new QLabel(parent);
    line->setPixmap(QPixmap::fromImage(SkinBitmap::Load(kSeparatorBitmap)));
    line->setScaledContents(true);
    line->setGeometry(4, top, CImageAdjustDlg::kWidth - 8, 2);
    return line;
}

} // namespace

// The runners are members, so OnLevels and OnExtendDof call whatever is stored there. An empty
// runner makes its button do nothing.
CImageAdjustDlg::CImageAdjustDlg(
    CImageManager& engine, Services& services, QWidget* parent, StitchJob* job)
    : QWidget(parent)
    , engine_(engine)
    , services_(services)
    , job_(job)
{
    setObjectName(QString::number(IDD));
    resize(kWidth, kHeight);
    background_ = SkinBitmap::LoadFile(QStringLiteral("panel_small_bg.bmp"));
    BuildControls();

    // exec makes the dialog modal: the panel waits here until it closes.
    levelsRunner_ = [this] {
        CLevelsDlg dialog(engine_);
        dialog.exec();
    };
    dofRunner_ = [this] {
        CExtendDofDlg dialog(services_);
        dialog.exec();
    };

    // Only button clicks are handled, dispatched on the control id in the low word.
    OnMessage(WM_COMMAND, [this](WPARAM wParam, LPARAM) -> LRESULT {
        if (((wParam >> 16) & 0xFFFF) != BN_CLICKED)
            return 0;
        switch (int(wParam & 0xFFFF)) {
        case IDC_APPLY:
            OnApply();
            break;
        case IDC_DEFAULT:
            OnDefault();
            break;
        case IDC_LEVELS:
            OnLevels();
            break;
        case IDC_EXTEND_DOF:
            OnExtendDof();
            break;
        case IDC_STITCHING:
            OnStitching();
            break;
        default:
            break;
        }
        return 0;
    });
    // Both drag steps and the release go to OnSliderMoved with the slider's id in wParam. The
    // engine is therefore asked for a new preview on every step.
    const auto slider = [this](WPARAM id, LPARAM) -> LRESULT {
        OnSliderMoved(int(id));
        return 0;
    };
    OnMessage(WM_SKINSLIDER_DRAGGING, slider);
    OnMessage(WM_SKINSLIDER_RELEASED, slider);
    // A non-zero wParam means the stitch succeeded.
    OnMessage(WM_STITCH_DONE, [this](WPARAM stitched, LPARAM) -> LRESULT {
        OnStitchDone(stitched != 0);
        return 0;
    });
    OnMessage(WM_STITCH_CLOSED, [this](WPARAM, LPARAM) -> LRESULT {
        OnStitchClosed();
        return 0;
    });
}

CImageAdjustDlg::~CImageAdjustDlg() = default;

void CImageAdjustDlg::BuildControls()
{
    for (std::size_t i = 0; i < imaging::kAdjustSliders.size(); ++i) {
        const imaging::AdjustSlider& entry = imaging::kAdjustSliders[i];
        // Row i starts at 6 + 42 * i. For example, row 2 (Contrast) has its label at y 90 and its
        // slider at y 112.
        const int top = 6 + int(i) * kRowHeight;
        auto* label = new QLabel(QString::fromLatin1(kLabels[i]), this);
        label->setObjectName(QString::number(kLabelIds[i]));
        label->setGeometry(10, top, 90, 19);

        Row& row = rows_[i];
        row.edit = new CSkinEdit(this);
        row.edit->SetDlgCtrlID(entry.editId);
        row.edit->setObjectName(QString::number(entry.editId));
        row.edit->setGeometry(kWidth - 10 - 49, top, 49, 19);
        row.edit->SetBitmaps(294, 295);
        row.edit->SetClickFocus(1, nullptr);
        // The value box only shows the slider's value, and the user cannot type into it.
        row.edit->setReadOnly(true);
        row.edit->setAlignment(Qt::AlignCenter);

        row.slider = new CSkinSlider(this);
        row.slider->SetDlgCtrlID(entry.sliderId);
        row.slider->setObjectName(QString::number(entry.sliderId));
        row.slider->move(18, top + 22);
        row.slider->SetBitmapChannel(168, 169, 0, CSkinSlider::kColourAtPoint, 0, 0);
        row.slider->SetBitmapThumb(165, 165, 1, CSkinSlider::kColourAtPoint, 0, 0);
        // Range and start position come from the row's table entry, the start being the same reset
        // value ResetSliders returns to.
        row.slider->SetRange(entry.minimum, entry.maximum, 0);
        row.slider->SetPos(entry.reset);
    }

    // Wide enough for "Extend DoF" beside the text margin.
    const int buttonsTop = 6 + 5 * kRowHeight + 4;
    MakeSeparator(this, buttonsTop - 3);
    MakePanelButton(
        this, IDC_DEFAULT, QStringLiteral("Default"), QRect(14, buttonsTop + 4, 80, 19), true);
    MakePanelButton(
        this, IDC_APPLY, QStringLiteral("Apply"), QRect(104, buttonsTop + 4, 80, 19), true);
    MakeSeparator(this, buttonsTop + 28);
    MakePanelButton(
        this, IDC_LEVELS, QStringLiteral("Levels"), QRect(14, buttonsTop + 35, 80, 19), true);
    MakePanelButton(this, IDC_EXTEND_DOF, QStringLiteral("Extend DoF"),
        QRect(104, buttonsTop + 35, 80, 19), true);
    MakeSeparator(this, buttonsTop + 59);
    // The Stitching button is kept so it can be disabled while a stitch runs.
    stitching_ = MakePanelButton(
        this, IDC_STITCHING, QStringLiteral("Stitching"), QRect(14, buttonsTop + 66, 80, 19), true);
    MakeSeparator(this, buttonsTop + 90);
    UpdateValueTexts();
}

// FindAdjustSlider returns a pointer into kAdjustSliders. Subtracting the table's start gives the
// row index, and an unknown id gives nullptr.
CSkinSlider* CImageAdjustDlg::Slider(int sliderId) const
{
    const imaging::AdjustSlider* entry = imaging::FindAdjustSlider(sliderId);
    return entry ? rows_[std::size_t(entry - imaging::kAdjustSliders.data())].slider : nullptr;
}

CSkinEdit* CImageAdjustDlg::ValueEdit(int editId) const
{
    for (std::size_t i = 0; i < imaging::kAdjustSliders.size(); ++i)
        if (imaging::kAdjustSliders[i].editId == editId)
            return rows_[i].edit;
    return nullptr;
}

// This only moves the sliders and their texts back to the reset values. It sends nothing to the
// engine itself.
void CImageAdjustDlg::ResetSliders()
{
    for (std::size_t i = 0; i < imaging::kAdjustSliders.size(); ++i)
        rows_[i].slider->SetPos(imaging::kAdjustSliders[i].reset);
    UpdateValueTexts();
}

void CImageAdjustDlg::UpdateValueTexts()
{
    for (std::size_t i = 0; i < imaging::kAdjustSliders.size(); ++i)
        rows_[i].edit->setText(QString::fromStdString(
            imaging::AdjustValueText(imaging::kAdjustSliders[i].kind, rows_[i].slider->GetPos())));
}

// The position is read from the slider, not the message. An id not in the table is ignored.
void CImageAdjustDlg::OnSliderMoved(int sliderId)
{
    const imaging::AdjustSlider* entry = imaging::FindAdjustSlider(sliderId);
    if (!entry)
        return;
    const Row& row = rows_[std::size_t(entry - imaging::kAdjustSliders.data())];
    const int position = row.slider->GetPos();
    row.edit->setText(QString::fromStdString(imaging::AdjustValueText(entry->kind, position)));
    Request(engine_, entry->kind, position);
}

// After a commit or revert the view recomputes its scroll sizes and repaints. The sliders return
// to their resets so the next edit starts from the current picture.
void CImageAdjustDlg::AfterEdit()
{
    services_.PictureView().UpdateScrollSizes();
    services_.PictureView().Repaint();
    ResetSliders();
}

void CImageAdjustDlg::OnApply()
{
    engine_.CommitEdit();
    AfterEdit();
}

void CImageAdjustDlg::OnDefault()
{
    engine_.RevertEdit();
    AfterEdit();
}

void CImageAdjustDlg::OnLevels()
{
    if (levelsRunner_)
        levelsRunner_();
}

// Like stitching, the depth-of-field dialog is not opened while fluorescence channels are being
// combined.
void CImageAdjustDlg::OnExtendDof()
{
    if (engine_.RefuseDuringFluoSynthesis())
        return;
    if (dofRunner_)
        dofRunner_();
}

// A StitchJob given to the constructor is used in place of the global stitch functions, for
// starting, ending and fetching the output path alike.
BOOL CImageAdjustDlg::StartJob(const std::string& folder)
{
    return job_ ? job_->Start(folder, GetSafeHwnd()) : StartStitchJob(&folder, GetSafeHwnd());
}

void CImageAdjustDlg::EndStitching()
{
    // Left to the job's own end, a worker would still be stitching when the program's
    // statics and the libraries' are torn down.
    if (job_)
        job_->Cancel();
    else
        EndStitchJob();
    // A progress window left up, its result unanswered or its job just cancelled, would
    // keep the program from ending: it refuses the close that ends the application.
    progress_.reset();
    // The button is usable again even when a job was cancelled without a done notice.
    stitching_->setEnabled(true);
}

void CImageAdjustDlg::GetOutputPath(std::string* out) const
{
    if (job_)
        job_->GetOutputPath(out);
    else
        GetStitchOutputPath(out);
}

void CImageAdjustDlg::OnStitching()
{
    if (engine_.RefuseDuringFluoSynthesis())
        return;
    // The folder is taken from the image folder panel and converted to the file system's encoding.
    const std::string folder
        = QFile::encodeName(services_.ImageFolderPanel().GetPath()).toStdString();
    // The job refuses a start while one runs, and a cancelled file dialog starts nothing.
    if (!StartJob(folder))
        return;
    stitching_->setEnabled(false);
    if (progress_) {
        // A finished window still open shows the new job instead of its old result.
        progress_->SetStateText(LoadString(IDS_STITCH_WAITING));
        progress_->StartProgress();
        return;
    }
    // The new window is centred on the main frame. For example, a frame at 100,50 sized 800 x 600
    // and a 300 x 120 window give 350,290.
    progress_ = std::make_unique<CStitchProgressDlg>(GetSafeHwnd(), this);
    if (QWidget* frame = services_.MainFrame().GetWidget()) {
        const QRect area = frame->geometry();
        progress_->move(area.left() + (area.width() - progress_->width()) / 2,
            area.top() + (area.height() - progress_->height()) / 2);
    }
    progress_->show();
    progress_->StartProgress();
}

// On success the stitched file is listed, opened and highlighted. On either outcome the progress
// window shows the result and the button re-enables.
void CImageAdjustDlg::OnStitchDone(bool stitched)
{
    if (stitched) {
        std::string path;
        GetOutputPath(&path);
        const QString file = QFile::decodeName(QByteArray::fromStdString(path));
        IThumbnailStripDlg& strip = services_.ThumbnailStrip();
        strip.GetList().AddOrReplaceFile(file, 1);
        strip.RefreshStrip();
        services_.Document().OnOpenDocument(path.c_str(), OpenOrigin::ToolResult);
        strip.HighlightCurrentImage(0);
    }
    if (progress_) {
        progress_->SetStateText(LoadString(stitched ? IDS_STITCH_SUCCESS : IDS_STITCH_FAILURE));
        progress_->FinishProgress();
    }
    stitching_->setEnabled(true);
}

void CImageAdjustDlg::OnStitchClosed()
{
    // Dropping the window means the next OnStitching builds and centres a fresh one.
    progress_.reset();
}

// The background is stretched over the whole panel. Without a bitmap nothing is painted.
void CImageAdjustDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!background_.isNull())
        painter.drawImage(rect(), background_);
}
