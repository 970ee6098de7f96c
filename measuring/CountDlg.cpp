// The counting panel.
#include "measuring/CountDlg.h"

#include "controls/SkinBitmap.h"
#include "controls/SkinButton.h"
#include "controls/SkinEdit.h"
#include "measuring/CountingFormat.h"
#include "measuring/DialogUnits.h"
#include "picture/ImageManager.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/measure/CounterSet.h"
#include "platform/measure/MeasureMessages.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "resources/ResourceIds.h"
#include "services/Services.h"

#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QValidator>

using measuring::DluRect;

namespace {

// cells_ is indexed by id - 1486, so the last static, 1504, lands on index 18 of the 19 cells.
constexpr int kFirstStatic = 1486;
// The Total label has the lowest static id, so it occupies cells_[0].
constexpr int kTotalLabel = 1486;

// Refuses a name longer than the library keeps while it is typed, so nothing is cut
// silently at export.
class ClassNameValidator final : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        // Counts UTF-8 bytes, not characters: "é" counts as two. Invalid rejects the keystroke, so
        // the edit never holds a longer name.
        return std::size_t(input.toUtf8().size()) <= measure::kMaxCounterName ? Acceptable
                                                                              : Invalid;
    }
};

// One snapshot of the library's counters: per-class names, counts and shares (0..1), and the class
// the next mark goes to.
struct CountsInfo
{
    std::vector<QString> names;
    std::vector<int> counts;
    std::vector<float> shares;
    std::uint8_t current = 0;
};

// The counts go with the pictures they were counted on.
QString CaptureFolder()
{
    CameraMgrParameter record;
    VlxCameraGetMgrParameter(&record);
    // decodeName turns the camera record's 8-bit folder path into a QString in the local file name
    // encoding.
    return QFile::decodeName(QByteArray::fromStdString(record.captureConfig.folder));
}

CountsInfo ReadCounts(CImageManager& engine)
{
    CountsInfo info;
    engine.GetCompteursInfo(info.names, info.counts, info.shares, &info.current);
    return info;
}

} // namespace

