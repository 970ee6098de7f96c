// The simulated camera manager: the camera list and hot-plug, the running camera, its
// frame thread and clock, and the posted-message protocol. A capture run's course and its
// files are units of their own (CaptureRun, CaptureWriter), as are the graphs
// (CameraGraphs) and the frames' pixels (SlideRenderer).
//
// Every public call comes from the UI thread. The frame thread (or, in deterministic
// mode, the Pump call) produces frames, writes stills and posts messages; the two share
// the state below under one lock, and frames are handed over by swapping a pointer in the
// frame slot under the slot's own lock. A recording has a writer thread of its own: the
// frame thread copies each recorded frame into the recording's queue and goes on, and the
// writer thread encodes the frames, drives the run's course and posts its notices under the
// same lock. A file that cannot be written ends its run with a WM_CAPTURE_FAILED notice
// that says which file and why; a recording keeps the frames it had. In deterministic mode each
// step waits for that writer to catch up, so the notices of a step are posted when Pump returns.
#pragma once

#include "platform/cameramgr/CameraGraphs.h"
#include "platform/cameramgr/CameraRecords.h"
#include "platform/cameramgr/CaptureRun.h"
#include "platform/cameramgr/DisplayScaler.h"
#include "platform/cameramgr/FrameSchedule.h"
#include "platform/cameramgr/ParameterGroupStore.h"
#include "platform/cameramgr/RecordingFolders.h"
#include "platform/cameramgr/RecordingRecovery.h"
#include "platform/cameramgr/SimulatedCamera.h"
#include "platform/cameramgr/SlideRenderer.h"

#include <QImage>

#include <array>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class CameraFrameSink;
class QPainter;
class QRect;

class CameraManager
{
public:
    // Frames a recording holds between the frame thread and its writer: enough to ride out
    // an encoder's start (its first frames take up to a quarter second while it sets itself
    // up) and its slow frames (key frames, a busy disk); few enough that a killed recording
    // loses under half a second and a 2048 x 1536 recording holds about 110 MB of them.
    static constexpr std::size_t kQueuedRecordingFrames = 12;

    struct Options
    {
        // The models plugged in at start, in list order.
        std::vector<const CameraProfile*> cameras;
        // Virtual clock and frames only on Pump; no thread, no sleeping.
        bool deterministic = false;
        // Sensor noise and a creeping stage, so a running camera looks live; tests that
        // compare pixels leave them off.
        bool liveLook = false;
        std::uint32_t seed = kDefaultSimulationSeed;
        // Where parameter groups are kept between runs; empty keeps them for the session.
        std::filesystem::path groupsFile;
        // Where the folders recordings are started in are noted for the recovery after a
        // crash; empty notes nothing.
        std::filesystem::path recordingFoldersFile;
        // The capture settings the manager starts with (folder, name, formats...).
        CaptureConfig captureConfig;
    };

    // Renders the measurements into an overlay of the capture size (transparent where
    // nothing is drawn). Called on the UI thread when a capture starts.
    using MeasureOverlayHook = std::function<QImage(CVlMeasure* measure, int width, int height)>;
    // Told about simulated device arrivals (true) and removals (false), on the UI thread.
    using PlugHandler = std::function<void(const std::string& devicePath, bool arrived)>;

    explicit CameraManager(Options options);
    ~CameraManager();
    CameraManager(const CameraManager&) = delete;
    CameraManager& operator=(const CameraManager&) = delete;

    // ---- records ----
    void GetMgrParameter(CameraMgrParameter& out);
    void GetCurParameter(CameraCurParameter& out);
    void GetParameterInfo(CameraParameterInfo& out);

    // ---- camera list and hot-plug ----
    int CameraCount();
    std::vector<std::string> CameraNames();
    bool ChoiceCamera(int index);
    bool SetCamera(int index);
    bool RemoveCurrentCamera();
    bool ChangeCamera(int* index, const std::string& devicePath, bool arrived);
    int ReflashCamera();
    void Shutdown();

    // ---- start and stop ----
    bool Init(int previewResolution, CameraFrameSink* sink, HWND notify);
    bool UnInit();
    bool IsRunning();

    // ---- capture ----
    bool Capture(const CaptureConfig& config);
    void SetCaptureConfig(const CaptureConfig& config);
    bool StopRecording();
    // Finishes the recordings a crash left in the capture folder and in every folder a
    // recording was started in; at start, before any recording runs.
    RecordingRecoveryReport RecoverRecordings();
    bool SaveImageFileName(int index, std::string& out);
    // Why a run lost a file or a recording was cut short, for the index of a
    // WM_CAPTURE_FAILED notice; false for an index never posted.
    bool CaptureFailureAt(int index, CaptureFailure& out);
    void SetMeasureOverlayHook(MeasureOverlayHook hook);

