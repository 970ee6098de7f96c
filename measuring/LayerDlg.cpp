// The layer panel.
#include "measuring/LayerDlg.h"

#include "controls/SkinBitmap.h"
#include "controls/SkinButton.h"
#include "controls/SkinEdit.h"
#include "measuring/DialogUnits.h"
#include "picture/DataFolder.h"
#include "picture/ImageManager.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "resources/MessageIds.h"
#include "resources/ResourceIds.h"
#include "services/Services.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>

using measuring::DluRect;
using measuring::LayerListModel;

namespace {

// The first layer's name; OnRename refuses to rename a row that carries it.
const QString kBackground = QStringLiteral("Background");

QString LayerName(int number)
{
    // Two digits at least: 3 gives "Layer03", 123 gives "Layer123".
    return QStringLiteral("Layer%1").arg(number, 2, 10, QLatin1Char('0'));
}

} // namespace

// ---------------------------------------------------------------- cell button

CListCellButton::CListCellButton(int row, int column, HWND owner, QWidget* parent)
    : QCheckBox(parent)
    , row_(row)
    , column_(column)
    , owner_(owner)
{
    // SendMessage runs the panel's OnCellButtonClicked before returning, with the row and column
    // fixed when the button was made.
    connect(this, &QCheckBox::clicked, this,
        [this] { SendMessage(owner_, WM_CELLBUTTON_CLICKED, WPARAM(row_), LPARAM(column_)); });
}

// ---------------------------------------------------------------- name prompt

CLayerNameDlg::CLayerNameDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Layer"));
    setFixedSize(measuring::DluX(185), measuring::DluY(54));
    auto* group = new QGroupBox(QStringLiteral("Layer name"), this);
    group->setGeometry(DluRect(7, 7, 171, 37));
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("1150"));
    edit_->setGeometry(DluRect(25, 21, 75, 12));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setGeometry(DluRect(112, 21, 49, 12));
    // The default button, so Enter in the edit accepts the dialog.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    edit_->setFocus();
}

void CLayerNameDlg::SetName(const QString& name)
{
    edit_->setText(name);
}

QString CLayerNameDlg::GetName() const
{
    return edit_->text();
}

// ---------------------------------------------------------------- panel

CLayerDlg::CLayerDlg(CImageManager& engine, Services& services, QWidget* parent)
    : CPanelBase(parent, parent ? Qt::Tool : Qt::Window)
    , engine_(engine)
    , services_(services)
{
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Layer"));
    // Fixed size in dialog units: 153 × 230 gives 229 × 373 pixels.
    setFixedSize(measuring::DluX(153), measuring::DluY(230));

    auto push = [this](int id, int x, int y, const QString& text) {
        auto* button = new CSkinButton(this);
        button->SetDlgCtrlID(id);
        button->setObjectName(QString::number(id));
        button->setGeometry(DluRect(x, y, 46, 12));
        button->setText(text);
        button->SetBitmaps(194, 196, 195, 197, 0, 0, 0, 0, 4);
    };
    push(IDC_NEW, 5, 5, QStringLiteral("New"));
    push(IDC_DELETE, 53, 5, QStringLiteral("Delete"));
    push(IDC_RENAME, 101, 5, QStringLiteral("Rename"));
    push(IDC_BROWSE, 5, 40, QStringLiteral("Browse"));
    push(IDC_SAVE, 53, 40, QStringLiteral("Save"));
    push(IDC_LOAD, 101, 40, QStringLiteral("Load"));
    push(IDC_CLOSE, 53, 213, QStringLiteral("Close"));

    path_ = new CSkinEdit(this);
    path_->SetDlgCtrlID(IDC_PATH);
    path_->setObjectName(QString::number(IDC_PATH));
    path_->setGeometry(DluRect(7, 23, 140, 12));
    path_->SetBitmaps(297, 296);
    // The user's data folder, where the program keeps its other measurement files.
    path_->setText(QString::fromStdString(DataFolderPath() + "LayerInfo.txt"));

    table_ = new QTableWidget(0, 3, this);
    table_->setObjectName(QString::number(IDC_LIST));
    table_->setGeometry(DluRect(7, 56, 139, 153));
    table_->setHorizontalHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("Cur"), QStringLiteral("Visible")});
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table_->setColumnWidth(0, 90);
    table_->setColumnWidth(1, 60);
    table_->setColumnWidth(2, 60);
    table_->setShowGrid(true);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Names cannot be edited in place; they change only through Rename.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // The default name prompt; the name goes in as the proposal and comes back as typed. False
    // when the dialog is dismissed without OK.
    prompt_ = [this](QString& name) {
        CLayerNameDlg dialog(this);
        dialog.SetName(name);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        name = dialog.GetName();
        return true;
    };
    // Starts at the path in the edit; a cancelled dialog returns an empty path, which reads as
    // false.
    chooser_ = [this](QString& path) {
        path = QFileDialog::getOpenFileName(
            this, QString(), path_->text(), QStringLiteral("TXT Files(*.txt)"));
        return !path.isEmpty();
    };

    OnMessage(WM_COMMAND, [this](WPARAM wParam, LPARAM) -> LRESULT {
        if (((wParam >> 16) & 0xFFFF) == BN_CLICKED)
            OnButton(int(wParam & 0xFFFF));
        return 0;
    });
    OnMessage(WM_CELLBUTTON_CLICKED,
        [this](WPARAM row, LPARAM column) { return OnCellButtonClicked(row, column); });
}

