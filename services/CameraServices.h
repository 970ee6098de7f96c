// What the shell and the camera panels call of each other's camera windows: the live
// windows over the picture area, the Capture page and the panels on it.
//
// Every call is made on the UI thread. GetHandle names the window messages are posted
// to (0 when there is none, so a post is dropped); GetWidget the window the frame or the
// page places and shows (null when there is none).
#pragma once

#include "platform/ui/WinTypes.h"

#include <QPoint>
#include <QString>
#include <Qt>

class CameraFrameSink;
struct CaptureConfig;
class QWidget;

// The window the camera manager paints the live picture into.
class ILiveVideoDlg
{
public:
    virtual ~ILiveVideoDlg() = default;
    virtual QWidget* GetWidget() = 0;
    // Receives the manager's WM_CAMERA_FRAME notices.
    virtual HWND GetHandle() const = 0;
    // What VlxCameraInit draws into, and the child widget it covers.
    virtual CameraFrameSink* GetDrawTarget() = 0;
    virtual QWidget* GetDrawingChild() = 0;

    virtual float GetZoom() const = 0;
    virtual void ZoomIn() = 0;
    virtual void ZoomOut() = 0;
    virtual void ZoomActual() = 0;
    virtual void ZoomFit() = 0;
    virtual void LayoutFromImageSize() = 0;
    virtual void LayoutFromShowRect() = 0;
    virtual void FitToWindow() = 0;
    virtual void FitShowRect() = 0;
    virtual void ToggleFullScreen() = 0;
    virtual void SetBackColor(int red, int green, int blue) = 0;
    virtual void GetScrollFlags(int* horizontal, int* vertical) const = 0;
};

// The transparent window over the live picture that measurements are drawn on.
class ILiveOverlayDlg
{
public:
    virtual ~ILiveOverlayDlg() = default;
    virtual QWidget* GetWidget() = 0;

    virtual void ZoomIn() = 0;
    virtual void ZoomOut() = 0;
    virtual void ZoomActual() = 0;
    virtual void ZoomFit() = 0;
    virtual void LayoutFromImageSize() = 0;
    virtual void LayoutFromShowRect() = 0;
    virtual void GetScrollFlags(int* horizontal, int* vertical) const = 0;

    // The live-video window hands its mouse input on (its own client coordinates).
    virtual void OnLButtonDown(Qt::MouseButtons buttons, QPoint point) = 0;
    virtual void OnLButtonUp(Qt::MouseButtons buttons, QPoint point) = 0;
    virtual void OnLButtonDblClk(Qt::MouseButtons buttons, QPoint point) = 0;
    virtual void OnMouseMove(Qt::MouseButtons buttons, QPoint point) = 0;

    // Receives WM_OVERLAY_REDRAW (the ruler's look changed); 0 while the overlay has no
    // window of its own, so the post is dropped.
    virtual HWND GetHandle() const { return 0; }
};

// The tool column at the right of the live picture.
class ILiveToolBarDlg
{
public:
    virtual ~ILiveToolBarDlg() = default;
    virtual QWidget* GetWidget() = 0;
    virtual void ShowZoomPercent(float zoom) = 0;
    virtual void EnableByCamera() = 0;
    // Flip toggles from the camera's current flags (cleared while it is stopped).
    virtual void UpdateFlipChecks() = 0;
    // The picture engine and the picture view take the live zoom.
    virtual void SyncViewZoom() = 0;
};

// The Capture tab page, host of the camera panels and the notification window of captures.
class ICapturePageDlg
{
public:
    virtual ~ICapturePageDlg() = default;
    virtual HWND GetHandle() const = 0;
    // Every camera panel re-reads the camera manager.
    virtual void ReloadCameraPanels() = 0;
    virtual void LayoutPanels() = 0;
    virtual void DeleteSectionHeaders() = 0;
    // Opens the section at `index` (the page's section order); nothing outside the range.
    virtual void ExpandSection(int /*index*/) { }
};

// The main camera panel: the program's one Play/Stop, resolutions, camera crop and flips.
class ICameraPanelDlg
{
public:
    virtual ~ICameraPanelDlg() = default;
    // Receives WM_CAMERA_REMOVED (1: release the camera; 0: deselect it).
    virtual HWND GetHandle() const = 0;

    virtual void TogglePlay() = 0;
    virtual void UpdateControlRanges() = 0;
    virtual void RefreshValues() = 0;
    virtual void RefreshResolutions() = 0;
    virtual void ShowExposureTime() = 0;
    virtual void CropIfRunning() = 0;
    virtual void RestoreIfRunning() = 0;
    virtual int IsCropped() const = 0;
    virtual void ToggleFlipH() = 0;
    virtual void ToggleFlipV() = 0;
    virtual void SelectFluoPreviewResolution() = 0;
    virtual void EnableCaptureButton(BOOL enable) = 0;
};