    // ---- live picture ----
    // The size of the picture the camera delivers: the cropped area while cropped.
    bool ImageSize(int& width, int& height);
    RECT ShowRect();
    void SetDestRect(const RECT& rect);
    RECT DestRect();
    bool Crop(const RECT& drawingRect);
    void RestoreCrop();
    CameraFrameSink* DrawTarget();
    void SetDrawTarget(CameraFrameSink* sink);
    // Paints the shown region of the newest frame into the destination rectangle, limited
    // to `exposed`; false when `sink` is not the drawing target or no frame exists yet.
    bool DrawFrame(CameraFrameSink* sink, QPainter& painter, const QRect& exposed);
    // The newest frame (shared, read-only), or null.
    std::shared_ptr<const CxImage> LatestFrame();

    // ---- settings (each under the lock, on the current camera; false without one) ----
    bool Apply(const std::function<void(SimulatedCamera&)>& change);
    bool Read(const std::function<void(const SimulatedCamera&)>& look);
    // A change to the current camera's parameter groups; when `change` reports a change,
    // the camera's groups are written to the groups file. False without a camera or when
    // nothing changed.
    bool ChangeGroups(const std::function<bool(SimulatedCamera&)>& change);
    // What went wrong with the groups' file since the last call (any thread).
    std::vector<GroupFileNotice> TakeGroupFileNotices();
    bool SetResPreview(int index);
    bool SetAwb();
    bool SetAreaAwb(const RECT& drawingRect);
    bool BlackBalance();
    bool CalcFlatField();
    bool CalcAreaLevels(const RECT& drawingRect);
    bool FluorescenceGuide(HWND window, int step);
    // Drops a guide step still waiting for frames, without its notice (the wizard that
    // asked for it is going away). False when no step was running.
    bool StopFluorescenceGuide();
    // The dye setting: the current camera's, or kept by the manager while no camera is
    // chosen (reported in the record then).
    void SetFluorescenceDye(const FluoDyeSetting& setting);
    void RestartLongExposure();

    // ---- drawing into the caller's painter ----
    void DrawHistogramData(QPainter& painter, const RECT& rect);
    void DrawHistogramFrame(QPainter& painter, const RECT& rect);
    void DrawTemperature(QPainter& painter, const RECT& rect);
    bool CurrentTemperature(float& celsius);
    void SetTemperatureReceiver(HWND window);

    // ---- simulation and test hooks ----
    // Sensor noise and the creeping stage from the next frame on (see Options::liveLook).
    void SetLiveLook(bool on);
    std::string PlugCamera(const CameraProfile& profile);
    bool UnplugCamera(const std::string& devicePath);
    void SetPlugHandler(PlugHandler handler);
    void RequestCaptureFromCamera();
    // Deterministic mode only (nothing otherwise): advances the virtual clock, producing every
    // frame, capture step and notice that falls due on the way.
    void Pump(std::uint32_t milliseconds);
    // Deterministic mode: advances until `frames` more frames were produced (at most
    // `limitMs` of virtual time). Returns the frames produced.
    int PumpFrames(int frames, std::uint32_t limitMs = 600000);
    std::uint64_t FramesProduced();
    // Deterministic mode: every frame takes `milliseconds` of the virtual clock to produce,
    // as on a machine too busy for the camera; above the camera's interval, frames come
    // slower than its rate (0: frames take no time).
    void SetFrameCostForTest(std::uint32_t milliseconds);
    // Frames the latest recording (the one running, or the last one) dropped because its
    // writer still held every queued frame.
    std::uint64_t RecordingFramesDropped();
    // Holds the running recording's writer, as a slow encoder would be held up; on release
    // in deterministic mode, returns once the writer has caught up.
    void HoldRecordingWriterForTest(bool held);
    std::uint64_t NowMs();

private:
    struct ActiveRun;
    struct Device
    {
        const CameraProfile* profile;
        std::string path;
    };

