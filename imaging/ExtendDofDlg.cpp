// The depth-of-field dialog.
#include "imaging/ExtendDofDlg.h"

#include "browse/ImageExtension.h"
#include "browse/NameOrder.h"
#include "controls/SkinBitmap.h"
#include "controls/SkinButton.h"
#include "controls/SkinEdit.h"
#include "imaging/FocusFusion.h"
#include "imaging/PanelFont.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ResourceFiles.h"
#include "resources/ResourceIds.h"
#include "services/Services.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>

#include <opencv2/imgcodecs.hpp>

#include <algorithm>

namespace {

// Posted by the worker: progress (wParam done, lParam total) and the end.
constexpr UINT kFusionProgress = WM_USER + 1;
// Posted by the worker once its result is stored; wParam carries the job number taken in OnFusion,
// so the handler can tell a stale message from the current run.
constexpr UINT kFusionDone = WM_USER + 2;

// The list boxes sort what is added, in the strip's name order, while a name inserted at an
// index stays there.
void AddSorted(QListWidget* list, const QString& name)
{
    // Both the new name and each listed name go through QFile::encodeName, so CompareNames sees
    // the same bytes the file system names hold.
    const std::string key = QFile::encodeName(name).toStdString();
    // A linear scan that stops at the first name ordering after the new one, so an equal name
    // lands after its twins; with "a1" and "a3" listed, "a2" goes to row 1.
    int row = 0;
    while (row < list->count()
        && browse::CompareNames(QFile::encodeName(list->item(row)->text()).toStdString(), key) <= 0)
        ++row;
    list->insertItem(row, name);
}

// Rows come back in ascending order; callers walk them backwards so taking a row never shifts the
// rows still to be visited.
std::vector<int> SelectedRows(const QListWidget* list)
{
    std::vector<int> rows;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->isSelected())
            rows.push_back(row);
    return rows;
}

// takeItem hands the item over; the unique_ptr deletes it after its text is copied, and a row out
// of range gives an empty string.
QString TakeRow(QListWidget* list, int row)
{
    std::unique_ptr<QListWidgetItem> item(list->takeItem(row));
    return item ? item->text() : QString();
}

// The default for clock_, which stamps each fusion request with the local time at the moment
// Fusion is pressed.
std::tm LocalNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    return local;
}

} // namespace

