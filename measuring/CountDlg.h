// The counting panel: starts and ends counting with the measurement library's class
// counting tool, picks the class of the next marks, names the five classes, shows each
// class's count and share and the total, clears the marks and exports the counts.
//
// The Image page constructs it with itself as parent and hosts it in its counting
// section; the page's UpdatePanelStates calls UpdateControls. The library tells it of
// every change with WM_COUNTERS_CHANGED. UI thread only.
#pragma once

#include "measuring/PanelBase.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <functional>

class CImageManager;
class CSkinButton;
class CSkinEdit;
class QLabel;
class Services;

class CCountDlg : public CPanelBase
{
public:
    static constexpr int IDD = 705;
    static constexpr int IDC_CLASS0 = 1476;
    static constexpr int IDC_NAME0 = 1481;
    static constexpr int IDC_COUNT0 = 1493;
    static constexpr int IDC_SHARE0 = 1499;
    static constexpr int IDC_TOTAL_COUNT = 1498;
    static constexpr int IDC_TOTAL_SHARE = 1504;
    static constexpr int IDC_START = 1505;
    static constexpr int IDC_EXPORT = 1506;
    static constexpr int IDC_CLEAR_ALL = 1507;

    // Asks where to save the export ("Result.xls" proposed); false when cancelled.
    using SaveChooser = std::function<bool(QString& path)>;

    CCountDlg(CImageManager& engine, Services& services, QWidget* parent = nullptr);
    ~CCountDlg() override;

    void UpdateControls();
    void RefreshCounts();
    void SyncClassChecks();
    LRESULT OnCountersChanged(WPARAM wParam, LPARAM lParam);
    void OnButton(int id);

    bool IsCounting() const { return counting_ != 0; }
    void SetSaveChooser(SaveChooser chooser) { chooser_ = std::move(chooser); }

    CSkinButton* Button(int id) const;
    CSkinEdit* NameEdit(int classIndex) const { return names_[std::size_t(classIndex)]; }
    QString CellText(int id) const;

private:
    // Start's steps up to the layers: measure mode, the counting tool, the layers.
    void EnterCountingTool();
    void SendNames();
    void OnExport();

    CImageManager& engine_;
    Services& services_;
    std::array<CSkinButton*, 5> classes_ {};
    std::array<CSkinEdit*, 5> names_ {};
    std::array<QLabel*, 19> cells_ {}; // statics 1486..1504
    int counting_ = 0;
    SaveChooser chooser_;
};
