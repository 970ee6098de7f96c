// Recording stand-ins for the windows the camera windows call but do not own (the overlay,
// the tool bars, the bars of the Capture page, the capture panel, the shell), bound into a
// Services hub. Each call is written to one shared log in call order; messages posted to a
// stand-in's handle are logged as "post <receiver> 0x<message> <wParam> <lParam>" when they
// are delivered.
#pragma once

#include "picture/ImageManager.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/cameramgr/VlxSimulation.h"
#include "platform/ui/MessageWindow.h"
#include "services/Services.h"

#include <QString>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using CallLog = std::vector<std::string>;

// Fills a default-constructed record from the camera manager and returns it by value. The call's
// result is ignored, so if the manager does not fill the record, the record comes back as
// constructed. After the simulated camera is unplugged and removed, the tests expect its modelCode
// to read -1.
inline CameraMgrParameter ManagerRecord()
{
    CameraMgrParameter record;
    VlxCameraGetMgrParameter(&record);
    return record;
}

// A sequence of five stills a minute apart: a run the manager is still writing for as
// long as a test needs it.
inline CaptureConfig SlowSequence(const QString& folder, HWND notify)
{
    // A continuous run of five frames spaced 60000 ms apart has four gaps, so it lasts at least
    // four minutes. The manager therefore stays busy through any test that starts it, and sends
    // its notices to `notify`.
    CaptureConfig config;
    config.folder = folder.toStdString();
    config.fileName = "Seq";
    config.continuous = 1;
    config.frameCount = 5;
    config.intervalMs = 60000;
    config.notifyWnd = notify;
    return config;
}

// Same pattern as ManagerRecord, for the camera's current values. The manager call's result is
// likewise ignored.
inline CameraCurParameter CurrentValues()
{
    CameraCurParameter current;
    VlxCameraGetCurParameter(&current);
    return current;
}

// Builds the exact text LoggingWindow writes, so tests can compare entries with ==. For example,
// PostEntry("bar", WM_FRAME_STATS, 1, 25000) gives "post bar 0x", then the message id in hex, then
// " 1 25000". Both parameters are widened to long long so the single %lld format fits WPARAM and
// LPARAM whatever their width.
inline std::string PostEntry(const char* who, UINT message, WPARAM w, LPARAM l)
{
    // snprintf cuts longer text to 95 characters plus the terminator. An over-long receiver name
    // would then produce a truncated entry that no full expected string matches.
    char text[96];
    std::snprintf(
        text, sizeof text, "post %s 0x%X %lld %lld", who, message, (long long)w, (long long)l);
    return text;
}

// A window that logs what is posted to it.
class LoggingWindow : public MessageWindow
{
public:
    // Keeps a reference to the shared log and the raw name pointer, not a copy. Both must outlive
    // the window, which in practice means a string literal and a log owned by PanelFakes.
    LoggingWindow(CallLog& log, const char* name)
        : log_(log)
        , name_(name)
    { }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The entry is pushed before the base class sees the message, so every delivered message
        // is logged whether or not the base handles it. A posted message appears only after the
        // queue is pumped, which is why the tests call Pump after sending.
        log_.push_back(PostEntry(name_, message, wParam, lParam));
        return MessageWindow::WindowProc(message, wParam, lParam);
    }
    // Protected, so the classes derived from LoggingWindow push their own call entries through
    // this same reference. Their calls and their posted messages then interleave in one log.
    CallLog& log_;
    const char* name_;
};

