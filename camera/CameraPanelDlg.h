// The "Main Control" panel of the Capture page: Play and Stop (the program's only ones),
// the preview and capture resolutions and their lock, the exposure slider with its time
// text, auto exposure, one-shot white balance, the camera defaults and the two wizards.
// It also reacts to an unplugged or deselected camera, crops and restores the camera's
// region and mirrors the picture for the live tool bar, and opens the blank measurement
// canvas as the document whenever the camera starts.
//
// Made by the Capture page as the panel of its first section, a child of that section's
// header (which owns it):
//     auto* panel = new CCameraPanelDlg(engine, services, header);
// It binds itself as the services' camera panel at once (and unbinds when it dies), so the
// frame's camera messages (WM_CAMERA_REMOVED to GetHandle()) and every caller of
// TogglePlay reach it. It starts the camera into the services' live-video window. The
// white-balance wizard, once it exists, comes through SetWhiteBalanceWizardFactory.
//
// It keeps no camera state: every decision reads the camera manager's records first. What
// it remembers is only what the manager cannot tell: a stop still being retried (and
// whether to start again after it), the crop flag and the open wizard. UI thread only.
#pragma once

#include "camera/LiveAreaPick.h"
#include "camera/PlayStopMachine.h"
#include "camera/SkinnedPanel.h"
#include "platform/ui/MessageWindow.h"
#include "services/CameraServices.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>

class CImageManager;
class CSkinButton;
class CSkinComboBox;
class CSkinEdit;
class CSkinSlider;
class QLabel;
class Services;
struct CameraMgrParameter;

class CCameraPanelDlg : public CSkinnedPanel, public MessageWindow, public ICameraPanelDlg
{
public:
    static constexpr int IDD = 145;
    static constexpr int IDC_PLAY = 1025;
    static constexpr int IDC_RESOLUTION_LOCK = 1026;
    static constexpr int IDC_PREVIEW_LIST = 1027;
    static constexpr int IDC_CAPTURE_LIST = 1028;
    static constexpr int IDC_AUTO_EXPOSURE = 1029;
    static constexpr int IDC_EXPOSURE_SLIDER = 1032;
    static constexpr int IDC_FLIP_H = 1047;
    static constexpr int IDC_FLIP_V = 1048;
    static constexpr int IDC_CAPTURE = 1060;
    static constexpr int IDC_EXPOSURE_LABEL = 1076;
    static constexpr int IDC_CROP = 1082;
    static constexpr int IDC_RESTORE = 1083;
    static constexpr int IDC_PREVIEW_LOCK_MARK = 1116;
    static constexpr int IDC_CAPTURE_LOCK_MARK = 1117;
    static constexpr int IDC_WHITE_BALANCE = 1122;
    static constexpr int IDC_PREVIEW_LABEL = 1138;
    static constexpr int IDC_CAPTURE_LABEL = 1139;
    static constexpr int IDC_EXPOSURE_TIME = 1150;
    static constexpr int IDC_DEFAULT_SETTING = 1195;
    static constexpr int IDC_AUTO_EXPOSURE_LABEL = 1434;
    static constexpr int IDC_WB_WIZARD = 1446;
    static constexpr int IDC_FLUO_WIZARD = 1510;

    static constexpr unsigned kStopRetryMs = 200;
    static constexpr unsigned kReleaseRetryMs = 100;
    static constexpr unsigned kExposureReapplyMs = 200;

    // Makes the white-balance wizard with this panel as its owner; the wizard posts
    // WM_WBWIZARD_CLOSED to the owner's handle when it ends, and the panel deletes it.
    using WizardFactory = std::function<QWidget*(CCameraPanelDlg& owner)>;
    // Picks the camera region over the live window (the full-screen selection unless set).
    using AreaPicker = camera::LiveAreaPicker;

    CCameraPanelDlg(CImageManager& engine, Services& services, QWidget* parent = nullptr);
    ~CCameraPanelDlg() override;

    // ---- the panel's operations ----
    HWND GetHandle() const override { return GetSafeHwnd(); }
    void TogglePlay() override;
    void UpdateControlRanges() override;
    void RefreshValues() override;
    void RefreshResolutions() override;
    void ShowExposureTime() override;
    void CropIfRunning() override;
    void RestoreIfRunning() override;
    int IsCropped() const override { return cropped_; }
    void ToggleFlipH() override;
    void ToggleFlipV() override;
    void SelectFluoPreviewResolution() override;
    void EnableCaptureButton(BOOL enable) override;

    void SetWhiteBalanceWizardFactory(WizardFactory factory)
    {
        wizardFactory_ = std::move(factory);
    }
    void SetAreaPicker(AreaPicker picker) { areaPicker_ = std::move(picker); }

    // ---- handlers (the controls' notices come here) ----
    void OnPlay();
    void OnPreviewResolutionChanged();
    void OnCaptureResolutionChanged();
    void OnResolutionLock();
    void OnExposureSlider(int position);
    void OnAutoExposure();
    void OnWhiteBalance();
    void OnDefaultSetting();
    void OnWhiteBalanceWizard();
    void OnFluoWizard();
    LRESULT OnWizardClosed(WPARAM wParam, LPARAM lParam);
    // wParam non-zero: the camera was unplugged (release it); 0: deselected.
    LRESULT OnCameraRemoved(WPARAM wParam, LPARAM lParam);
    void OnTimer(UINT_PTR id);

    // ---- what the panel shows ----
    camera::PlayState GetPlayState() const { return play_.State(); }
    CSkinComboBox& PreviewList() const { return *previewList_; }
    CSkinComboBox& CaptureList() const { return *captureList_; }
    CSkinSlider& ExposureSlider() const { return *exposureSlider_; }
    CSkinEdit& ExposureTime() const { return *exposureTime_; }
    CSkinButton& Button(int id) const;
    QWidget* Control(int id) const;
    QWidget* GetWhiteBalanceWizard() const { return wizard_; }

private:
    void Perform(const camera::PlayActions& actions);
    // Play step by step: the start, the stop request, and what follows a stop that went
    // through. StartCamera is false when the manager refused to start.
    bool StartCamera();
    bool TryStop();
    void FinishStop();
    void OpenMeasurementCanvas();
    void FinishRelease(bool unplugged);
    // The run of a capture sequence ends with the camera: its list worker and the
    // progress panel, with the frame-rate bar back in its place.
    void EndCaptureRun();
    void StartReleaseRetry(bool unplugged);
    void Restore();
    void ApplyPreviewChange(const CameraMgrParameter& before);
    void SelectIndex(CSkinComboBox& list, int index);
    void ShowLockMarks(bool locked);
    void EnableExposureSlider(bool enable);
    void SetPlayLook(bool running);
    void SetPlayCaption(const QString& caption);
    void OnCommand(int id);
    void BuildControls();
    QWidget* PageWidget() const;

    CImageManager& engine_;
    Services& services_;
    camera::PlayStopMachine play_;
    int cropped_ = 0;
    WizardFactory wizardFactory_;
    AreaPicker areaPicker_;
    QPointer<QWidget> wizard_;

    CSkinComboBox* previewList_ = nullptr;
    CSkinComboBox* captureList_ = nullptr;
    CSkinSlider* exposureSlider_ = nullptr;
    CSkinEdit* exposureTime_ = nullptr;
};
