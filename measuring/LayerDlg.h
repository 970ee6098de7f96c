// The layer panel: lists the measurement library's layers (name, current, visible) and
// creates, deletes, renames, selects, shows and hides them, and saves and loads all layers
// with their measurements. Before a measuring tool is used, EnsureLayers makes sure a
// drawing layer exists and is current.
//
// A floating window, hidden until the measurement tool bar's Layer button shows it; the
// shell binds it as the layer-panel role. Its two helpers, the cell check box and the name
// prompt, live here with it. UI thread only.
#pragma once

#include "measuring/LayerListModel.h"
#include "measuring/PanelBase.h"
#include "services/BrowseServices.h"

#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QWidget>

#include <functional>

class CImageManager;
class CSkinButton;
class CSkinEdit;
class QLineEdit;
class QTableWidget;
class Services;

// A check box in a list cell that does not tick itself: a click tells its owner
// (WM_CELLBUTTON_CLICKED, wParam row, lParam column), which decides.
class CListCellButton : public QCheckBox
{
public:
    CListCellButton(int row, int column, HWND owner, QWidget* parent);

protected:
    void nextCheckState() override { }

private:
    int row_;
    int column_;
    HWND owner_;
};

// The "Layer" name prompt.
class CLayerNameDlg : public QDialog
{
public:
    static constexpr int IDD = 629;

    explicit CLayerNameDlg(QWidget* parent = nullptr);
    void SetName(const QString& name);
    QString GetName() const;

private:
    QLineEdit* edit_ = nullptr;
};

class CLayerDlg : public CPanelBase, public ILayerDlg
{
public:
    static constexpr int IDD = 628;
    static constexpr int IDC_LIST = 1355;
    static constexpr int IDC_PATH = 1059;
    static constexpr int IDC_NEW = 1356;
    static constexpr int IDC_DELETE = 1361;
    static constexpr int IDC_RENAME = 1358;
    static constexpr int IDC_BROWSE = 1108;
    static constexpr int IDC_SAVE = 1359;
    static constexpr int IDC_LOAD = 1360;
    static constexpr int IDC_CLOSE = 1165;

    // Asks for a layer name starting with `name`; false when cancelled.
    using NamePrompt = std::function<bool(QString& name)>;
    // Asks for a layer file; false when cancelled.
    using FileChooser = std::function<bool(QString& path)>;

    CLayerDlg(CImageManager& engine, Services& services, QWidget* parent = nullptr);
    ~CLayerDlg() override;

    void RefreshLayerList() override;
    void EnsureLayers() override;
    QWidget* GetWidget() override { return this; }
    LRESULT OnCellButtonClicked(WPARAM row, LPARAM column);
    void OnButton(int id);

    void SetNamePrompt(NamePrompt prompt) { prompt_ = std::move(prompt); }
    void SetFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }

    const measuring::LayerListModel& List() const { return list_; }
    QTableWidget* Table() const { return table_; }
    CSkinEdit* PathEdit() const { return path_; }
    void SelectRow(int row);

private:
    // The table shows the list's rows and checks.
    void Render();
    // A new row at the end, both checks ticked, made current.
    void AddRow(const QString& name);
    int SelectedRow() const;
    void OnNew();
    void OnDelete();
    void OnRename();
    void OnSave();
    void OnLoad();
    void RebuildFromLibrary(const std::vector<QString>& names);

    CImageManager& engine_;
    Services& services_;
    QTableWidget* table_ = nullptr;
    CSkinEdit* path_ = nullptr;
    measuring::LayerListModel list_;
    NamePrompt prompt_;
    FileChooser chooser_;
};
