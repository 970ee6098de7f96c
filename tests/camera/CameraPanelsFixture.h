// What the tests of the Capture page's exposure, colour, histogram and dye panels and the
// fluorescence wizard share: the simulated manager in deterministic mode with one model,
// a drawing target for it, and logging stand-ins for the main panel and the live window.
#pragma once

#include "picture/ImageManager.h"
#include "platform/cameramgr/CameraFrameSink.h"
#include "platform/cameramgr/CameraManager.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/cameramgr/VlxSimulation.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TickClock.h"
#include "resources/MessageIds.h"
#include "services/Services.h"
#include "support/WidgetTestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using CallLog = std::vector<std::string>;

// Each call reads a fresh copy of the simulated manager's record through VlxCameraGetMgrParameter.
// Tests call it after acting and read fields such as stopped from the result.
inline CameraMgrParameter ManagerRecord()
{
    CameraMgrParameter record;
    VlxCameraGetMgrParameter(&record);
    return record;
}

// Like ManagerRecord, but reads the manager's current parameter values into a new record on each
// call.
inline CameraCurParameter CurrentValues()
{
    CameraCurParameter current;
    VlxCameraGetCurParameter(&current);
    return current;
}

// The frame-rate bar: logs what is posted to it as "post bar 0x<message>".
class LoggedFrameRateBar final : public MessageWindow, public IFrameRateDlg
{
public:
    // Only a reference to the log is kept, so the log must outlive the bar. The fixture declares
    // log before bar, which gives that order.
    explicit LoggedFrameRateBar(CallLog& log)
        : log_(log)
    { }
    QWidget* GetWidget() override { return nullptr; }
    HWND GetHandle() const override { return GetSafeHwnd(); }
    void UpdateCameraState() override { }
    void EnableCaptureButton(BOOL) override { }
    void SetPlayCaption(const QString&) override { }
    void ShowRateLabels(BOOL) override { }
    void ShowCountText(BOOL) override { }
    void SetCountText(const QString&) override { }

protected:
    // Every message that reaches the window is logged with its number in upper-case hex, then
    // passed to the base handler so default handling still runs. Posts rebuilds the same text with
    // QString::number(message, 16).toUpper(), so the two formats must stay in step. For example,
    // 0x4A is logged as "post bar 0x4A".
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The 48 bytes hold the 11-character prefix plus at most eight hex digits of a 32-bit
        // message and the terminator.
        char text[48];
        std::snprintf(text, sizeof text, "post bar 0x%X", message);
        log_.push_back(text);
        return MessageWindow::WindowProc(message, wParam, lParam);
    }

private:
    CallLog& log_;
};

class LoggedCapturePage final : public ICapturePageDlg
{
public:
    explicit LoggedCapturePage(CallLog& log)
        : log_(log)
    { }
    HWND GetHandle() const override { return 0; }
    // Of this page's calls, only ReloadCameraPanels leaves a trace; the others do nothing.
    void ReloadCameraPanels() override { log_.push_back("page.ReloadCameraPanels"); }
    void LayoutPanels() override { }
    void DeleteSectionHeaders() override { }

private:
    CallLog& log_;
};

class LoggedExposure final : public IExposureDlg
{
public:
    explicit LoggedExposure(CallLog& log)
        : log_(log)
    { }
    void UpdateControlRanges() override { }
    void UpdateValues() override { }
    void UpdateLabels() override { }
    // Besides logging, this switches the simulated manager's long-exposure state on, so a test can
    // check both the call and its effect.
    void EnableLongExposure() override
    {
        log_.push_back("exposure.EnableLongExposure");
        VlxCameraSetLongExposureState(1);
    }

private:
    CallLog& log_;
};

class LoggedHistogram final : public IHistogramDlg
{
public:
    explicit LoggedHistogram(CallLog& log)
        : log_(log)
    { }
    HWND GetHandle() const override { return 0; }
    void UpdateControlRanges() override { }
    void UpdateValues() override { }
    void UpdateLabels() override { }
    void LoadValues() override { log_.push_back("histogram.LoadValues"); }
    void StartFluoWizard() override { }
    void EnableCaptureButton(BOOL) override { }

private:
    CallLog& log_;
};

