// The "Exposure Control" panel of the Capture page: auto or manual exposure, the
// auto-exposure lock and target, gain, the exposure time by slider and by a
// minutes : seconds : milliseconds : microseconds entry, long exposure with its Update
// button, frame speed and data width.
//
// Made by the Capture page as the panel of its exposure section (a child of the section's
// header, which owns it); it binds itself as the services' exposure panel at once and
// unbinds when it dies. Like the main camera panel it keeps no camera state: every refresh
// reads the manager's records, every change goes to the manager at once. UI thread only.
#pragma once

#include "camera/ExposureRules.h"
#include "camera/PanelControls.h"
#include "camera/SkinnedPanel.h"
#include "platform/ui/MessageWindow.h"
#include "services/CameraServices.h"

class CSkinButton;
class CSkinEdit;
class CSkinSlider;
class CTimeSpanEditUs;
class QLabel;
class Services;

class CExposureDlg : public CSkinnedPanel, public MessageWindow, public IExposureDlg
{
public:
    static constexpr int IDD = 147;
    static constexpr int IDC_TARGET = 1030;
    static constexpr int IDC_GAIN = 1031;
    static constexpr int IDC_EXPOSURE = 1032;
    static constexpr int IDC_GAIN_LABEL = 1075;
    static constexpr int IDC_EXPOSURE_LABEL = 1076;
    static constexpr int IDC_EXTEND = 1088;
    static constexpr int IDC_UPDATE = 1089;
    static constexpr int IDC_FRAME_SPEED_LABEL = 1102;
    static constexpr int IDC_NORMAL_LABEL = 1118;
    static constexpr int IDC_HIGH_LABEL = 1119;
    static constexpr int IDC_AUTO = 1123;
    static constexpr int IDC_MANUAL = 1124;
    static constexpr int IDC_AUTO_LABEL = 1125;
    static constexpr int IDC_MANUAL_LABEL = 1126;
    static constexpr int IDC_LOCK = 1137;
    static constexpr int IDC_GAIN_TEXT = 1177;
    static constexpr int IDC_TIME = 1184;
    static constexpr int IDC_MINUTES_LABEL = 1185;
    static constexpr int IDC_SECONDS_LABEL = 1186;
    static constexpr int IDC_MS_LABEL = 1187;
    static constexpr int IDC_DATA_WIDTH_LABEL = 1297;
    static constexpr int IDC_8BIT_LABEL = 1300;
    static constexpr int IDC_16BIT_LABEL = 1301;
    static constexpr int IDC_NORMAL = 1341;
    static constexpr int IDC_HIGH = 1342;
    static constexpr int IDC_8BIT = 1343;
    static constexpr int IDC_16BIT = 1344;
    static constexpr int IDC_US_LABEL = 1441;
    static constexpr unsigned kReapplyMs = 200;
    static constexpr COLORREF kPendingColour = 0x0000FF;

    explicit CExposureDlg(Services& services, QWidget* parent = nullptr);
    ~CExposureDlg() override;

    // ---- the page's reload ----
    void UpdateControlRanges() override;
    void UpdateValues() override { RefreshValues(); }
    void UpdateLabels() override { UpdateAeEnabling(); }

    // ---- operations other panels call ----
    void RefreshValues();
    void UpdateAeEnabling();
    void ShowExposure();
    void EnableLongExposure();

    // ---- handlers (the controls' notices come here) ----
    void OnAuto();
    void OnManual();
    void OnLock();
    void OnExtend();
    void OnUpdate();
    void OnFrameSpeed(int speed); // 1 high, 2 normal
    void OnDataWidth(int wide);
    void OnSliderChanged(int id);
    void OnTimeChanged();
    void OnReapplyTimer();

    // ---- what the panel shows ----
    QWidget* Control(int id) const { return controls_.Find(id); }
    CSkinButton& Button(int id) const;
    CSkinSlider& Slider(int id) const;
    CTimeSpanEditUs& TimeEntry() const { return *time_; }
    bool UpdatePending() const { return updatePending_; }
    bool LongExposureOn() const { return longExposureOn_; }

private:
    void BuildControls();
    void OnCommand(int id);
    void ShowUpdateMark();
    void SetGainText(int position);
    // The main panel follows a change made here.
    void RefreshMainPanel();
    camera::ExposureScale Scale() const;

    Services& services_;
    camera::PanelControls controls_;
    CTimeSpanEditUs* time_ = nullptr;
    bool aeLocked_ = false;
    bool longExposureOn_ = false;
    bool updatePending_ = false;
};