CLayerDlg::~CLayerDlg() = default;

void CLayerDlg::Render()
{
    // Growing or shrinking the row count first keeps rows and their cell widgets in step with the
    // model; each name item is replaced.
    table_->setRowCount(list_.Count());
    for (int row = 0; row < list_.Count(); ++row) {
        const measuring::LayerRow& r = list_.Row(row);
        auto* item = new QTableWidgetItem(QString::fromStdString(r.name));
        table_->setItem(row, 0, item);
        for (int column : {LayerListModel::kCurColumn, LayerListModel::kVisibleColumn}) {
            // Existing buttons are reused; a button stays in its cell, so the row it was made with
            // matches the table row it sits in.
            auto* button = dynamic_cast<CListCellButton*>(table_->cellWidget(row, column));
            if (!button) {
                button = new CListCellButton(row, column, GetSafeHwnd(), table_);
                table_->setCellWidget(row, column, button);
            }
            button->setChecked(column == LayerListModel::kCurColumn ? r.current : r.visible);
        }
    }
}

void CLayerDlg::SelectRow(int row)
{
    table_->selectRow(row);
}

int CLayerDlg::SelectedRow() const
{
    // The lowest selected row, or -1 with no selection; single selection normally leaves one.
    const auto rows = table_->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return -1;
    int first = rows.front().row();
    for (const auto& index : rows)
        first = std::min(first, index.row());
    return first;
}

void CLayerDlg::RebuildFromLibrary(const std::vector<QString>& names)
{
    // The list is rebuilt whole from the library's names, then the current row and visibility are
    // taken from the library.
    list_.Clear();
    for (int i = 0; i < int(names.size()); ++i) {
        list_.InsertRow(i, names[std::size_t(i)].toStdString());
        list_.SetCellCheck(i, LayerListModel::kCurColumn, 2, false);
        list_.SetCellCheck(i, LayerListModel::kVisibleColumn, 2, engine_.IsLayerVisible(i) != 0);
    }
    list_.SetCurrentRow(engine_.GetCurrentLayerIndex());
    Render();
}

void CLayerDlg::RefreshLayerList()
{
    std::vector<QString> names;
    engine_.GetLayersName(names);
    // An empty answer leaves the list as it is instead of clearing it.
    if (names.empty())
        return;
    RebuildFromLibrary(names);
}

void CLayerDlg::AddRow(const QString& name)
{
    const int n = list_.Count();
    list_.InsertRow(n, name.toStdString());
    // A new row starts neither current nor visible, then is made current as the last row.
    list_.SetCellCheck(n, LayerListModel::kCurColumn, 1, false);
    list_.SetCellCheck(n, LayerListModel::kVisibleColumn, 1, false);
    list_.SetCurrentRow(list_.Count() - 1);
    Render();
}

// Ensures a Background and at least one more layer, with a layer other than Background current.
// From none: Background, then "Layer01" made current.
void CLayerDlg::EnsureLayers()
{
    std::vector<QString> names;
    engine_.GetLayersName(names);
    if (names.empty())
        engine_.NewLayer(kBackground);
    names.clear();
    engine_.GetLayersName(names);
    if (names.size() == 1) {
        // With only Background the library holds one layer, so the new one is named "Layer01" and
        // sits at index 1.
        engine_.NewLayer(LayerName(engine_.GetLayersNum()));
        // Whether the library makes a new layer current is its own affair: make it so.
        engine_.SetCurrentLayer(engine_.GetLayersNum() - 1);
    } else if (engine_.GetCurrentLayerIndex() == 0) {
        // Two or more layers with Background current: layer 1 becomes current.
        engine_.SetCurrentLayer(1);
    } else {
        // Nothing changed in the library, so the list is refreshed without repainting the picture.
        RefreshLayerList();
        return;
    }
    // The list mirrors the library, also when the library held layers the list never saw.
    RefreshLayerList();
    services_.PictureView().Repaint();
}