// Every frame it receives is dropped; it serves as a draw target where no test inspects frames.
class NullFrameSink final : public CameraFrameSink
{
public:
    void FrameArrived() override { }
};

// The main camera panel as far as these panels call it; Play really stops and starts.
class FakeMainPanel final : public ICameraPanelDlg
{
public:
    FakeMainPanel(CallLog& log, CameraFrameSink& sink)
        : log_(log)
        , sink_(sink)
    { }
    HWND GetHandle() const override { return 0; }
    // The manager record is read afresh on each call. If the camera is stopped, it is started at
    // the record's preview resolution into the fixture's sink, with the same last two arguments as
    // UseCamera; otherwise it is shut down. Two calls in a row therefore return the camera to its
    // first state.
    void TogglePlay() override
    {
        log_.push_back("main.TogglePlay");
        CameraMgrParameter record;
        VlxCameraGetMgrParameter(&record);
        if (record.stopped)
            VlxCameraInit(record.previewResolution, &sink_, 0, 1);
        else
            VlxCameraUnInit();
    }
    void UpdateControlRanges() override { log_.push_back("main.UpdateControlRanges"); }
    void RefreshValues() override { log_.push_back("main.RefreshValues"); }
    void RefreshResolutions() override { log_.push_back("main.RefreshResolutions"); }
    void ShowExposureTime() override { }
    void CropIfRunning() override { }
    void RestoreIfRunning() override { }
    int IsCropped() const override { return 0; }
    void ToggleFlipH() override { }
    void ToggleFlipV() override { }
    void SelectFluoPreviewResolution() override
    {
        log_.push_back("main.SelectFluoPreviewResolution");
    }
    void EnableCaptureButton(BOOL) override { }

private:
    CallLog& log_;
    CameraFrameSink& sink_;
};

// The live-video window: a widget with a drawing child at (10, 20).
class FakeLiveVideo final : public ILiveVideoDlg
{
public:
    // window_ must be built before child_ because child_ takes its address. The member order below
    // (window_, then child_) guarantees that.
    FakeLiveVideo(CallLog& log, QWidget* host)
        : log_(log)
        , window_(host)
        , child_(&window_)
    {
        // The 400 by 300 window holds a 340 by 255 drawing child whose top-left corner is at (10,
        // 20).
        window_.setGeometry(0, 0, 400, 300);
        child_.setGeometry(10, 20, 340, 255);
    }
    QWidget* GetWidget() override { return &window_; }
    HWND GetHandle() const override { return 0; }
    // Frames drawn here go to a NullFrameSink and are discarded.
    CameraFrameSink* GetDrawTarget() override { return &sink_; }
    QWidget* GetDrawingChild() override { return &child_; }
    float GetZoom() const override { return 1.0f; }
    void ZoomIn() override { }
    void ZoomOut() override { }
    void ZoomActual() override { }
    void ZoomFit() override { }
    void LayoutFromImageSize() override { log_.push_back("live.LayoutFromImageSize"); }
    void LayoutFromShowRect() override { }
    void FitToWindow() override { log_.push_back("live.FitToWindow"); }
    void FitShowRect() override { }
    void ToggleFullScreen() override { }
    void SetBackColor(int, int, int) override { }
    // Both flags are always zero, so the window never reports scroll bars.
    void GetScrollFlags(int* horizontal, int* vertical) const override
    {
        *horizontal = 0;
        *vertical = 0;
    }
    NullFrameSink sink_;

private:
    CallLog& log_;
    QWidget window_;
    QWidget child_;
};

class CameraPanelsTest : public ::testing::Test
{
protected:
    // All six bindings are cleared first, including the exposure and histogram panels that tests
    // bind themselves. Then the simulation is reset to no camera, so each test starts from the
    // same state.
    void TearDown() override
    {
        Unbind();
        VlxSimReset({"none", false, true, {}});
    }

