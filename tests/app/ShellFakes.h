// Recording stand-ins for the panels the shell calls: every call is written to one shared
// log as "Role.Method", so a test can check which calls were made and in what order.
#pragma once

#include "platform/cameramgr/CameraFrameSink.h"
#include "platform/ui/MessageWindow.h"
#include "services/Services.h"

#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

using CallLog = std::vector<std::string>;

// While alive, the user's folders lie in a home of the test's own, so the data folder a
// frame makes (and whatever is found in its place) belongs to that test alone.
class PrivateHome
{
public:
    // The temporary folder is made before HOME is read and saved, because members are built in
    // declaration order (home_ before saved_); HOME is then pointed at that folder for everything
    // that runs while this object lives.
    PrivateHome()
        : saved_(qgetenv("HOME"))
    {
        qputenv("HOME", home_.path().toLocal8Bit());
    }
    // HOME is put back in the destructor body, before the members are destroyed, so HOME never
    // names the temporary folder after it has been removed.
    ~PrivateHome() { qputenv("HOME", saved_); }
    QString Path() const { return home_.path(); }

private:
    QTemporaryDir home_;
    QByteArray saved_;
};

// Counts whole-string matches only, arguments included: "Browse.LoadFolder(/a)" does not count a
// "Browse.LoadFolder(/b)" entry; a call never made gives 0.
inline long CountOf(const CallLog& log, const std::string& call)
{
    return std::count(log.begin(), log.end(), call);
}

// Where a call sits in the log (-1 when absent); for order checks.
inline long PositionOf(const CallLog& log, const std::string& call)
{
    // Only the first occurrence is reported: for the log {"A.x", "B.y", "A.x"}, PositionOf(log,
    // "A.x") is 0 while CountOf gives 2.
    const auto found = std::find(log.begin(), log.end(), call);
    return found == log.end() ? -1 : long(found - log.begin());
}

// Every fake writes through a reference to one log the test owns, so the log must outlive all
// fakes built on it, and the entries of different fakes interleave in call order.
class FakeBase
{
public:
    FakeBase(CallLog& log, std::string role)
        : log_(log)
        , role_(std::move(role))
    { }

protected:
    // Entries read "<role>.<method>", for example "Browse.LoadFolder(/tmp/x)"; a const method can
    // still append because the log is reached through a reference.
    void Record(const std::string& method) const { log_.push_back(role_ + "." + method); }

private:
    CallLog& log_;
    std::string role_;
};

// A fake with a window: it receives posted messages and records them too.
class FakeWindow : public FakeBase, public QWidget, public MessageWindow
{
public:
    FakeWindow(CallLog& log, std::string role)
        : FakeBase(log, std::move(role))
    { }
    // The handle that the roles' GetHandle overrides hand out, so messages the shell posts to a
    // fake come back through WindowProc.
    HWND Handle() const { return GetSafeHwnd(); }

protected:
    // Each message is logged with its three numbers before MessageWindow handles it as usual;
    // message 1024 with wParam 2 and lParam 0 on the camera panel becomes
    // "CameraPanel.message(1024,2,0)".
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        Record("message(" + std::to_string(message) + "," + std::to_string(std::intptr_t(wParam))
            + "," + std::to_string(lParam) + ")");
        return MessageWindow::WindowProc(message, wParam, lParam);
    }
};

// Each command is logged under "CameraPanel"; only GetHandle and IsCropped return anything, and
// neither is logged.
class FakeCameraPanel final : public FakeWindow, public ICameraPanelDlg
{
public:
    explicit FakeCameraPanel(CallLog& log)
        : FakeWindow(log, "CameraPanel")
    { }
    HWND GetHandle() const override { return Handle(); }
    void TogglePlay() override { Record("TogglePlay"); }
    void UpdateControlRanges() override { Record("UpdateControlRanges"); }
    void RefreshValues() override { Record("RefreshValues"); }
    void RefreshResolutions() override { Record("RefreshResolutions"); }
    void ShowExposureTime() override { Record("ShowExposureTime"); }
    void CropIfRunning() override { Record("CropIfRunning"); }
    void RestoreIfRunning() override { Record("RestoreIfRunning"); }
    // Always reports the picture as not cropped, so code that branches on cropping always takes
    // the uncropped path.
    int IsCropped() const override { return 0; }
    void ToggleFlipH() override { Record("ToggleFlipH"); }
    void ToggleFlipV() override { Record("ToggleFlipV"); }
    void SelectFluoPreviewResolution() override { Record("SelectFluoPreviewResolution"); }
    void EnableCaptureButton(BOOL on) override
    {
        // The flag is logged as a number: EnableCaptureButton(TRUE) becomes
        // "CameraPanel.EnableCaptureButton(1)".
        Record("EnableCaptureButton(" + std::to_string(on) + ")");
    }
};

