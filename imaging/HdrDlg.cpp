// The HDR panel.
#include "imaging/HdrDlg.h"

#include "browse/ImageExtension.h"
#include "controls/SkinBitmap.h"
#include "controls/SkinButton.h"
#include "controls/SkinComboBox.h"
#include "imaging/HdrName.h"
#include "imaging/PanelFont.h"
#include "picture/ImageManager.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ResourceFiles.h"
#include "resources/MessageIds.h"
#include "resources/ResourceIds.h"
#include "services/Services.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>

#include <algorithm>

namespace {

// This is the panel's private notice from its worker. The worker's job number travels in wParam.
constexpr UINT kHdrDone = WM_USER + 1;

} // namespace

// The engine came from CImageManager::NewInstance, so the unique_ptr hands it back through
// DeleteInstance rather than plain delete.
void CHdrDlg::EngineDeleter::operator()(CImageManager* engine) const
{
    CImageManager::DeleteInstance(engine);
}

CHdrDlg::CHdrDlg(Services& services, CImageManager& shared, QWidget* parent)
    : QWidget(parent)
    , services_(services)
    , shared_(shared)
{
    setObjectName(QString::number(IDD));
    setFont(imaging::PanelFont());
    resize(198, 182);
    background_ = SkinBitmap::LoadFile(QStringLiteral("panel_small_bg.bmp"));

    struct PickerEntry
    {
        int id;
        UINT label;
        int labelId;
        int y;
        CSkinComboBox** member;
    };
    // The three rows lie 44 px apart. Each has a label at y and its picker 18 px below it.
    const PickerEntry pickers[] = {
        {IDC_LOW, IDS_EXPOSURE_LOW, 1337, 6, &low_},
        {IDC_HIGH, IDS_EXPOSURE_HIGH, 1338, 50, &high_},
        {IDC_SUITABLE, IDS_EXPOSURE_SUITABLE, 1339, 94, &suitable_},
    };
    for (const PickerEntry& entry : pickers) {
        auto* label = new QLabel(LoadString(entry.label), this);
        label->setObjectName(QString::number(entry.labelId));
        label->setGeometry(10, entry.y, 178, 16);
        auto* picker = new CSkinComboBox(this);
        picker->SetDlgCtrlID(entry.id);
        picker->setObjectName(QString::number(entry.id));
        picker->setGeometry(10, entry.y + 18, 129 + 49, 19);
        picker->SetBitmaps(303, 300, 302, 301);
        *entry.member = picker;
    }

    hdr_ = new CSkinButton(this);
    hdr_->SetDlgCtrlID(IDC_HDR);
    hdr_->setObjectName(QString::number(IDC_HDR));
    hdr_->setText(LoadString(IDS_HDR_BUTTON));
    hdr_->setGeometry(119, 144, 69, 19);
    hdr_->SetBitmaps(194, 196, 195, 197, 0, 0, 0, 0, 4);

    progress_ = new QProgressBar(this);
    progress_->setGeometry(10, 168, 178, 8);
    progress_->setTextVisible(false);
    // An average gives no steps to count: the bar only shows that it runs.
    progress_->setRange(0, 0);
    progress_->hide();

    // The low word of wParam is the control id and the high word the notification. Only a click on
    // the HDR button starts anything.
    OnMessage(WM_COMMAND, [this](WPARAM wParam, LPARAM) -> LRESULT {
        if ((wParam & 0xFFFF) == IDC_HDR && ((wParam >> 16) & 0xFFFF) == BN_CLICKED)
            OnHdr();
        return 0;
    });
    OnMessage(WM_IMAGELIST_CHANGED, [this](WPARAM, LPARAM) -> LRESULT {
        RefillPickers();
        return 0;
    });
    // The notice is handled only while a worker is still unjoined and the number matches the
    // newest job. After WaitForHdr has already run Finish, the late notice is dropped.
    OnMessage(kHdrDone, [this](WPARAM job, LPARAM) -> LRESULT {
        // A job already waited for (and one before it) has nothing left to hand over.
        if (worker_.joinable() && job == WPARAM(job_))
            Finish();
        return 0;
    });

    // Registering the window makes the strip send WM_IMAGELIST_CHANGED, and the pickers are also
    // filled once now.
    services_.ThumbnailStrip().AddListChangedReceiver(GetSafeHwnd());
    RefillPickers();
}

CHdrDlg::~CHdrDlg()
{
    // The program's close: the average stops within a row and writes nothing.
    cancel_ = true;
    // Joining rather than detaching keeps the worker from writing into members of a destroyed
    // panel.
    if (worker_.joinable())
        worker_.join();
}

