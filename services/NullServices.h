// Stand-ins that do nothing, for every service whose window does not exist (yet): calls
// have no effect, queries answer the neutral value, posts to their handle are dropped. The
// one exception is a registration: the strip's stand-in keeps it for the strip bound later
// (Services hands it over), so a panel made before the strip is not left out.
#pragma once

#include "services/BrowseServices.h"
#include "services/CameraServices.h"
#include "services/ShellServices.h"

#include <utility>

// ---- shell ----
class NullMainFrame final : public IMainFrame
{
public:
    // The frame has no window to place, so the widget is null. Each mode query answers 0 whatever
    // its setter was given, because the setters store nothing.
    QWidget* GetWidget() override { return nullptr; }
    void SetFullScreen(BOOL) override { }
    BOOL IsFullScreen() const override { return 0; }
    void SetComparisonMode(BOOL) override { }
    BOOL IsComparisonMode() const override { return 0; }
    void SetMultiViewMode(BOOL) override { }
    BOOL IsMultiViewMode() const override { return 0; }
    void RefreshCameraList() override { }
    // Null even right after SetPrintLayout, since that call deletes the dialog it was handed. A
    // caller therefore never finds an open layout here.
    IPrintLayoutDlg* GetPrintLayout() override { return nullptr; }
    // Nobody would delete it; the dialog is deleted at once instead of leaking.
    void SetPrintLayout(IPrintLayoutDlg* dialog) override { delete dialog; }
};

// No tab is ever selected here. SelectTab stores nothing, so GetCurrentTab keeps answering
// kCaptureTab.
class NullManageView final : public IManageView
{
public:
    int GetCurrentTab() const override { return kCaptureTab; }
    void SelectTab(int) override { }
};

class NullTitleBarDlg final : public ITitleBarDlg
{
public:
    // Unlike the other BOOL queries of these classes this one answers 1. ToggleMaximized never
    // changes it, so every call reads as maximized.
    BOOL IsMaximized() const override { return 1; }
    void ToggleMaximized() override { }
    void UpdateCameraCombo() override { }
};

class NullBackPanelDlg final : public IBackPanelDlg
{
public:
    void SetBackColor(int, int, int) override { }
    void SetHighlightColor(int, int, int) override { }
    void SetLowerColor(int, int, int) override { }
};

// No document is open behind this class.
class NullHarrowbyDoc final : public IHarrowbyDoc
{
public:
    // Every open fails with 0, whatever the path or origin.
    BOOL OnOpenDocument(const char*, OpenOrigin) override { return 0; }
    // Always kToolPan, since SetToolMode keeps nothing. The open request index likewise stays 0
    // after any SetOpenRequestIndex.
    int GetToolMode() const override { return kToolPan; }
    void SetToolMode(int) override { }
    int GetOpenRequestIndex() const override { return 0; }
    void SetOpenRequestIndex(int) override { }
    void SetIgnoreNextOpen(BOOL) override { }
};

// The view has no window. Its scroll offsets, repaints and forwarded mouse input are all dropped.
class NullHarrowbyView final : public IHarrowbyView
{
public:
    QWidget* GetWidget() override { return nullptr; }
    void UpdateScrollSizes() override { }
    void Repaint() override { }
    void SetScrollOffset(Qt::Orientation, int) override { }
    void OnLButtonDown(Qt::MouseButtons, QPoint) override { }
    void OnMouseMove(Qt::MouseButtons, QPoint) override { }
    void OnLButtonDblClk(Qt::MouseButtons, QPoint) override { }
    void OnLButtonUp(Qt::MouseButtons, QPoint) override { }
};