    // A deterministic manager with one camera of model `key` ("none": no camera); the
    // camera plays when asked.
    void UseCamera(const std::string& key, bool play)
    {
        // Apart from the model key, the reset settings match those TearDown uses.
        VlxSimReset({key, false, true, {}});
        if (play) {
            // A failed ASSERT inside this void helper only leaves UseCamera, so the four bindings
            // below are skipped in that case.
            ASSERT_EQ(VlxCameraInit(0, &sink, 0, 1), 1);
        }
        services.BindCapturePage(&page);
        services.BindFrameRateBar(&bar);
        services.BindCameraPanel(&main);
        services.BindLiveVideo(&live);
    }
    // UseCamera never binds the exposure and histogram panels. Tests that bind them rely on this
    // method to clear them.
    void Unbind()
    {
        services.BindCapturePage(nullptr);
        services.BindFrameRateBar(nullptr);
        services.BindCameraPanel(nullptr);
        services.BindLiveVideo(nullptr);
        services.BindExposurePanel(nullptr);
        services.BindHistogramPanel(nullptr);
    }
    // Only exact matches count.
    bool Has(const std::string& entry) const
    {
        return std::find(log.begin(), log.end(), entry) != log.end();
    }
    // rfind(prefix, 0) == 0 is a starts-with test. Matches keep their log order, so "main." yields
    // e.g. main.TogglePlay then main.RefreshValues.
    std::vector<std::string> Only(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& entry : log)
            if (entry.rfind(prefix, 0) == 0)
                found.push_back(entry);
        return found;
    }
    // Whether `entries` appear in the log in this order (others may stand between).
    bool InOrder(const std::vector<std::string>& entries) const
    {
        // Each search starts just past the previous match, so a repeated entry needs as many log
        // entries. For a log {a, b, a}, {a, a} holds but {b, b} does not.
        auto at = log.begin();
        for (const std::string& entry : entries) {
            at = std::find(at, log.end(), entry);
            if (at == log.end())
                return false;
            ++at;
        }
        return true;
    }
    // Delivers what was posted so far, then forgets every call.
    void Clear()
    {
        // Pumping first lets posted messages reach the bar and be logged now. Otherwise they would
        // land in the log after it was cleared.
        Pump();
        log.clear();
    }
    // The queue is pumped before counting so pending posts are included. Only entries equal to the
    // bar's text for this message number are counted.
    int Posts(UINT message)
    {
        Pump();
        int count = 0;
        const std::string code
            = "post bar 0x" + QString::number(message, 16).toUpper().toStdString();
        for (const std::string& entry : log)
            if (entry == code)
                ++count;
        return count;
    }
    // The newest frame's mean (blue, green, red).
    static cv::Scalar FrameMean()
    {
        const auto frame = VlxSimManager().LatestFrame();
        if (!frame)
            return {};
        return cv::mean(cv::Mat(frame->GetHeight(), frame->GetWidth(), CV_8UC3,
            const_cast<std::uint8_t*>(frame->GetBits()), frame->GetEffWidth()));
    }

    // The manual clock starts at 1000.
    ManualClock clock {1000};
    CallLog log;
    Services services;
    NullFrameSink sink;
    // main is declared after log and sink, so the references it stores are bound to members that
    // already exist.
    FakeMainPanel main {log, sink};
    LoggedFrameRateBar bar {log};
    LoggedCapturePage page {log};
    QWidget host;
    // host is declared before live, so the live window's parent exists when the window is built
    // and is destroyed after it.
    FakeLiveVideo live {log, &host};
    std::vector<QString> boxes;
    // Each message box's text is recorded and answered with IDOK, so no box waits for a user and
    // tests can read what was shown.
    ScopedMessageBoxSink boxSink {[this](const QString& text, UINT) {
        boxes.push_back(text);
        return IDOK;
    }};
};