    SimulatedCamera* Current(); // under the lock
    // A camera for a device that came in, with the groups kept for it.
    std::unique_ptr<SimulatedCamera> MakeCameraLocked(
        const CameraProfile& profile, const std::string& devicePath);
    bool PresentLocked(const SimulatedCamera& camera) const;
    std::uint64_t NowLocked() const;
    void StartEngineLocked();
    void StopEngine();
    void EngineLoop();
    std::uint64_t NextEventLocked() const;
    // One step of the clock: the temperature, a due frame and the capture run's work.
    void Step();
    // Renders the next frame, hands it over and tells the sink; its statistics.
    ChannelStats ProduceFrame(const RenderSettings& settings, FrameHistogram& histogram);
    void SampleTemperatureLocked(const SimulatedCamera& camera, std::uint64_t now);
    // Posts a run's notices (ending it first when the step ends it).
    void PostRunStepLocked(ActiveRun& run, const CaptureRun::Step& step);
    // The body of a recording's writer thread.
    void WriteRecording(ActiveRun& run);
    // Finishes the recording's file, with `lock` released meanwhile, and adds what became of
    // it to `step`; false when the run was given up meanwhile.
    bool FinishVideoUnlocked(
        ActiveRun& run, std::unique_lock<std::mutex>& lock, CaptureRun::Step& step);
    // Whether `run` is still the manager's (not taken away by the destructor).
    bool OwnsRunLocked(const ActiveRun& run) const { return run_.get() == &run; }
    // Joins the writer threads of runs that have ended (not under the lock).
    void ReapEndedRuns();
    // Deterministic mode: one step, then the recording's writer catches up with it.
    void StepSettled();
    // Lists a file saved by the run; its index for the notices.
    std::optional<int> SavedIndexLocked(const std::optional<std::filesystem::path>& file);
    // Posts WM_CAPTURE_FAILED when the run's writer has a failure to tell, after the notices
    // of the step that met it.
    void PostFailureLocked(ActiveRun& run);
    RECT MapDrawingRectLocked(const RECT& drawingRect) const;
    void UpdateAutomaticsLocked(const ChannelStats& stats);
    bool WhiteBalance(const RECT* drawingRect);
    void RunGuideLocked();
    // A guide still waiting for frames when the camera stops ends with its notice.
    void EndGuideLocked();

    const bool deterministic_;
    bool liveLook_;
    const std::uint32_t seed_;
    const std::uint64_t startMs_;
    ParameterGroupStore groupStore_;
    RecordingFolders recordingFolders_; // UI thread

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Device> devices_; // simulated devices present in the system
    std::vector<std::unique_ptr<SimulatedCamera>> cameras_;
    int current_ = -1;
    bool running_ = false;
    HWND notify_ = 0;
    HWND temperatureReceiver_ = 0;
    RECT crop_ {}; // shown sensor region, in preview pixels; empty = whole sensor
    RECT dest_ {};
    std::uint64_t virtualNow_ = 0;
    FrameSchedule frames_;
    std::uint64_t nextTemperatureMs_ = 0;
    std::uint64_t framesProduced_ = 0;
    std::uint32_t frameCostMs_ = 0; // deterministic mode only
    bool captureRequest_ = false;
    CaptureConfig storedConfig_;
    std::vector<std::string> savedNames_;
    std::vector<CaptureFailure> failures_;
    // Shared with the frame thread's step in hand; a run that ends waits in endedRuns_
    // until a thread other than its writer joins that writer.
    std::shared_ptr<ActiveRun> run_;
    std::vector<std::shared_ptr<ActiveRun>> endedRuns_;
    std::uint64_t lastRecordingDropped_ = 0;
    MeasureOverlayHook overlayHook_;
    PlugHandler plugHandler_;
    FluoDyeSetting dyeWithoutCamera_;
    HWND guideWindow_ = 0;
    int guideStep_ = 0;
    int guideFramesLeft_ = 0;
    FrameHistogram histogram_ {};
    std::vector<std::pair<double, double>> temperatureHistory_; // (seconds, celsius)

    std::mutex sinkMutex_; // held while the frame thread calls the sink
    CameraFrameSink* sink_ = nullptr;

    std::mutex slotMutex_;

    // Used only by the thread that steps (frame thread, or the Pump caller); the UI
    // thread's statistics take the renderer lock.
    std::mutex rendererMutex_;
    SlideRenderer previewRenderer_;
    SlideRenderer captureRenderer_;
    std::shared_ptr<CxImage> spare_;
    std::shared_ptr<CxImage> slotOwner_; // the frame in the slot, recycled once replaced
    QImage paintBuffer_; // UI thread only: the scaled region in the painter's format
    DisplayScaler displayScaler_; // UI thread only

    std::thread engine_;
    bool quit_ = false;
};