// Builds the controls, wires the command and worker messages, then starts in the camera manager's
// capture folder and lists its pictures.
CExtendDofDlg::CExtendDofDlg(Services& services, QWidget* parent)
    : QDialog(parent)
    , services_(services)
    , clock_(LocalNow)
{
    setObjectName(QString::number(IDD));
    setFont(imaging::PanelFont());
    setWindowTitle(LoadString(IDS_EXTEND_DOF_CAPTION));
    setModal(true);
    setFixedSize(375, 312);
    background_ = SkinBitmap::LoadFile(QStringLiteral("panel_small_bg.bmp"));

    title_ = new QLabel(LoadString(IDS_EXTEND_DOF_TITLE), this);
    title_->setObjectName(QString::number(IDC_TITLE));
    title_->setGeometry(12, 8, 351, 18);

    folder_ = new CSkinEdit(this);
    folder_->SetDlgCtrlID(IDC_FOLDER);
    folder_->setObjectName(QString::number(IDC_FOLDER));
    folder_->SetBitmaps(297, 296);
    folder_->setGeometry(12, 32, 270, 19);
    folder_->setEnabled(false);

    folderList_ = new QListWidget(this);
    chosenList_ = new QListWidget(this);
    folderList_->setObjectName(QString::number(IDC_FOLDER_LIST));
    chosenList_->setObjectName(QString::number(IDC_CHOSEN_LIST));
    folderList_->setGeometry(12, 60, 135, 200);
    chosenList_->setGeometry(228, 60, 135, 200);
    // Extended selection lets Add and Delete move several names in one click.
    for (QListWidget* list : {folderList_, chosenList_})
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);

    struct ButtonEntry
    {
        int id;
        UINT text;
        QRect place;
    };
    const ButtonEntry entries[] = {
        {IDC_BROWSE, IDS_EXTEND_DOF_BROWSE, {294, 32, 69, 19}},
        {IDC_ADD, IDS_EXTEND_DOF_ADD, {153, 80, 69, 19}},
        {IDC_DELETE, IDS_EXTEND_DOF_DELETE, {153, 110, 69, 19}},
        {IDC_ADD_ALL, IDS_EXTEND_DOF_ADD_ALL, {153, 170, 69, 19}},
        {IDC_DELETE_ALL, IDS_EXTEND_DOF_DELETE_ALL, {153, 200, 69, 19}},
        {IDC_FUSION, IDS_EXTEND_DOF_FUSION, {210, 282, 69, 19}},
        {IDCANCEL, IDS_EXTEND_DOF_CANCEL, {294, 282, 69, 19}},
    };
    // Each button is kept in buttons_ so UpdateBusy can disable all but Cancel while a fusion
    // runs.
    for (const ButtonEntry& entry : entries) {
        auto* button = new CSkinButton(this);
        button->SetDlgCtrlID(entry.id);
        button->setObjectName(QString::number(entry.id));
        button->setText(LoadString(entry.text));
        button->setGeometry(entry.place);
        button->SetBitmaps(194, 196, 195, 197, 0, 0, 0, 0, 4);
        buttons_.push_back(button);
    }

    progress_ = new QProgressBar(this);
    progress_->setGeometry(12, 266, 351, 10);
    progress_->setTextVisible(false);
    progress_->hide();

    // Returns an empty string when the user cancels, which OnBrowse ignores.
    chooser_ = [this](const QString& start) {
        return QFileDialog::getExistingDirectory(
            this, LoadString(IDS_SELECT_DIRECTORY), start, QFileDialog::ShowDirsOnly);
    };

    OnMessage(WM_COMMAND, [this](WPARAM wParam, LPARAM) -> LRESULT {
        // WM_COMMAND packs the notification code in the high word and the control id in the low
        // word; only clicks are handled.
        if (((wParam >> 16) & 0xFFFF) != BN_CLICKED)
            return 0;
        switch (int(wParam & 0xFFFF)) {
        case IDC_BROWSE:
            OnBrowse();
            break;
        case IDC_ADD:
            OnAdd();
            break;
        case IDC_DELETE:
            OnDelete();
            break;
        case IDC_ADD_ALL:
            OnAddAll();
            break;
        case IDC_DELETE_ALL:
            OnDeleteAll();
            break;
        case IDC_FUSION:
            OnFusion();
            break;
        case IDCANCEL:
            reject();
            break;
        default:
            break;
        }
        return 0;
    });
    OnMessage(kFusionProgress, [this](WPARAM done, LPARAM total) -> LRESULT {
        progress_->setRange(0, int(total));
        progress_->setValue(int(done));
        return 0;
    });
    OnMessage(kFusionDone, [this](WPARAM job, LPARAM) -> LRESULT {
        // A job already waited for (and one before it) has nothing left to hand over.
        if (worker_.joinable() && job == WPARAM(job_))
            FinishFusion();
        return 0;
    });

    // The capture folder recorded by the camera manager is the dialog's first folder.
    CameraMgrParameter record;
    VlxCameraGetMgrParameter(&record);
    folder_->setText(QFile::decodeName(QByteArray::fromStdString(record.captureConfig.folder)));
    ScanFolder();
}

CExtendDofDlg::~CExtendDofDlg()
{
    // cancel_ is the flag handed to FuseFocusStack; it is raised before joining so the destructor
    // does not outlive the worker.
    cancel_ = true;
    if (worker_.joinable())
        worker_.join();
}