CCountDlg::CCountDlg(CImageManager& engine, Services& services, QWidget* parent)
    : CPanelBase(parent, Qt::WindowFlags())
    , engine_(engine)
    , services_(services)
{
    setObjectName(QString::number(IDD));
    resize(measuring::DluX(132), measuring::DluY(169));

    auto* validator = new ClassNameValidator(this);
    // Row tops in dialog units, 19 apart; the class edit sits at y and the labels and check one
    // unit lower so their 10-unit text lines up with the 12-unit edit.
    const int rowsY[6] = {15, 34, 53, 72, 91, 110};
    for (int row = 0; row < 6; ++row) {
        const int y = rowsY[row];
        // y is captured by reference, so each cell takes the current row's top; the label is
        // stored at its id's slot in cells_.
        auto cell = [&](int id, int x, int width, const QString& text) {
            auto* label = new QLabel(text, this);
            label->setObjectName(QString::number(id));
            label->setGeometry(DluRect(x, y + 1, width, 10));
            cells_[std::size_t(id - kFirstStatic)] = label;
        };
        // Rows 0..4 get a class check and a name edit; row 5 is the total row, whose first cell is
        // the "Total" label.
        if (row < 5) {
            auto* button = new CSkinButton(this, ButtonBehaviour::CheckBox);
            button->SetDlgCtrlID(IDC_CLASS0 + row);
            button->setObjectName(QString::number(IDC_CLASS0 + row));
            button->setGeometry(DluRect(5, y + 1, 9, 9));
            button->SetBitmaps(180, 179, 0, 181, 0, 0, 0, 0, 4);
            classes_[std::size_t(row)] = button;
            auto* edit = new CSkinEdit(this);
            edit->SetDlgCtrlID(IDC_NAME0 + row);
            edit->setObjectName(QString::number(IDC_NAME0 + row));
            edit->setGeometry(DluRect(20, y, 40, 12));
            edit->SetBitmaps(294, 295);
            // One validator serves all five edits and belongs to the panel.
            edit->setValidator(validator);
            names_[std::size_t(row)] = edit;
        } else {
            cell(kTotalLabel, 20, 40, QStringLiteral("Total"));
        }
        // Ids advance with the row, so row 5 lands on the total ids: "=" 1492, count 1493 + 5 =
        // 1498 = IDC_TOTAL_COUNT, share 1499 + 5 = 1504 = IDC_TOTAL_SHARE.
        cell(1487 + row, 63, 10, QStringLiteral("="));
        cell(IDC_COUNT0 + row, 78, 20, QStringLiteral("0"));
        cell(IDC_SHARE0 + row, 100, 30, QStringLiteral("0.0%"));
    }

    auto push = [this](int id, int x, int y, const QString& text) {
        auto* button = new CSkinButton(this);
        button->SetDlgCtrlID(id);
        button->setObjectName(QString::number(id));
        button->setGeometry(DluRect(x, y, 46, 12));
        button->setText(text);
        button->SetBitmaps(194, 196, 195, 197, 0, 0, 0, 0, 4);
    };
    push(IDC_START, 15, 129, QStringLiteral("Start"));
    push(IDC_CLEAR_ALL, 71, 129, QStringLiteral("Clear all"));
    push(IDC_EXPORT, 42, 149, QStringLiteral("Export"));

    // The default save chooser; SetSaveChooser can replace it, and OnExport treats an empty
    // chooser as a cancel.
    chooser_ = [this](QString& path) {
        QFileDialog dialog(this);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(QStringLiteral("xls Files (*.xls)"));
        // The dialog adds the extension itself, so the file it asks about replacing is the
        // file written.
        dialog.setDefaultSuffix(QStringLiteral("xls"));
        dialog.setDirectory(CaptureFolder());
        dialog.selectFile(QStringLiteral("Result.xls"));
        // A cancel or a dialog closed with no file chosen both report false.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        path = dialog.selectedFiles().front();
        return true;
    };

    // The high word of wParam is the notification, the low word the control id; only clicks are
    // dispatched.
    OnMessage(WM_COMMAND, [this](WPARAM wParam, LPARAM) -> LRESULT {
        if (((wParam >> 16) & 0xFFFF) == BN_CLICKED)
            OnButton(int(wParam & 0xFFFF));
        return 0;
    });
    OnMessage(WM_COUNTERS_CHANGED, [this](WPARAM w, LPARAM l) { return OnCountersChanged(w, l); });
    // counting_ is still 0, so the panel opens with only Start enabled.
    UpdateControls();
}

CCountDlg::~CCountDlg() = default;