// Zoom and layout calls only write log entries. GetScrollFlags reports whatever a test has put in
// scrollH and scrollV, and GetWidget gives no widget.
class FakeOverlay final : public ILiveOverlayDlg
{
public:
    explicit FakeOverlay(CallLog& log)
        : log_(log)
    { }
    QWidget* GetWidget() override { return nullptr; }
    void ZoomIn() override { log_.push_back("overlay.ZoomIn"); }
    void ZoomOut() override { log_.push_back("overlay.ZoomOut"); }
    void ZoomActual() override { log_.push_back("overlay.ZoomActual"); }
    void ZoomFit() override { log_.push_back("overlay.ZoomFit"); }
    void LayoutFromImageSize() override { log_.push_back("overlay.LayoutFromImageSize"); }
    void LayoutFromShowRect() override { log_.push_back("overlay.LayoutFromShowRect"); }
    // Writes through both pointers without checking them, so callers must pass two valid
    // addresses.
    void GetScrollFlags(int* horizontal, int* vertical) const override
    {
        *horizontal = scrollH;
        *vertical = scrollV;
    }
    // The button state is ignored; each handler logs its kind and point, for example "overlay.down
    // 30,40".
    void OnLButtonDown(Qt::MouseButtons, QPoint p) override { Mouse("down", p); }
    void OnLButtonUp(Qt::MouseButtons, QPoint p) override { Mouse("up", p); }
    void OnLButtonDblClk(Qt::MouseButtons, QPoint p) override { Mouse("dblclk", p); }
    void OnMouseMove(Qt::MouseButtons, QPoint p) override { Mouse("move", p); }
    int scrollH = 0;
    int scrollV = 0;

private:
    void Mouse(const char* what, QPoint p)
    {
        // The coordinates are joined by a comma with no space, matching the strings the mouse test
        // expects.
        log_.push_back("overlay." + std::string(what) + " " + std::to_string(p.x()) + ","
            + std::to_string(p.y()));
    }
    CallLog& log_;
};

class FakeLiveToolBar final : public ILiveToolBarDlg
{
public:
    explicit FakeLiveToolBar(CallLog& log)
        : log_(log)
    { }
    QWidget* GetWidget() override { return nullptr; }
    // Keeps the last zoom it was given. A test can reset shownZoom to 0 and then check that a
    // later full-screen toggle pushed the new zoom here.
    void ShowZoomPercent(float zoom) override
    {
        log_.push_back("toolbar.ShowZoomPercent");
        shownZoom = zoom;
    }
    void EnableByCamera() override { log_.push_back("toolbar.EnableByCamera"); }
    void UpdateFlipChecks() override { log_.push_back("toolbar.UpdateFlipChecks"); }
    void SyncViewZoom() override { log_.push_back("toolbar.SyncViewZoom"); }
    float shownZoom = 0.0f;

private:
    CallLog& log_;
};

// A real QWidget and a message window in one object. Posts to its handle are logged as "bar", and
// calls are logged as "bar.<method>".
class FakeFrameRateBar final : public QWidget, public LoggingWindow, public IFrameRateDlg
{
public:
    explicit FakeFrameRateBar(CallLog& log)
        : LoggingWindow(log, "bar")
    {
        // The fixed 198 x 40 size gives layout code something non-empty to measure.
        resize(198, 40);
    }
    // Returns no widget unless a test sets withWidget. This lets a test choose whether the bar
    // counts as a placed widget.
    QWidget* GetWidget() override { return withWidget ? this : nullptr; }
    // The handle comes from LoggingWindow, so anything posted to it reaches the log under "bar".
    HWND GetHandle() const override { return GetSafeHwnd(); }
    void UpdateCameraState() override { log_.push_back("bar.UpdateCameraState"); }
    void EnableCaptureButton(BOOL on) override
    {
        log_.push_back("bar.EnableCaptureButton " + std::to_string(on));
    }
    void SetPlayCaption(const QString& caption) override
    {
        log_.push_back("bar.SetPlayCaption" + caption.toStdString());
    }
    void ShowRateLabels(BOOL show) override
    {
        log_.push_back("bar.ShowRateLabels " + std::to_string(show));
    }
    void ShowCountText(BOOL show) override
    {
        log_.push_back("bar.ShowCountText " + std::to_string(show));
    }
    void SetCountText(const QString& text) override
    {
        log_.push_back("bar.SetCountText " + text.toStdString());
    }
    bool withWidget = false;
};

// Only a handle and an always-present widget. Messages posted to it are logged under "progress".
class FakeCaptureProgress final : public QWidget, public LoggingWindow, public ICaptureProgressDlg
{
public:
    explicit FakeCaptureProgress(CallLog& log)
        : LoggingWindow(log, "progress")
    {
        resize(198, 60);
    }
    QWidget* GetWidget() override { return this; }
    HWND GetHandle() const override { return GetSafeHwnd(); }
};