QString CExtendDofDlg::GetFolder() const
{
    // For example "/data/pics//" becomes "/data/pics", so AddChecked's added '/' never doubles.
    QString folder = folder_->text();
    // "/" stays itself; any other folder is named without its trailing separator.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

void CExtendDofDlg::SetFolder(const QString& folder)
{
    // Chosen names go back to the folder list first, which is then cleared, so a new folder starts
    // with an empty chosen list.
    OnDeleteAll();
    folder_->setText(folder);
    folderList_->clear();
    ScanFolder();
}

void CExtendDofDlg::ScanFolder()
{
    // QDir returns files unsorted; AddSorted puts them in the strip's order, keeping only
    // extensions that IsFusionFormat accepts.
    const QDir dir(GetFolder());
    const QFileInfoList entries
        = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& entry : entries)
        if (imaging::IsFusionFormat(
                ClassifyImageExtension(QFile::encodeName(entry.fileName()).toStdString())))
            AddSorted(folderList_, entry.fileName());
}

void CExtendDofDlg::OnBrowse()
{
    if (IsFusing())
        return;
    const QString chosen = chooser_(GetFolder());
    if (!chosen.isEmpty())
        SetFolder(chosen);
}

BOOL CExtendDofDlg::AddChecked(const QString& name)
{
    // The whole picture is read to learn its size: the first chosen one sets chosenWidth_ and
    // chosenHeight_, and a later one of another size, say 1280x960 after 1024x768, is refused with
    // a message.
    const std::string path = QFile::encodeName(GetFolder() + QLatin1Char('/') + name).toStdString();
    const cv::Mat picture = imaging::ReadPictureFile(path, cv::IMREAD_UNCHANGED);
    if (picture.empty()) {
        AfxMessageBox(LoadString(IDS_READ_IMAGE_FAILED).arg(name));
        return 0;
    }
    if (chosenList_->count() == 0) {
        chosenWidth_ = picture.cols;
        chosenHeight_ = picture.rows;
    } else if (picture.cols != chosenWidth_ || picture.rows != chosenHeight_) {
        AfxMessageBox(LoadString(IDS_IMAGE_CANNOT_BE_ADDED).arg(name));
        return 0;
    }
    // Inserted at the top; callers add from the bottom up, so the chosen list keeps the folder
    // list's order.
    chosenList_->insertItem(0, name);
    return 1;
}

void CExtendDofDlg::OnAdd()
{
    if (IsFusing())
        return;
    // From the last selected up: each goes to the top, so the chosen list keeps the
    // folder list's order.
    const std::vector<int> rows = SelectedRows(folderList_);
    // A name leaves the folder list only when AddChecked accepted it; a refused one stays selected
    // where it was.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        if (AddChecked(folderList_->item(*row)->text()))
            TakeRow(folderList_, *row);
}

void CExtendDofDlg::OnAddAll()
{
    if (IsFusing())
        return;
    for (int row = folderList_->count() - 1; row >= 0; --row)
        if (AddChecked(folderList_->item(row)->text()))
            TakeRow(folderList_, row);
}

void CExtendDofDlg::OnDelete()
{
    if (IsFusing())
        return;
    const std::vector<int> rows = SelectedRows(chosenList_);
    // Names return to the top of the folder list, not to their sorted place.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        folderList_->insertItem(0, TakeRow(chosenList_, *row));
}

void CExtendDofDlg::OnDeleteAll()
{
    if (IsFusing())
        return;
    for (int row = chosenList_->count() - 1; row >= 0; --row)
        folderList_->insertItem(0, TakeRow(chosenList_, row));
}

