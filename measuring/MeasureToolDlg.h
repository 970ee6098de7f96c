// The floating measurement tool bar: picks the measurement library's tool through the
// picture engine, switches the scale line, the ruler cross and the keep-tool option, opens
// the library's calibration and list windows, clears all measurements and shows the layer
// panel. Measurements go to the picture view or the live overlay, as the engine's
// measurement window mode says; the bar reaches both only through the engine.
//
// Made by the main frame with itself, hidden; the caption bar's Measure button shows it.
// UI thread only.
#pragma once

#include "measuring/PanelBase.h"
#include "services/BrowseServices.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <functional>

class CImageManager;
class CSkinButton;
class Services;

class CMeasureToolDlg : public CPanelBase, public IMeasureToolDlg
{
public:
    static constexpr int IDD = 392;

    // Whether the camera is stopped; the default reads the camera manager's record.
    using CameraStoppedQuery = std::function<bool()>;

    CMeasureToolDlg(CImageManager& engine, Services& services, QWidget* parent = nullptr);
    ~CMeasureToolDlg() override;

    QWidget* GetWidget() override { return this; }
    void UpdateToolStates() override;
    void SyncToolChecks() override;
    void ResetTools() override;
    void DisableAllTools() override;
    void EnableAllTools();

    void SetCameraStoppedQuery(CameraStoppedQuery query) { cameraStopped_ = std::move(query); }

    // A click on the button with control id `id`, after the button took its new check.
    void OnButton(int id);
    CSkinButton* Button(int id) const;
    // The check state the bar keeps for a check button (what UpdateData exchanges).
    int CheckState(int id) const;

private:
    // UpdateData(TRUE) / UpdateData(FALSE).
    void ReadChecks();
    void WriteChecks();
    int DocumentMode();
    void OnToolButton(int index);
    void OnSelect(int index);
    void OnLayer();
    void OnClearAll();
    void SetAllEnabled(bool enabled);

    CImageManager& engine_;
    Services& services_;
    std::array<CSkinButton*, 25> buttons_ {};
    std::array<int, 25> checks_ {};
    CameraStoppedQuery cameraStopped_;
};