class FakeLiveVideo final : public FakeWindow, public ILiveVideoDlg
{
public:
    explicit FakeLiveVideo(CallLog& log, QWidget* parent = nullptr)
        : FakeWindow(log, "LiveVideo")
    {
        // A null parent leaves the fake a top-level widget; a given parent puts it in that
        // parent's widget tree.
        setParent(parent);
    }
    // A test may set this before the code under test asks; GetZoom returns it unchanged, 0.5 by
    // default.
    float zoom = 0.5f;
    QWidget* GetWidget() override { return this; }
    HWND GetHandle() const override { return Handle(); }
    // No frame sink is offered, so nothing the camera sends is drawn through this fake.
    CameraFrameSink* GetDrawTarget() override { return nullptr; }
    QWidget* GetDrawingChild() override { return this; }
    float GetZoom() const override { return zoom; }
    void ZoomIn() override { Record("ZoomIn"); }
    void ZoomOut() override { Record("ZoomOut"); }
    void ZoomActual() override { Record("ZoomActual"); }
    void ZoomFit() override { Record("ZoomFit"); }
    void LayoutFromImageSize() override { Record("LayoutFromImageSize"); }
    void LayoutFromShowRect() override { Record("LayoutFromShowRect"); }
    void FitToWindow() override { Record("FitToWindow"); }
    void FitShowRect() override { Record("FitShowRect"); }
    void ToggleFullScreen() override { Record("ToggleFullScreen"); }
    void SetBackColor(int, int, int) override { Record("SetBackColor"); }
    // Reports no scrollbars on either axis; both pointers are written, so neither may be null.
    void GetScrollFlags(int* h, int* v) const override
    {
        *h = 0;
        *v = 0;
    }
};

class FakeLiveOverlay final : public FakeWindow, public ILiveOverlayDlg
{
public:
    explicit FakeLiveOverlay(CallLog& log, QWidget* parent = nullptr)
        : FakeWindow(log, "LiveOverlay")
    {
        // Same parenting rule as the live-video fake.
        setParent(parent);
    }
    QWidget* GetWidget() override { return this; }
    void ZoomIn() override { Record("ZoomIn"); }
    void ZoomOut() override { Record("ZoomOut"); }
    void ZoomActual() override { Record("ZoomActual"); }
    void ZoomFit() override { Record("ZoomFit"); }
    void LayoutFromImageSize() override { Record("LayoutFromImageSize"); }
    void LayoutFromShowRect() override { Record("LayoutFromShowRect"); }
    void GetScrollFlags(int* h, int* v) const override
    {
        *h = 0;
        *v = 0;
    }
    // Mouse calls are logged by name only; the buttons and the point are not kept.
    void OnLButtonDown(Qt::MouseButtons, QPoint) override { Record("OnLButtonDown"); }
    void OnLButtonUp(Qt::MouseButtons, QPoint) override { Record("OnLButtonUp"); }
    void OnLButtonDblClk(Qt::MouseButtons, QPoint) override { Record("OnLButtonDblClk"); }
    void OnMouseMove(Qt::MouseButtons, QPoint) override { Record("OnMouseMove"); }
};

class FakeLiveToolBar final : public FakeWindow, public ILiveToolBarDlg
{
public:
    explicit FakeLiveToolBar(CallLog& log, QWidget* parent = nullptr)
        : FakeWindow(log, "LiveToolBar")
    {
        setParent(parent);
    }
    QWidget* GetWidget() override { return this; }
    void ShowZoomPercent(float zoom) override
    {
        // The zoom is shown as a whole percent, truncated: 0.5 is logged as "ShowZoomPercent(50)"
        // and 0.333 as "ShowZoomPercent(33)".
        Record("ShowZoomPercent(" + std::to_string(int(zoom * 100)) + ")");
    }
    void EnableByCamera() override { Record("EnableByCamera"); }
    void UpdateFlipChecks() override { Record("UpdateFlipChecks"); }
    void SyncViewZoom() override { Record("SyncViewZoom"); }
};