// ---- camera ----
class NullLiveVideoDlg final : public ILiveVideoDlg
{
public:
    QWidget* GetWidget() override { return nullptr; }
    HWND GetHandle() const override { return 0; }
    CameraFrameSink* GetDrawTarget() override { return nullptr; }
    QWidget* GetDrawingChild() override { return nullptr; }
    // 1.0 rather than 0, so a caller that multiplies or divides a size by the live zoom gets the
    // size back unchanged instead of zero or a division by zero.
    float GetZoom() const override { return 1.0f; }
    void ZoomIn() override { }
    void ZoomOut() override { }
    void ZoomActual() override { }
    void ZoomFit() override { }
    void LayoutFromImageSize() override { }
    void LayoutFromShowRect() override { }
    void FitToWindow() override { }
    void FitShowRect() override { }
    void ToggleFullScreen() override { }
    void SetBackColor(int, int, int) override { }
    // Each pointer is tested before the write, so a caller may pass null for a flag it does not
    // want. Any flag it does pass comes back as 0.
    void GetScrollFlags(int* horizontal, int* vertical) const override
    {
        if (horizontal)
            *horizontal = 0;
        if (vertical)
            *vertical = 0;
    }
};

class NullLiveOverlayDlg final : public ILiveOverlayDlg
{
public:
    QWidget* GetWidget() override { return nullptr; }
    void ZoomIn() override { }
    void ZoomOut() override { }
    void ZoomActual() override { }
    void ZoomFit() override { }
    void LayoutFromImageSize() override { }
    void LayoutFromShowRect() override { }
    // Same contract as the live-video window's version: null pointers are skipped and every flag
    // written is 0.
    void GetScrollFlags(int* horizontal, int* vertical) const override
    {
        if (horizontal)
            *horizontal = 0;
        if (vertical)
            *vertical = 0;
    }
    // The mouse input the live-video window hands on is dropped, so nothing is measured or drawn.
    void OnLButtonDown(Qt::MouseButtons, QPoint) override { }
    void OnLButtonUp(Qt::MouseButtons, QPoint) override { }
    void OnLButtonDblClk(Qt::MouseButtons, QPoint) override { }
    void OnMouseMove(Qt::MouseButtons, QPoint) override { }
};

class NullLiveToolBarDlg final : public ILiveToolBarDlg
{
public:
    QWidget* GetWidget() override { return nullptr; }
    void ShowZoomPercent(float) override { }
    void EnableByCamera() override { }
    void UpdateFlipChecks() override { }
    void SyncViewZoom() override { }
};

// ExpandSection is not overridden, so the base's empty body stands and every index is ignored.
class NullCapturePageDlg final : public ICapturePageDlg
{
public:
    HWND GetHandle() const override { return 0; }
    void ReloadCameraPanels() override { }
    void LayoutPanels() override { }
    void DeleteSectionHeaders() override { }
};

class NullCameraPanelDlg final : public ICameraPanelDlg
{
public:
    HWND GetHandle() const override { return 0; }
    void TogglePlay() override { }
    void UpdateControlRanges() override { }
    void RefreshValues() override { }
    void RefreshResolutions() override { }
    void ShowExposureTime() override { }
    void CropIfRunning() override { }
    void RestoreIfRunning() override { }
    // Reports not cropped. CropIfRunning and RestoreIfRunning keep no state, so this never becomes
    // nonzero.
    int IsCropped() const override { return 0; }
    void ToggleFlipH() override { }
    void ToggleFlipV() override { }
    void SelectFluoPreviewResolution() override { }
    void EnableCaptureButton(BOOL) override { }
};

class NullFrameRateDlg final : public IFrameRateDlg
{
public:
    QWidget* GetWidget() override { return nullptr; }
    HWND GetHandle() const override { return 0; }
    void UpdateCameraState() override { }
    void EnableCaptureButton(BOOL) override { }
    void SetPlayCaption(const QString&) override { }
    void ShowRateLabels(BOOL) override { }
    void ShowCountText(BOOL) override { }
    void SetCountText(const QString&) override { }
};

class NullCaptureProgressDlg final : public ICaptureProgressDlg
{
public:
    QWidget* GetWidget() override { return nullptr; }
    HWND GetHandle() const override { return 0; }
};