// Messages posted to this object are logged as "save". Capture requests from the camera show up
// here, even when frame statistics are being throttled.
class FakeCaptureSave final : public LoggingWindow, public ICaptureSaveDlg
{
public:
    explicit FakeCaptureSave(CallLog& log)
        : LoggingWindow(log, "save")
    { }
    HWND GetHandle() const override { return GetSafeHwnd(); }
    void UpdateCameraState() override { log_.push_back("save.UpdateCameraState"); }
    void Capture() override { log_.push_back("save.Capture"); }
    // Reports workerRunning, which a test sets directly; StopListWorker clears it after logging.
    BOOL IsListWorkerRunning() const override { return workerRunning; }
    void QueueCapturedFile(const QString& path) override
    {
        log_.push_back("save.QueueCapturedFile " + path.toStdString());
    }
    void StopListWorker() override
    {
        log_.push_back("save.StopListWorker");
        workerRunning = 0;
    }
    void SetFrameCounter(int frames) override
    {
        log_.push_back("save.SetFrameCounter " + std::to_string(frames));
    }
    void ShowCountText(BOOL show) override
    {
        log_.push_back("save.ShowCountText " + std::to_string(show));
    }
    void SetCountText(const QString& text) override
    {
        log_.push_back("save.SetCountText " + text.toStdString());
    }
    void EnableCaptureButton(BOOL on) override
    {
        log_.push_back("save.EnableCaptureButton " + std::to_string(on));
    }
    void SetVideoIdle(BOOL on) override
    {
        log_.push_back("save.SetVideoIdle " + std::to_string(on));
    }
    void DisableRunControls() override { log_.push_back("save.DisableRunControls"); }
    void SetPlayCaption(const QString& caption) override
    {
        // The caption is appended with no space after the method name, so an expected entry must
        // be written the same way.
        log_.push_back("save.SetPlayCaption" + caption.toStdString());
    }
    BOOL workerRunning = 0;
};

// Refresh messages are logged under "histogram" when delivered. Direct calls get their own
// "histogram.<method>" entries.
class FakeHistogram final : public LoggingWindow, public IHistogramDlg
{
public:
    explicit FakeHistogram(CallLog& log)
        : LoggingWindow(log, "histogram")
    { }
    HWND GetHandle() const override { return GetSafeHwnd(); }
    void UpdateControlRanges() override { log_.push_back("histogram.UpdateControlRanges"); }
    void UpdateValues() override { log_.push_back("histogram.UpdateValues"); }
    void UpdateLabels() override { log_.push_back("histogram.UpdateLabels"); }
    void LoadValues() override { log_.push_back("histogram.LoadValues"); }
    void StartFluoWizard() override { log_.push_back("histogram.StartFluoWizard"); }
    void EnableCaptureButton(BOOL on) override
    {
        log_.push_back("histogram.EnableCaptureButton " + std::to_string(on));
    }
};

// No window at all: this object and the colour panel below only record direct calls.
class FakeExposure final : public IExposureDlg
{
public:
    explicit FakeExposure(CallLog& log)
        : log_(log)
    { }
    void UpdateControlRanges() override { log_.push_back("exposure.UpdateControlRanges"); }
    void UpdateValues() override { log_.push_back("exposure.UpdateValues"); }
    void UpdateLabels() override { log_.push_back("exposure.UpdateLabels"); }
    void EnableLongExposure() override { log_.push_back("exposure.EnableLongExposure"); }

private:
    CallLog& log_;
};

class FakeColour final : public IColorAdjustDlg
{
public:
    explicit FakeColour(CallLog& log)
        : log_(log)
    { }
    void UpdateControlRanges() override { log_.push_back("colour.UpdateControlRanges"); }
    void UpdateValues() override { log_.push_back("colour.UpdateValues"); }
    void UpdateLabels() override { log_.push_back("colour.UpdateLabels"); }
    void OnWhiteBalance() override { log_.push_back("colour.OnWhiteBalance"); }
    void OnBlackBalance() override { log_.push_back("colour.OnBlackBalance"); }

private:
    CallLog& log_;
};