// Roles whose calls only need recording.
class FakeCapturePanels final : public FakeBase,
                                public ICaptureSaveDlg,
                                public IFrameRateDlg,
                                public IImagePageDlg
{
public:
    // One object stands in for three roles, all logged as "Panels."; most of its methods neither
    // log nor act, so a test sees only Capture, UpdateCameraState, UpdatePanelStates and
    // DeleteSectionHeaders.
    explicit FakeCapturePanels(CallLog& log)
        : FakeBase(log, "Panels")
    { }
    // ICaptureSaveDlg
    HWND GetHandle() const override { return 0; }
    void UpdateCameraState() override { Record("UpdateCameraState"); }
    void Capture() override { Record("Capture"); }
    // The list worker is always reported idle, so code that waits for it never has to wait.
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
    // IFrameRateDlg
    QWidget* GetWidget() override { return nullptr; }
    void ShowRateLabels(BOOL) override { }
    // IImagePageDlg
    void UpdatePanelStates() override { Record("UpdatePanelStates"); }
    void DeleteSectionHeaders() override { Record("DeleteSectionHeaders"); }
};

class FakeBrowsePanels final : public FakeBase,
                               public IThumbnailStripDlg,
                               public IBrowseToolBarDlg,
                               public IMeasureToolDlg,
                               public IImageInfoDlg,
                               public IImageAdjustDlg,
                               public IImageLabelDlg,
                               public ILayerDlg,
                               public IFluoCombineDlg,
                               public IMultiViewDlg
{
public:
    // One object stands in for nine roles, all logged as "Browse."; where several bases declare
    // the same method, such as GetWidget, the one override serves all of them.
    explicit FakeBrowsePanels(CallLog& log)
        : FakeBase(log, "Browse")
    { }
    // What Save As answers: the picture was written, or the dialog was cancelled.
    BOOL saveAsWrites = 1;
    // IThumbnailStripDlg
    IThumbnailListCtrl& GetList() override { return list_; }
    // The folder path is logged exactly as given, and 0 is returned whatever the folder holds.
    BOOL LoadFolder(const QString& folder) override
    {
        Record("LoadFolder(" + folder.toStdString() + ")");
        return 0;
    }
    void RefreshStrip() override { Record("RefreshStrip"); }
    void HighlightCurrentImage(BOOL force) override
    {
        Record("HighlightCurrentImage(" + std::to_string(force) + ")");
    }
    // The strip always reports slot 0 on page 0.
    int GetCurrentSlot() const override { return 0; }
    int GetCurrentPage() const override { return 0; }
    void AddListChangedReceiver(HWND) override { }
    // IBrowseToolBarDlg and IMeasureToolDlg (and the strip's window)
    QWidget* GetWidget() override { return nullptr; }
    void SaveCopy() override { Record("SaveCopy"); }
    // The call is logged first, then the result the test chose in saveAsWrites is returned;
    // setting it to 0 makes the caller see a cancelled dialog.
    BOOL SaveImageAs() override
    {
        Record("SaveImageAs");
        return saveAsWrites;
    }
    void EndCropMode() override { Record("EndCropMode"); }
    void ShowZoomPercent(float) override { Record("ShowZoomPercent"); }
    void UpdateToolStates() override { Record("UpdateToolStates"); }
    void SyncToolChecks() override { Record("SyncToolChecks"); }
    void ResetTools() override { Record("ResetTools"); }
    void DisableAllTools() override { Record("DisableAllTools"); }
    // The panels of the pages
    void ShowImageInfo() override { Record("ShowImageInfo"); }
    void StoreNote() override { Record("StoreNote"); }
    void ResetSliders() override { Record("ResetSliders"); }
    void EndStitching() override { Record("EndStitching"); }
    void ClearLabel() override { Record("ClearLabel"); }
    void RefreshLayerList() override { Record("RefreshLayerList"); }
    // The path is logged as given, so a test can match the exact file that was opened.
    void OnImageOpened(const QString& path) override
    {
        Record("OnImageOpened(" + path.toStdString() + ")");
    }
    void OnImageOpenedActive() override { Record("OnImageOpenedActive"); }
    void WaitForCombine() override { Record("WaitForCombine"); }
    // IMultiViewDlg
    BOOL CreatePanes(int type) override
    {
        // Every pane type is accepted: the type is logged and 1 is returned, so callers carry on
        // as if the panes were made.
        Record("CreatePanes(" + std::to_string(type) + ")");
        return 1;
    }
    void LayoutPanes() override { Record("LayoutPanes"); }
    void DestroyPanes() override { Record("DestroyPanes"); }
    // Always hands back an empty list, even after CreatePanes, so code that walks the panes finds
    // none.
    void GetPanes(std::vector<IImagePaneDlg*>& out) override { out.clear(); }

    // Binds every role above.
    void BindTo(Services& services)
    {
        // The shown tests call BindTo before InitInstance, so the start-up already reaches this
        // fake for the strip, the toolbars and the page panels.
        services.BindThumbnailStrip(this);
        services.BindBrowseToolBar(this);
        services.BindMeasureToolBar(this);
        services.BindImageInfoPanel(this);
        services.BindImageAdjustPanel(this);
        services.BindImageLabelPanel(this);
        services.BindLayerPanel(this);
        services.BindFluoCombinePanel(this);
        services.BindMultiView(this);
    }

private:
    // GetList returns a reference to this member, so that reference stays valid only while the
    // fake lives.
    NullThumbnailListCtrl list_;
};