LRESULT CLayerDlg::OnCellButtonClicked(WPARAM wRow, LPARAM lColumn)
{
    const int row = int(wRow);
    const int column = int(lColumn);
    // The Background is always shown.
    if (row == 0 && column == LayerListModel::kVisibleColumn)
        return 0;
    // The list follows the click even without a picture; the library only when one is loaded.
    const bool picture = engine_.HasImage() != 0;
    if (column == LayerListModel::kCurColumn) {
        // Marks this row as current in the list model.
        list_.SetCurrentRow(row);
        if (picture)
            engine_.SetCurrentLayer(row);
    } else if (column == LayerListModel::kVisibleColumn) {
        // The list model flips the row, and the library is then given the row's new state.
        list_.ToggleRowVisible(row);
        if (picture)
            engine_.SetLayerVisible(row, list_.IsRowVisible(row));
    }
    Render();
    // The measure view is repainted so the current and visible layers show at once.
    engine_.InvalidateMeasureWnd();
    return 0;
}

void CLayerDlg::OnButton(int id)
{
    switch (id) {
    case IDC_NEW:
        OnNew();
        break;
    case IDC_DELETE:
        OnDelete();
        break;
    case IDC_RENAME:
        OnRename();
        break;
    case IDC_BROWSE: {
        QString path;
        if (chooser_ && chooser_(path))
            path_->setText(path);
        break;
    }
    case IDC_SAVE:
        OnSave();
        break;
    case IDC_LOAD:
        OnLoad();
        break;
    case IDC_CLOSE:
        // Only hidden: the panel and its list survive for the next show.
        hide();
        break;
    default:
        break;
    }
}

void CLayerDlg::OnNew()
{
    // On an empty list the first New creates the Background without a prompt and adds its row
    // whatever the library returns.
    if (list_.Count() == 0) {
        engine_.NewLayer(kBackground);
        AddRow(kBackground);
        return;
    }
    // The proposed name follows the library's layer count: with three layers, "Layer03".
    QString name = LayerName(engine_.GetLayersNum());
    if (!prompt_ || !prompt_(name))
        return;
    if (name.isEmpty()) {
        AfxMessageBox(IDS_LAYER_ENTER_NAME, MB_OK);
        return;
    }
    // The row is added only when the library created the layer, so the list never shows a layer
    // the library lacks.
    if (engine_.HasImage() && engine_.NewLayer(name))
        AddRow(name);
}

void CLayerDlg::OnDelete()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    // Row 0 is the Background and is refused with a message.
    if (row == 0) {
        AfxMessageBox(IDS_LAYER_BACKGROUND_NO_DELETE, MB_OK);
        return;
    }
    // The row leaves the list only after the library deleted the layer.
    if (engine_.HasImage() && engine_.DeleteLayer(row)) {
        list_.DeleteRow(row);
        Render();
    }
    engine_.InvalidateMeasureWnd();
}

void CLayerDlg::OnRename()
{
    const int row = SelectedRow();
    if (list_.Count() == 0 || row < 0)
        return;
    // At most 49 characters are offered in the prompt.
    QString name = QString::fromStdString(list_.Row(row).name).left(49);
    if (name == kBackground) {
        AfxMessageBox(IDS_LAYER_BACKGROUND_NO_RENAME, MB_OK);
        return;
    }
    if (!prompt_ || !prompt_(name))
        return;
    // The list takes the new name only when the library accepted it.
    if (engine_.RenameLayer(row, name)) {
        list_.SetName(row, name.toStdString());
        Render();
    }
}

void CLayerDlg::OnSave()
{
    const std::string path = path_->text().toStdString();
    // An empty path saves nothing and shows no message.
    if (path.empty())
        return;
    // The library writes the layers together with their measurements to the path.
    if (!engine_.SaveLayersAndMsrs(path.c_str()))
        AfxMessageBox(IDS_LAYER_SAVE_FAILED, MB_OK | MB_ICONWARNING);
}

void CLayerDlg::OnLoad()
{
    const std::string path = path_->text().toStdString();
    if (path.empty())
        return;
    // The library refuses a malformed file whole, so the list stays as it is.
    if (!engine_.LoadLayersAndMsrs(path.c_str())) {
        AfxMessageBox(IDS_LAYER_LOAD_FAILED, MB_OK | MB_ICONWARNING);
        return;
    }
    std::vector<QString> names;
    engine_.GetLayersName(names);
    // An empty layer list after loading leaves the panel's list unchanged.
    if (names.empty())
        return;
    RebuildFromLibrary(names);
    // The picture is repainted so the loaded layers and marks appear.
    engine_.InvalidateMeasureWnd();
}
