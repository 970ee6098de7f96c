// The frame-rate bar at the top of the Capture page: Play / Stop, Capture, the measured
// frame rate, the frame counter of a capture run and an exposure indicator that fills
// over one exposure and restarts with every frame notice.
//
// Made by the Capture page as its child; it binds itself as the services' frame-rate bar
// and unbinds when it dies. The indicator's position is worked out from the time elapsed
// on the program's tick (ManualClock in tests), so it fills in real time whatever the
// timer's granularity. UI thread only.
#pragma once

#include "camera/PanelControls.h"
#include "camera/SkinnedPanel.h"
#include "platform/ui/MessageWindow.h"
#include "services/CameraServices.h"

#include <cstdint>

class CSkinButton;
class CSkinSlider;
class QLabel;
class Services;

class CFrameRateDlg : public CSkinnedPanel, public MessageWindow, public IFrameRateDlg
{
public:
    static constexpr int IDD = 379;
    static constexpr int IDC_PLAY = 1025;
    static constexpr int IDC_CAPTURE = 1060;
    static constexpr int IDC_SLIDER = 1093;
    static constexpr int IDC_EDIT = 1150;
    static constexpr int IDC_FPS = 1218;
    static constexpr int IDC_RATE_LABEL = 1219;
    static constexpr int IDC_INDICATOR = 1282;
    static constexpr int IDC_COUNT_TEXT = 1340;

    explicit CFrameRateDlg(Services& services, QWidget* parent = nullptr);
    ~CFrameRateDlg() override;

    // ---- what the page and the panels call ----
    QWidget* GetWidget() override { return this; }
    HWND GetHandle() const override { return GetSafeHwnd(); }
    void UpdateCameraState() override;
    void EnableCaptureButton(BOOL enable) override;
    void SetPlayCaption(const QString& caption) override;
    void ShowRateLabels(BOOL show) override;
    void ShowCountText(BOOL show) override;
    void SetCountText(const QString& text) override;

    // ---- handlers ----
    void OnExposureChanged();
    void OnFrameStats(WPARAM position, LPARAM frameValue);
    void OnCameraStopped();
    void OnIndicatorTick();
    void OnIndicatorCheck();

    // ---- what the bar shows ----
    QWidget* Control(int id) const { return controls_.Find(id); }
    CSkinButton& Button(int id) const;
    CSkinSlider& Indicator() const;
    QLabel& Label(int id) const;
    std::uint32_t IndicatorLimit() const { return limit_; }

private:
    // The indicator counts on from `position` as of now.
    void RestartIndicatorAt(int position);

    Services& services_;
    camera::PanelControls controls_;
    std::uint32_t limit_ = 0;
    bool indicatorOn_ = false;
    // Between an exposure change and the camera's stop, the indicator counts while it is on.
    bool counting_ = false;
    int basePosition_ = 0;
    std::uint32_t baseTick_ = 0;
};