// Only UpdateScrollSizes and Repaint are logged; scrolling and mouse input are accepted and
// dropped.
class FakePictureView final : public FakeBase, public IHarrowbyView
{
public:
    explicit FakePictureView(CallLog& log)
        : FakeBase(log, "View")
    { }
    QWidget* GetWidget() override { return nullptr; }
    void UpdateScrollSizes() override { Record("UpdateScrollSizes"); }
    void Repaint() override { Record("Repaint"); }
    void SetScrollOffset(Qt::Orientation, int) override { }
    void OnLButtonDown(Qt::MouseButtons, QPoint) override { }
    void OnMouseMove(Qt::MouseButtons, QPoint) override { }
    void OnLButtonDblClk(Qt::MouseButtons, QPoint) override { }
    void OnLButtonUp(Qt::MouseButtons, QPoint) override { }
};

class FakePrintLayout final : public FakeBase, public IPrintLayoutDlg
{
public:
    // The flag pointer may be null; otherwise it must outlive the fake, and it lets a test see
    // whether the code under test destroyed the dialog.
    FakePrintLayout(CallLog& log, bool* deleted)
        : FakeBase(log, "PrintLayout")
        , deleted_(deleted)
    { }
    ~FakePrintLayout() override
    {
        // The flag is set only on destruction, so it stays false for as long as the dialog is
        // alive.
        if (deleted_)
            *deleted_ = true;
    }
    // Each added image is logged with its path, so repeated adds of one path appear as separate
    // entries.
    void AddImage(const QString& path) override { Record("AddImage(" + path.toStdString() + ")"); }

private:
    bool* deleted_;
};

// A main frame and tab view whose print layout and tab a test sets.
class FakeFrame final : public IMainFrame, public IManageView
{
public:
    // SelectTab writes this field and GetCurrentTab reads it, so a selected tab is reported back
    // at once.
    int tab = kCaptureTab;
    // The frame never deletes this dialog; SetPrintLayout replaces the pointer without deleting
    // the one it held.
    IPrintLayoutDlg* printLayout = nullptr;

    QWidget* GetWidget() override { return nullptr; }
    // The mode setters are ignored and their getters always answer 0, so asking for full screen
    // after setting it still returns 0.
    void SetFullScreen(BOOL) override { }
    BOOL IsFullScreen() const override { return 0; }
    void SetComparisonMode(BOOL) override { }
    BOOL IsComparisonMode() const override { return 0; }
    void SetMultiViewMode(BOOL) override { }
    BOOL IsMultiViewMode() const override { return 0; }
    void RefreshCameraList() override { }
    IPrintLayoutDlg* GetPrintLayout() override { return printLayout; }
    void SetPrintLayout(IPrintLayoutDlg* dialog) override { printLayout = dialog; }
    int GetCurrentTab() const override { return tab; }
    void SelectTab(int selected) override { tab = selected; }
};