// GetCaptureConfig is not overridden. The base answers false and leaves the caller's settings
// untouched.
class NullCaptureSaveDlg final : public ICaptureSaveDlg
{
public:
    HWND GetHandle() const override { return 0; }
    void UpdateCameraState() override { }
    void Capture() override { }
    // No worker ever runs. Files queued to it and StopListWorker are dropped.
    BOOL IsListWorkerRunning() const override { return 0; }
    void QueueCapturedFile(const QString&) override { }
    void StopListWorker() override { }
    void SetFrameCounter(int) override { }
    void ShowCountText(BOOL) override { }
    void SetCountText(const QString&) override { }
    void EnableCaptureButton(BOOL) override { }
    void SetVideoIdle(BOOL) override { }
    void DisableRunControls() override { }
    void SetPlayCaption(const QString&) override { }
};

class NullExposureDlg final : public IExposureDlg
{
public:
    void UpdateControlRanges() override { }
    void UpdateValues() override { }
    void UpdateLabels() override { }
    void EnableLongExposure() override { }
};

class NullColorAdjustDlg final : public IColorAdjustDlg
{
public:
    void UpdateControlRanges() override { }
    void UpdateValues() override { }
    void UpdateLabels() override { }
    void OnWhiteBalance() override { }
    void OnBlackBalance() override { }
};

class NullHistogramDlg final : public IHistogramDlg
{
public:
    HWND GetHandle() const override { return 0; }
    void UpdateControlRanges() override { }
    void UpdateValues() override { }
    void UpdateLabels() override { }
    void LoadValues() override { }
    void StartFluoWizard() override { }
    void EnableCaptureButton(BOOL) override { }
};

class NullDyeDlg final : public IDyeDlg
{
public:
    void UpdateControlRanges() override { }
    void UpdateValues() override { }
};

class NullCoolingDlg final : public ICoolingDlg
{
public:
    void UpdateControlRanges() override { }
    void UpdateTemperature() override { }
};

class NullParamGroupDlg final : public IParamGroupDlg
{
public:
    void UpdateControls() override { }
    void RefillGroups() override { }
    // Neither the background nor the flag changes. So every call returns 0, the same value as the
    // call before.
    BOOL ToggleBlackBackground() override { return 0; }
};

// ---- browsing, image tools and measurement ----
class NullThumbnailListCtrl final : public IThumbnailListCtrl
{
public:
    void AddOrReplaceFile(const QString&, BOOL) override { }
    // The caller's vector is cleared, so it ends empty rather than keeping whatever it held
    // before.
    void CopyFilesTo(std::vector<QString>& out) const override { out.clear(); }
    // An empty path for every index, in range or not.
    std::string GetFile(int) const override { return {}; }
    QString GetFolder() const override { return {}; }
    void LoadFolder(const QString&, BOOL) override { }
    // 0 is also the answer the interface gives when a file could not go to the trash and its
    // entries stay.
    BOOL RemoveFile(const std::string&, BOOL) override { return 0; }
    void RenameFile(const std::string&, const std::string&) override { }
    void RefreshItems() override { }
    void SetPageStart(int) override { }
    int GetPageStart() const override { return 0; }
    int GetPageLength() const override { return 0; }
    int GetShownCount() const override { return 0; }
};

// It holds the registrations made before the real strip exists; the file's own comment explains
// the hand-over.
class NullThumbnailStripDlg final : public IThumbnailStripDlg
{
public:
    // The same member object on every call, alive as long as this strip is.
    IThumbnailListCtrl& GetList() override { return list_; }
    BOOL LoadFolder(const QString&) override { return 0; }
    void RefreshStrip() override { }
    void HighlightCurrentImage(BOOL) override { }
    QWidget* GetWidget() override { return nullptr; }
    int GetCurrentSlot() const override { return 0; }
    int GetCurrentPage() const override { return 0; }
    // A 0 handle is not kept, since a post to it would be dropped anyway. The same window
    // registered twice is kept twice.
    void AddListChangedReceiver(HWND window) override
    {
        if (window)
            receivers_.push_back(window);
    }
    // The windows registered so far, handed over once (to the strip being bound).
    std::vector<HWND> TakeListChangedReceivers() { return std::exchange(receivers_, {}); }

private:
    // Its queries all answer empty or 0, and its changes are dropped.
    NullThumbnailListCtrl list_;
    // Windows in the order they registered. TakeListChangedReceivers swaps in an empty vector, so
    // a second take returns nothing.
    std::vector<HWND> receivers_;
};

