// The "Fluorescence" panel of the Capture page: the live histogram the camera manager
// draws, the display levels (low, high and gamma) by markers, by typed numbers, automatic
// or from an area of the live picture, the channel they act on, the sensor black level,
// the capture mode, black balance, and the start of the fluorescence wizard.
//
// Made by the Capture page as the panel of its fluorescence section (a child of the
// section's header, which owns it); it binds itself as the services' histogram panel at
// once and unbinds when it dies. The live-video window posts WM_HISTOGRAM_REFRESH to it at
// most once a second. UI thread only.
#pragma once

#include "camera/LiveAreaPick.h"
#include "camera/PanelControls.h"
#include "camera/SkinnedPanel.h"
#include "platform/ui/MessageWindow.h"
#include "services/CameraServices.h"

#include <functional>

class CLevelsSliderWnd;
class CSkinButton;
class CSkinComboBox;
class CSkinEdit;
class CSkinNumberEdit;
class CSkinSlider;
class Services;

class CHistogramDlg : public CSkinnedPanel, public MessageWindow, public IHistogramDlg
{
public:
    static constexpr int IDD = 581;
    static constexpr int IDC_APPLY = 1023;
    static constexpr int IDC_CAPTURE = 1060;
    static constexpr int IDC_BLACK_BALANCE = 1084;
    static constexpr int IDC_BLACK_LEVEL = 1093;
    static constexpr int IDC_CHANNEL = 1148;
    static constexpr int IDC_LOW = 1150;
    static constexpr int IDC_HIGH = 1151;
    static constexpr int IDC_HISTOGRAM = 1191;
    static constexpr int IDC_DEFAULT = 1195;
    static constexpr int IDC_BLACK_LEVEL_TEXT = 1204;
    static constexpr int IDC_LEVELS = 1289;
    static constexpr int IDC_AUTO = 1290;
    static constexpr int IDC_AUTO_LABEL = 1291;
    static constexpr int IDC_BLACK_LEVEL_LABEL = 1293;
    static constexpr int IDC_MANUAL_MODE = 1302;
    static constexpr int IDC_FINE_MODE = 1303;
    static constexpr int IDC_EXCELLENT_MODE = 1304;
    static constexpr int IDC_MANUAL_LABEL = 1305;
    static constexpr int IDC_FINE_LABEL = 1306;
    static constexpr int IDC_EXCELLENT_LABEL = 1307;
    static constexpr int IDC_CAPTURE_MODE_LABEL = 1308;
    static constexpr int IDC_CHANNEL_LABEL = 1447;
    static constexpr int IDC_GAMMA = 1448;
    static constexpr int IDC_AREA = 1514;

    // Runs the fluorescence wizard modally (between the panel's preparation of the camera
    // and its re-layout of the live window). Tests give their own.
    using WizardRunner = std::function<void()>;

    explicit CHistogramDlg(Services& services, QWidget* parent = nullptr);
    ~CHistogramDlg() override;

    // ---- the page's reload ----
    HWND GetHandle() const override { return GetSafeHwnd(); }
    void UpdateControlRanges() override { UpdateEnableState(); }
    void UpdateValues() override { LoadValues(); }
    void UpdateLabels() override { UpdateCameraState(); }
    void EnableCaptureButton(BOOL enable) override;

    // ---- operations other panels call ----
    void UpdateEnableState();
    void LoadValues() override;
    void UpdateCameraState();
    void StartFluoWizard() override;
    void SetWizardRunner(WizardRunner runner) { wizardRunner_ = std::move(runner); }
    void SetAreaPicker(camera::LiveAreaPicker picker) { areaPicker_ = std::move(picker); }

    // ---- handlers ----
    LRESULT OnLevelsChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnHistogramRefresh(WPARAM wParam, LPARAM lParam);
    void OnChannelChanged();
    void OnBlackLevelSlider();
    void OnAuto();
    void OnApply();
    void OnDefault();
    void OnCaptureMode(int mode);
    void OnBlackBalance();
    void OnArea();

    // ---- what the panel shows ----
    QWidget* Control(int id) const { return controls_.Find(id); }
    CSkinButton& Button(int id) const;
    CLevelsSliderWnd& Levels() const { return *levels_; }
    CSkinComboBox& Channel() const { return *channel_; }
    CSkinSlider& BlackLevel() const;
    QString Text(int id) const;
    void SetText(int id, const QString& text);
    // How often the histogram area was asked to repaint.
    int HistogramRepaints() const { return histogramRepaints_; }
    QRect HistogramRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildControls();
    void OnCommand(int id);
    void FillChannels(bool colour);
    void ShowLevels(int low, int high);
    void RepaintHistogram();
    int TextValue(int id) const;

    Services& services_;
    camera::PanelControls controls_;
    CLevelsSliderWnd* levels_ = nullptr;
    CSkinComboBox* channel_ = nullptr;
    WizardRunner wizardRunner_;
    camera::LiveAreaPicker areaPicker_;
    int histogramRepaints_ = 0;
};