BOOL CExtendDofDlg::OnFusion()
{
    // Nothing runs without at least one chosen picture; 0 tells the caller no fusion started.
    if (IsFusing() || chosenList_->count() < 1)
        return 0;
    imaging::FusionRequest request;
    request.folder = QFile::encodeName(GetFolder()).toStdString();
    for (int row = 0; row < chosenList_->count(); ++row)
        request.names.push_back(QFile::encodeName(chosenList_->item(row)->text()).toStdString());
    request.width = chosenWidth_;
    request.height = chosenHeight_;
    request.time = clock_();
    request.measure = measure_;

    // cancel_ is cleared before the worker starts, and job_ is bumped so its done message can be
    // matched to this run.
    cancel_ = false;
    progress_->setRange(0, int(request.names.size()));
    progress_->setValue(0);
    const HWND self = GetSafeHwnd();
    const WPARAM job = ++job_;
    // The worker posts to the window handle rather than touching widgets; the result is stored
    // under resultMutex_ before kFusionDone is posted, so FinishFusion finds it.
    worker_ = std::thread([this, self, job, request = std::move(request)] {
        imaging::FusionResult result = imaging::FuseFocusStack(
            request,
            [self](int done, int total) {
                PostMessage(self, kFusionProgress, WPARAM(done), LPARAM(total));
            },
            cancel_);
        {
            std::lock_guard lock(resultMutex_);
            result_ = std::move(result);
        }
        PostMessage(self, kFusionDone, job);
    });
    // Hides nothing yet: this shows the progress bar and disables every button but Cancel while
    // the worker runs.
    UpdateBusy();
    return 1;
}

// Blocks until the worker ends, then reports its result as the done message would.
void CExtendDofDlg::WaitForFusion()
{
    if (!worker_.joinable())
        return;
    worker_.join();
    FinishFusion();
}

void CExtendDofDlg::FinishFusion()
{
    // Joining first guarantees result_ is complete before it is taken.
    if (worker_.joinable())
        worker_.join();
    imaging::FusionResult result;
    {
        std::lock_guard lock(resultMutex_);
        result = std::move(result_);
        // Resetting result_ leaves a default result for any later call, so one run is never
        // reported twice.
        result_ = {};
    }
    // Runs after the join, so the buttons come back and the progress bar hides.
    UpdateBusy();
    const QString failed = QFile::decodeName(QByteArray::fromStdString(result.failedName));
    switch (result.status) {
    // The fused file joins the folder list and the thumbnail strip, then opens as the current
    // document and is highlighted.
    case imaging::FusionStatus::Done: {
        const QString path = QFile::decodeName(QByteArray::fromStdString(result.outputPath));
        AddSorted(folderList_, QFileInfo(path).fileName());
        services_.ThumbnailStrip().GetList().AddOrReplaceFile(path, 1);
        services_.ThumbnailStrip().RefreshStrip();
        services_.Document().OnOpenDocument(
            QFile::encodeName(path).constData(), OpenOrigin::ToolResult);
        services_.ThumbnailStrip().HighlightCurrentImage(0);
        break;
    }
    case imaging::FusionStatus::Unreadable:
        AfxMessageBox(LoadString(IDS_READ_IMAGE_FAILED).arg(failed));
        break;
    case imaging::FusionStatus::SizeChanged:
        AfxMessageBox(LoadString(IDS_IMAGE_SIZE_CHANGED).arg(failed));
        break;
    case imaging::FusionStatus::SaveFailed:
        AfxMessageBox(IDS_FUSION_SAVE_FAILED);
        break;
    case imaging::FusionStatus::NoPictures:
    case imaging::FusionStatus::Cancelled:
        break;
    }
}

void CExtendDofDlg::UpdateBusy()
{
    const bool busy = IsFusing();
    progress_->setVisible(busy);
    for (CSkinButton* button : buttons_)
        if (button->GetDlgCtrlID() != IDCANCEL)
            button->setEnabled(!busy);
}

void CExtendDofDlg::reject()
{
    // Closing stops a running fusion; its result is not written.
    cancel_ = true;
    // Waits for the worker and reports what it returned before the dialog closes.
    if (worker_.joinable())
        FinishFusion();
    QDialog::reject();
}

void CExtendDofDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The skin bitmap is stretched over the whole dialog when it loaded; otherwise the default
    // background shows.
    if (!background_.isNull())
        painter.drawImage(rect(), background_);
}