// IsMaximized reads the flag that ToggleMaximized flips. A test can set it to 0 to see whether
// entering full screen maximizes the title bar first.
class FakeTitleBar final : public ITitleBarDlg
{
public:
    explicit FakeTitleBar(CallLog& log)
        : log_(log)
    { }
    // Starts at 1 (maximized) unless a test changes it.
    BOOL IsMaximized() const override { return maximized; }
    void ToggleMaximized() override
    {
        log_.push_back("title.ToggleMaximized");
        maximized = !maximized;
    }
    void UpdateCameraCombo() override { log_.push_back("title.UpdateCameraCombo"); }
    BOOL maximized = 1;

private:
    CallLog& log_;
};

// SetFullScreen records each change and keeps the state that IsFullScreen returns. Comparison and
// multi-view always read off, and GetPrintLayout always gives null.
class FakeMainFrame final : public IMainFrame
{
public:
    explicit FakeMainFrame(CallLog& log)
        : log_(log)
    { }
    QWidget* GetWidget() override { return nullptr; }
    void SetFullScreen(BOOL on) override
    {
        log_.push_back("frame.SetFullScreen " + std::to_string(on));
        fullScreen = on;
    }
    BOOL IsFullScreen() const override { return fullScreen; }
    void SetComparisonMode(BOOL) override { }
    BOOL IsComparisonMode() const override { return 0; }
    void SetMultiViewMode(BOOL) override { }
    BOOL IsMultiViewMode() const override { return 0; }
    void RefreshCameraList() override { log_.push_back("frame.RefreshCameraList"); }
    IPrintLayoutDlg* GetPrintLayout() override { return nullptr; }
    // Takes ownership of the layout it is handed and deletes it at once, so the caller must not
    // use that pointer afterwards.
    void SetPrintLayout(IPrintLayoutDlg* dialog) override { delete dialog; }
    BOOL fullScreen = 0;

private:
    CallLog& log_;
};

class FakeMeasureTool final : public IMeasureToolDlg
{
public:
    explicit FakeMeasureTool(CallLog& log)
        : log_(log)
    { }
    QWidget* GetWidget() override { return nullptr; }
    void UpdateToolStates() override { log_.push_back("measure.UpdateToolStates"); }
    void SyncToolChecks() override { }
    void ResetTools() override { }
    void DisableAllTools() override { log_.push_back("measure.DisableAllTools"); }

private:
    CallLog& log_;
};

// Only UpdateScrollSizes and Repaint are logged. A test leaving full screen can therefore check
// that the picture view is resized and then repainted, in that order.
class FakePictureView final : public IHarrowbyView
{
public:
    explicit FakePictureView(CallLog& log)
        : log_(log)
    { }
    QWidget* GetWidget() override { return nullptr; }
    void UpdateScrollSizes() override { log_.push_back("view.UpdateScrollSizes"); }
    void Repaint() override { log_.push_back("view.Repaint"); }
    void SetScrollOffset(Qt::Orientation, int) override { }
    void OnLButtonDown(Qt::MouseButtons, QPoint) override { }
    void OnMouseMove(Qt::MouseButtons, QPoint) override { }
    void OnLButtonDblClk(Qt::MouseButtons, QPoint) override { }
    void OnLButtonUp(Qt::MouseButtons, QPoint) override { }

private:
    CallLog& log_;
};

// Opens as the document would: the path into the picture engine.
class FakeDocument final : public IHarrowbyDoc
{
public:
    FakeDocument(CallLog& log, CImageManager& engine)
        : log_(log)
        , engine_(engine)
    { }
    // Logs whether the engine had an open notify set at the moment of the call, then keeps the
    // path (empty for null). It loads through the real engine and succeeds when LoadImage returns
    // non-zero.
    BOOL OnOpenDocument(const char* path, OpenOrigin) override
    {
        log_.push_back(
            std::string("doc.OnOpenDocument notify=") + (engine_.GetOpenNotify() ? "1" : "0"));
        openedPath = path ? path : "";
        return engine_.LoadImage(path, 1) != 0;
    }
    int GetToolMode() const override { return toolMode; }
    void SetToolMode(int mode) override { toolMode = mode; }
    int GetOpenRequestIndex() const override { return 0; }
    void SetOpenRequestIndex(int) override { }
    void SetIgnoreNextOpen(BOOL) override { }
    // Pan by default. Only after a test switches to kToolMeasure does the live window pass plain
    // mouse moves on to the overlay.
    int toolMode = kToolPan;
    std::string openedPath;

private:
    CallLog& log_;
    CImageManager& engine_;
};