class NullBrowseToolBarDlg final : public IBrowseToolBarDlg
{
public:
    QWidget* GetWidget() override { return nullptr; }
    void SaveCopy() override { }
    // 0 is the same answer as a cancelled dialog, and nothing is written.
    BOOL SaveImageAs() override { return 0; }
    void EndCropMode() override { }
    void ShowZoomPercent(float) override { }
};

class NullMeasureToolDlg final : public IMeasureToolDlg
{
public:
    QWidget* GetWidget() override { return nullptr; }
    void UpdateToolStates() override { }
    void SyncToolChecks() override { }
    void ResetTools() override { }
    void DisableAllTools() override { }
};

// RedrawPicture is not overridden, so the base's empty body stands.
class NullImagePaneDlg final : public IImagePaneDlg
{
public:
    QWidget* GetWidget() override { return nullptr; }
    BOOL LoadCurrentListImage() override { return 0; }
    BOOL LoadFile(const QString&, BOOL) override { return 0; }
    void SetZoom(float) override { }
    void ZoomToFit() override { }
    // 1.0 for the same reason as the live window's zoom. SetZoom stores nothing, so this never
    // changes.
    float GetZoom() const override { return 1.0f; }
    void FlipHorizontal() override { }
    void FlipVertical() override { }
    void ReleaseImages() override { }
    // No engine, which is the null the interface allows when none could be made.
    CImageManager* GetEngine() override { return nullptr; }
};

class NullMultiViewDlg final : public IMultiViewDlg
{
public:
    QWidget* GetWidget() override { return nullptr; }
    // No pane is made for either layout, so GetPanes afterwards still returns an empty list.
    BOOL CreatePanes(int) override { return 0; }
    void LayoutPanes() override { }
    void DestroyPanes() override { }
    // Cleared, so the caller's vector ends with no panes at all.
    void GetPanes(std::vector<IImagePaneDlg*>& out) override { out.clear(); }
};

class NullBrowsePageDlg final : public IBrowsePageDlg
{
public:
    HWND GetHandle() const override { return 0; }
    void DeleteSectionHeaders() override { }
};

class NullImagePageDlg final : public IImagePageDlg
{
public:
    HWND GetHandle() const override { return 0; }
    void UpdatePanelStates() override { }
    void DeleteSectionHeaders() override { }
};

class NullImageInfoDlg final : public IImageInfoDlg
{
public:
    void ShowImageInfo() override { }
    void StoreNote() override { }
};

class NullImageFolderDlg final : public IImageFolderDlg
{
public:
    QString GetPath() const override { return {}; }
    void ShowPath(const QString&) override { }
};

// EndStitching is not overridden. The base's empty body returns at once, since no job can run
// here.
class NullImageAdjustDlg final : public IImageAdjustDlg
{
public:
    void ResetSliders() override { }
};

class NullImageLabelDlg final : public IImageLabelDlg
{
public:
    void ClearLabel() override { }
};

// EnsureLayers and GetWidget come from the base: no layer is made, and the widget is null.
class NullLayerDlg final : public ILayerDlg
{
public:
    void RefreshLayerList() override { }
};

// WaitForCombine is not overridden. It returns at once, since no combination runs here.
class NullFluoCombineDlg final : public IFluoCombineDlg
{
public:
    void OnImageOpened(const QString&) override { }
    void OnImageOpenedActive() override { }
};

class NullRulerPropDlg final : public IRulerPropDlg
{
public:
    // Returns at once without showing a dialog.
    void DoModal() override { }
};