// Each picker lists every non-video, non-raw file of the strip by its name after the last '/', cut
// to kLabelLength characters. A picker reselects the file last used in its role if still listed,
// otherwise entry 0. For example, with files_ "/d/a.jpg" and "/d/b.jpg" and lastHigh_ "/d/b.jpg",
// high selects 1 and the others select 0.
void CHdrDlg::RefillPickers()
{
    std::vector<QString> listed;
    services_.ThumbnailStrip().GetList().CopyFilesTo(listed);
    // Videos and raw files are listed beside the pictures but cannot be averaged.
    files_.clear();
    for (QString& file : listed)
        if (!IsVideoOrRawFile(QFile::encodeName(file).toStdString()))
            files_.push_back(std::move(file));
    int lowIndex = -1;
    int highIndex = -1;
    int suitableIndex = -1;
    for (CSkinComboBox* picker : {low_, high_, suitable_})
        picker->clear();
    for (int i = 0; i < int(files_.size()); ++i) {
        const QString& file = files_[std::size_t(i)];
        const QString label = file.mid(file.lastIndexOf(QLatin1Char('/')) + 1).left(kLabelLength);
        for (CSkinComboBox* picker : {low_, high_, suitable_})
            picker->addItem(label);
        // For a path listed twice, the first index wins.
        if (lowIndex < 0 && file == lastLow_)
            lowIndex = i;
        if (highIndex < 0 && file == lastHigh_)
            highIndex = i;
        if (suitableIndex < 0 && file == lastSuitable_)
            suitableIndex = i;
    }
    // An empty list leaves all three pickers empty and unselected.
    if (files_.empty())
        return;
    low_->setCurrentIndex(std::max(0, lowIndex));
    high_->setCurrentIndex(std::max(0, highIndex));
    suitable_->setCurrentIndex(std::max(0, suitableIndex));
}

BOOL CHdrDlg::OnHdr()
{
    if (worker_.joinable() || files_.empty())
        return 0;
    if (shared_.RefuseDuringFluoSynthesis())
        return 0;
    // An out-of-range picker index yields an empty path instead of indexing past files_.
    const auto pick = [this](const CSkinComboBox* picker) {
        const int index = picker->currentIndex();
        return index >= 0 && index < int(files_.size()) ? files_[std::size_t(index)] : QString();
    };
    running_ = {pick(low_), pick(high_), pick(suitable_)};
    // The name is taken when the result is put in place: the first of hdr_image,
    // hdr_image1, ... free then.
    const auto out = imaging::HdrOutputPath(QFile::encodeName(running_[0]).toStdString());
    // No engine is made when the low exposure's path gives no output name, and that case shows the
    // same failure message as a failed engine.
    engine_.reset(out ? CImageManager::NewInstance() : nullptr);
    if (!engine_) {
        AfxMessageBox(IDS_COMBINE_FAILED);
        return 0;
    }
    output_.clear();
    ImageFileSet set;
    set.output = *out;
    // This callback builds hdr_image1, hdr_image2, ... when the plain name is taken.
    set.numbered = imaging::HdrNumberedPath;
    for (const QString& file : running_)
        set.files.push_back(QFile::encodeName(file).toStdString());

    // The result and cancel flags are reset before the thread starts. The worker gets the window
    // handle, job number and a raw engine pointer that engine_ keeps alive until Finish joins.
    result_ = 0;
    cancel_ = false;
    const HWND self = GetSafeHwnd();
    const WPARAM job = ++job_;
    CImageManager* engine = engine_.get();
    // The worker stores the result and output_ before posting. Finish reads them only after join,
    // so both are complete.
    worker_ = std::thread([this, self, job, engine, set = std::move(set)] {
        result_ = engine->AverageExposuresHdr(&set, &output_, &cancel_);
        PostMessage(self, kHdrDone, job);
    });
    // The button stays disabled and the indeterminate bar visible until Finish.
    hdr_->setEnabled(false);
    progress_->show();
    return 1;
}

// This blocks, since Finish joins. The notice posted afterwards is then ignored by the job check.
void CHdrDlg::WaitForHdr()
{
    if (worker_.joinable())
        Finish();
}

// The join comes first so result_ and output_ are final and the worker no longer uses engine_ when
// it is freed.
void CHdrDlg::Finish()
{
    worker_.join();
    engine_.reset();
    hdr_->setEnabled(true);
    progress_->hide();
    if (result_ == 0) {
        AfxMessageBox(IDS_COMBINE_FAILED);
        return;
    }
    const QString out = QFile::decodeName(QByteArray::fromStdString(output_));
    // The remembered paths change only on success, so RefillPickers puts the pickers back on these
    // three files.
    lastLow_ = running_[0];
    lastHigh_ = running_[1];
    lastSuitable_ = running_[2];
    // The result goes into the list, the strip is redrawn, the file is opened as a tool result and
    // the strip's highlight is reset.
    services_.ThumbnailStrip().GetList().AddOrReplaceFile(out, 1);
    services_.ThumbnailStrip().RefreshStrip();
    services_.Document().OnOpenDocument(QFile::encodeName(out).constData(), OpenOrigin::ToolResult);
    services_.ThumbnailStrip().HighlightCurrentImage(0);
    // The strip posts its change back, but the pickers need not wait for it.
    RefillPickers();
}

// The background is stretched over the whole panel. Without a bitmap nothing is painted.
void CHdrDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!background_.isNull())
        painter.drawImage(rect(), background_);
}