class FakeThumbnailList final : public IThumbnailListCtrl
{
public:
    explicit FakeThumbnailList(CallLog& log)
        : log_(log)
    { }
    // The only list call that is logged; the path and the refresh flag are joined with a space.
    void AddOrReplaceFile(const QString& path, BOOL refresh) override
    {
        log_.push_back(
            "list.AddOrReplaceFile " + path.toStdString() + " " + std::to_string(refresh));
    }
    // Always reports an empty list by clearing whatever the caller passed in.
    void CopyFilesTo(std::vector<QString>& out) const override { out.clear(); }
    std::string GetFile(int) const override { return {}; }
    QString GetFolder() const override { return {}; }
    void LoadFolder(const QString&, BOOL) override { }
    BOOL RemoveFile(const std::string&, BOOL) override { return 0; }
    void RenameFile(const std::string&, const std::string&) override { }
    void RefreshItems() override { }
    void SetPageStart(int) override { }
    int GetPageStart() const override { return 0; }
    int GetPageLength() const override { return 0; }
    int GetShownCount() const override { return 0; }

private:
    CallLog& log_;
};

class FakeThumbnailStrip final : public IThumbnailStripDlg
{
public:
    // The strip owns its list and passes it the same log, so list calls and strip calls share one
    // order.
    explicit FakeThumbnailStrip(CallLog& log)
        : log_(log)
        , list_(log)
    { }
    IThumbnailListCtrl& GetList() override { return list_; }
    BOOL LoadFolder(const QString&) override { return 0; }
    void RefreshStrip() override { log_.push_back("strip.RefreshStrip"); }
    void HighlightCurrentImage(BOOL) override { }
    QWidget* GetWidget() override { return nullptr; }
    int GetCurrentSlot() const override { return 0; }
    int GetCurrentPage() const override { return 0; }
    void AddListChangedReceiver(HWND) override { }

private:
    CallLog& log_;
    FakeThumbnailList list_;
};

// One object serves as the layer panel, image page and comparison pane. PanelFakes binds it three
// times, and each role logs under its own prefix.
class FakeSimple final : public ILayerDlg, public IImagePageDlg, public IImagePaneDlg
{
public:
    explicit FakeSimple(CallLog& log)
        : log_(log)
    { }
    void RefreshLayerList() override { log_.push_back("layers.RefreshLayerList"); }
    HWND GetHandle() const override { return 0; }
    void UpdatePanelStates() override { log_.push_back("imagepage.UpdatePanelStates"); }
    void DeleteSectionHeaders() override { }
    QWidget* GetWidget() override { return nullptr; }
    BOOL LoadCurrentListImage() override { return 0; }
    BOOL LoadFile(const QString&, BOOL) override { return 0; }
    void SetZoom(float) override { log_.push_back("pane.SetZoom"); }
    void ZoomToFit() override { }
    float GetZoom() const override { return 1.0f; }
    void FlipHorizontal() override { }
    void FlipVertical() override { }
    void ReleaseImages() override { }
    CImageManager* GetEngine() override { return nullptr; }

private:
    CallLog& log_;
};

// Reloads the main camera panel as the page does (the other panels are not there).
class FakeCapturePage final : public ICapturePageDlg
{
public:
    FakeCapturePage(CallLog& log, Services& services)
        : log_(log)
        , services_(services)
    { }
    HWND GetHandle() const override { return 0; }
    // Mirrors the page by refreshing ranges, values and resolutions on the camera panel, in that
    // order. PanelFakes does not bind a camera panel, so a test must bind one before this runs.
    void ReloadCameraPanels() override
    {
        log_.push_back("page.ReloadCameraPanels");
        services_.CameraPanel().UpdateControlRanges();
        services_.CameraPanel().RefreshValues();
        services_.CameraPanel().RefreshResolutions();
    }
    void LayoutPanels() override { }
    void DeleteSectionHeaders() override { }

private:
    CallLog& log_;
    Services& services_;
};