// The frame-rate bar at the top of the Capture page.
class IFrameRateDlg
{
public:
    virtual ~IFrameRateDlg() = default;
    virtual QWidget* GetWidget() = 0;
    // Receives WM_FRAME_STATS, WM_EXPOSURE_CHANGED and WM_CAMERA_STOPPED.
    virtual HWND GetHandle() const = 0;

    virtual void UpdateCameraState() = 0;
    virtual void EnableCaptureButton(BOOL enable) = 0;
    virtual void SetPlayCaption(const QString& caption) = 0;
    // The "frame rate" and "fps" labels.
    virtual void ShowRateLabels(BOOL show) = 0;
    // The capture count text; a repaint follows at once.
    virtual void ShowCountText(BOOL show) = 0;
    virtual void SetCountText(const QString& text) = 0;
};

// The capture progress panel shown in the frame-rate bar's place during a capture run.
class ICaptureProgressDlg
{
public:
    virtual ~ICaptureProgressDlg() = default;
    virtual QWidget* GetWidget() = 0;
    // Receives WM_PROGRESS_START, WM_PROGRESS_STEP and WM_PROGRESS_END.
    virtual HWND GetHandle() const = 0;
};

// The "File Save" panel: the capture action, its buttons and its capture-list worker.
class ICaptureSaveDlg
{
public:
    virtual ~ICaptureSaveDlg() = default;
    // Receives WM_CAPTURE_REQUEST and WM_CAPTURE_PROGRESS.
    virtual HWND GetHandle() const = 0;

    virtual void UpdateCameraState() = 0;
    virtual void Capture() = 0;

    // The capture-list worker of a sequence: whether it runs, a saved file handed to it
    // (under its queue's lock), and the flag that ends it.
    virtual BOOL IsListWorkerRunning() const = 0;
    virtual void QueueCapturedFile(const QString& path) = 0;
    virtual void StopListWorker() = 0;

    virtual void SetFrameCounter(int frames) = 0;
    virtual void ShowCountText(BOOL show) = 0;
    virtual void SetCountText(const QString& text) = 0;
    virtual void EnableCaptureButton(BOOL enable) = 0;
    // The Video button back to its idle look and caption, enabled or not.
    virtual void SetVideoIdle(BOOL enable) = 0;
    // The run's frame counter and stop control, disabled between runs.
    virtual void DisableRunControls() = 0;
    virtual void SetPlayCaption(const QString& caption) = 0;
    // The capture settings the panel holds; false while there is no panel to hold them,
    // so a caller never hands the manager settings nobody chose.
    virtual bool GetCaptureConfig(CaptureConfig& /*out*/) const { return false; }
};

// The "Exposure Control" panel.
class IExposureDlg
{
public:
    virtual ~IExposureDlg() = default;
    virtual void UpdateControlRanges() = 0;
    virtual void UpdateValues() = 0;
    virtual void UpdateLabels() = 0;
    // Switches long exposure on as its check box would (before the fluorescence wizard).
    virtual void EnableLongExposure() = 0;
};

// The "Color Control" panel.
class IColorAdjustDlg
{
public:
    virtual ~IColorAdjustDlg() = default;
    virtual void UpdateControlRanges() = 0;
    virtual void UpdateValues() = 0;
    virtual void UpdateLabels() = 0;
    virtual void OnWhiteBalance() = 0;
    virtual void OnBlackBalance() = 0;
};

// The "Fluorescence" panel: histogram, levels and black level.
class IHistogramDlg
{
public:
    virtual ~IHistogramDlg() = default;
    // Receives WM_HISTOGRAM_REFRESH.
    virtual HWND GetHandle() const = 0;
    virtual void UpdateControlRanges() = 0;
    virtual void UpdateValues() = 0;
    virtual void UpdateLabels() = 0;
    virtual void LoadValues() = 0;
    virtual void StartFluoWizard() = 0;
    virtual void EnableCaptureButton(BOOL enable) = 0;
};

// The "Fluorescence Color" panel.
class IDyeDlg
{
public:
    virtual ~IDyeDlg() = default;
    virtual void UpdateControlRanges() = 0;
    virtual void UpdateValues() = 0;
};

// The "Temperature" panel.
class ICoolingDlg
{
public:
    virtual ~ICoolingDlg() = default;
    virtual void UpdateControlRanges() = 0;
    virtual void UpdateTemperature() = 0;
};

// The "Parameter" panel of parameter groups.
class IParamGroupDlg
{
public:
    virtual ~IParamGroupDlg() = default;
    virtual void UpdateControls() = 0;
    virtual void RefillGroups() = 0;
    // The live toolbar's Black Ground: grey with the flag set, otherwise black, becomes the
    // background of the live window, the picture engine and the frame's bars; then the
    // flag is inverted. Returns the new flag.
    virtual BOOL ToggleBlackBackground() = 0;
};
