// The capture progress panel: an estimated percentage while the camera exposes a frame
// and, between the frames of a timed sequence, an "Interval" countdown. The manager reports
// no exposure progress, so the estimate comes from CaptureProgressTiming; the bar's
// position follows the time elapsed on the program's tick (ManualClock in tests).
//
// Made hidden by the Capture page in the frame-rate bar's place; it binds itself as the
// services' progress panel and unbinds when it dies. The capture action shows it and posts
// WM_PROGRESS_START; the page and the capture panel post WM_PROGRESS_STEP and
// WM_PROGRESS_END. UI thread only.
#pragma once

#include "camera/CaptureProgressTiming.h"
#include "camera/PanelControls.h"
#include "camera/SkinnedPanel.h"
#include "platform/ui/MessageWindow.h"
#include "services/CameraServices.h"

class CSkinEdit;
class CSkinSlider;
class Services;

class CCaptureProgressDlg : public CSkinnedPanel, public MessageWindow, public ICaptureProgressDlg
{
public:
    static constexpr int IDD = 579;
    static constexpr int IDC_SLIDER = 1093;
    static constexpr int IDC_TEXT = 1150;
    static constexpr int IDC_COMPLETE = 1283;

    explicit CCaptureProgressDlg(Services& services, QWidget* parent = nullptr);
    ~CCaptureProgressDlg() override;

    QWidget* GetWidget() override { return this; }
    HWND GetHandle() const override { return GetSafeHwnd(); }

    // ---- handlers ----
    void OnStart();
    void OnStep(WPARAM steps);
    void OnEnd();
    void OnExposureTick();
    void OnIntervalTick();

    // ---- what the panel shows ----
    CSkinSlider& Bar() const;
    CSkinEdit& Text() const;
    const camera::ProgressPlan& Plan() const { return plan_; }
    int Count() const { return count_; }

private:
    camera::ExposureTimingInput ReadTiming() const;
    void StartExposure(const camera::ProgressPlan& plan);
    void ShowPercent(int percent);

    Services& services_;
    camera::PanelControls controls_;
    camera::ProgressPlan plan_;
    int count_ = 0;
    int baseCount_ = 0;
    std::uint32_t startTick_ = 0;
};