// Every stand-in, bound into `services` for the life of this object.
struct PanelFakes
{
    // Members are built in declaration order. services_ and log come before every fake, so each
    // fake receives a log that already exists. Moving log below them would hand the fakes an
    // unconstructed vector.
    PanelFakes(Services& services, CImageManager& engine)
        : services_(services)
        , overlay(log)
        , toolBar(log)
        , frameRate(log)
        , progress(log)
        , save(log)
        , histogram(log)
        , exposure(log)
        , colour(log)
        , title(log)
        , frame(log)
        , measure(log)
        , view(log)
        , document(log, engine)
        , strip(log)
        , simple(log)
        , page(log, services)
    {
        // Every fake except the Capture page is bound here. The page is bound only through
        // BindPage, so tests that use the real page keep it.
        services.BindLiveOverlay(&overlay);
        services.BindLiveToolBar(&toolBar);
        services.BindFrameRateBar(&frameRate);
        services.BindCaptureProgress(&progress);
        services.BindCaptureSave(&save);
        services.BindHistogramPanel(&histogram);
        services.BindExposurePanel(&exposure);
        services.BindColorPanel(&colour);
        services.BindTitleBar(&title);
        services.BindMainFrame(&frame);
        services.BindMeasureToolBar(&measure);
        services.BindPictureView(&view);
        services.BindDocument(&document);
        services.BindThumbnailStrip(&strip);
        services.BindLayerPanel(&simple);
        services.BindImagePage(&simple);
        services.BindComparisonPane(&simple);
    }

    // The Capture page stand-in, for tests without the real page.
    void BindPage() { services_.BindCapturePage(&page); }
    ~PanelFakes()
    {
        // Every binding is cleared so that Services holds no pointer to a fake that is about to be
        // destroyed.
        services_.BindLiveOverlay(nullptr);
        services_.BindLiveToolBar(nullptr);
        services_.BindFrameRateBar(nullptr);
        services_.BindCaptureProgress(nullptr);
        services_.BindCaptureSave(nullptr);
        services_.BindHistogramPanel(nullptr);
        services_.BindExposurePanel(nullptr);
        services_.BindColorPanel(nullptr);
        services_.BindTitleBar(nullptr);
        services_.BindMainFrame(nullptr);
        services_.BindMeasureToolBar(nullptr);
        services_.BindPictureView(nullptr);
        services_.BindDocument(nullptr);
        services_.BindThumbnailStrip(nullptr);
        services_.BindLayerPanel(nullptr);
        services_.BindImagePage(nullptr);
        services_.BindComparisonPane(nullptr);
        // The page binding is cleared only if it still points at this fake, so a real page bound
        // by the test is left alone.
        if (&services_.CapturePage() == &page)
            services_.BindCapturePage(nullptr);
    }

    // The entries that begin with `prefix`, in order.
    std::vector<std::string> Only(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& entry : log)
            if (entry.rfind(prefix, 0) == 0)
                found.push_back(entry);
        return found;
    }
    bool Has(const std::string& entry) const
    {
        // Exact whole-entry match; a prefix is not enough.
        return std::find(log.begin(), log.end(), entry) != log.end();
    }
    // Whether `entries` appear in the log in this order (others may stand between).
    bool InOrder(const std::vector<std::string>& entries) const
    {
        auto at = log.begin();
        for (const std::string& entry : entries) {
            // Each search starts just past the previous match. Repeating an entry therefore
            // requires that many occurrences, and an empty list of entries is always in order.
            at = std::find(at, log.end(), entry);
            if (at == log.end())
                return false;
            ++at;
        }
        return true;
    }

    Services& services_;
    // Must stay declared before the fakes, which capture a reference to it during construction.
    CallLog log;
    FakeOverlay overlay;
    FakeLiveToolBar toolBar;
    FakeFrameRateBar frameRate;
    FakeCaptureProgress progress;
    FakeCaptureSave save;
    FakeHistogram histogram;
    FakeExposure exposure;
    FakeColour colour;
    FakeTitleBar title;
    FakeMainFrame frame;
    FakeMeasureTool measure;
    FakePictureView view;
    FakeDocument document;
    FakeThumbnailStrip strip;
    FakeSimple simple;
    FakeCapturePage page;
};