CSkinButton* CCountDlg::Button(int id) const
{
    // Looks among direct children by object name and returns null when no button has that id.
    return findChild<CSkinButton*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

QString CCountDlg::CellText(int id) const
{
    // Ids outside 1486..1504 have no cell and read as an empty string.
    if (id < kFirstStatic || id > IDC_TOTAL_SHARE)
        return {};
    return cells_[std::size_t(id - kFirstStatic)]->text();
}

void CCountDlg::UpdateControls()
{
    const bool counting = counting_ != 0;
    for (CSkinButton* button : classes_)
        button->setEnabled(counting);
    for (CSkinEdit* edit : names_)
        edit->setEnabled(counting);
    for (QLabel* label : cells_)
        label->setEnabled(counting);
    Button(IDC_CLEAR_ALL)->setEnabled(counting);
    Button(IDC_EXPORT)->setEnabled(counting);
    Button(IDC_START)->setEnabled(!counting);
    update();
}

void CCountDlg::RefreshCounts()
{
    // Without a picture the library has no counters, so the grid keeps its last texts.
    if (!engine_.HasImage())
        return;
    const CountsInfo info = ReadCounts(engine_);
    const std::vector<QString>& names = info.names;
    const measuring::CountTexts texts = measuring::FormatCounts(info.counts, info.shares);
    // Bounded by both sizes, so a short or long name list never indexes past either array.
    for (std::size_t i = 0; i < names.size() && i < names_.size(); ++i)
        names_[i]->setText(names[i]);
    // texts.rows is at most five, so only class rows are written here; the total row follows
    // separately.
    for (int i = 0; i < texts.rows; ++i) {
        cells_[std::size_t(IDC_COUNT0 + i - kFirstStatic)]->setText(
            QString::fromStdString(texts.counts[std::size_t(i)]));
        cells_[std::size_t(IDC_SHARE0 + i - kFirstStatic)]->setText(
            QString::fromStdString(texts.shares[std::size_t(i)]));
    }
    cells_[std::size_t(IDC_TOTAL_COUNT - kFirstStatic)]->setText(
        QString::fromStdString(texts.total));
    cells_[std::size_t(IDC_TOTAL_SHARE - kFirstStatic)]->setText(
        QString::fromStdString(texts.totalShare));
    // The class ticks are resynced on every refresh so they follow the library's current class.
    SyncClassChecks();
    update();
}

void CCountDlg::SyncClassChecks()
{
    if (!engine_.HasImage())
        return;
    // Exactly one check is set: current class 3 ticks button 3, while 0 or any value outside 1..4
    // ticks button 0.
    const int tick = measuring::ClassToTick(ReadCounts(engine_).current);
    for (int i = 0; i < 5; ++i)
        classes_[std::size_t(i)]->SetCheck(i == tick);
}

void CCountDlg::EnterCountingTool()
{
    // Measure mode is set first; with a picture the counting tool is chosen and the library is
    // given this panel's window handle, otherwise the default tool is chosen.
    services_.Document().SetToolMode(IHarrowbyDoc::kToolMeasure);
    if (engine_.HasImage()) {
        engine_.SelectCountDlgTool();
        engine_.SetCompteursWnd(GetSafeHwnd());
    } else {
        engine_.SelectDefaultTool();
    }
    // The layer panel makes sure a Background and a layer to mark on exist before marks are
    // placed.
    services_.LayerPanel().EnsureLayers();
}

void CCountDlg::SendNames()
{
    // All five texts are sent, empty ones included, so names keep their class positions.
    std::vector<QString> names;
    for (CSkinEdit* edit : names_)
        names.push_back(edit->text());
    engine_.SetCompteursName(names);
}

void CCountDlg::OnButton(int id)
{
    // The five class checks have ids 1476..1480.
    if (id >= IDC_CLASS0 && id < IDC_CLASS0 + 5) {
        // Picking a class after the user left measure mode brings the counting tool back first.
        if (services_.Document().GetToolMode() != IHarrowbyDoc::kToolMeasure)
            EnterCountingTool();
        if (engine_.HasImage())
            engine_.SetCompteursColor(std::uint8_t(id - IDC_CLASS0));
        // The checks are resynced from the library rather than left as the click toggled them.
        SyncClassChecks();
        return;
    }
    switch (id) {
    case IDC_START:
        EnterCountingTool();
        counting_ = 1;
        UpdateControls();
        RefreshCounts();
        break;
    case IDC_CLEAR_ALL:
        // The marks are cleared only when there is a picture, but the measure view is repainted
        // either way.
        if (engine_.HasImage())
            engine_.ClearAllCompteurs();
        engine_.InvalidateMeasureWnd();
        // Clearing also ends counting, so Start is enabled again and the other controls are
        // disabled.
        counting_ = 0;
        UpdateControls();
        RefreshCounts();
        break;
    case IDC_EXPORT:
        OnExport();
        break;
    default:
        break;
    }
}

void CCountDlg::OnExport()
{
    QString path;
    // An empty chooser, a cancel or an empty path all count as not chosen.
    const bool chosen = chooser_ && chooser_(path) && !path.isEmpty();
    // Typed names reach the library even when the export is cancelled.
    SendNames();
    if (!chosen || !engine_.HasImage())
        return;
    // The library writes the file; a false result only shows a warning and leaves the panel as it
    // is.
    if (!engine_.ExportCompteursToExcel(path))
        AfxMessageBox(IDS_COUNT_EXPORT_FAILED, MB_OK | MB_ICONWARNING);
}

LRESULT CCountDlg::OnCountersChanged(WPARAM wParam, LPARAM)
{
    // A wParam of 0 ends counting, but only while counting_ is 1; other notices leave the mode
    // alone.
    if (wParam == 0 && counting_ == 1) {
        counting_ = 0;
        UpdateControls();
    }
    // Typed names go to the library first, so the refresh brings them back, not old ones.
    SendNames();
    RefreshCounts();
    return 0;
}
