// The simulated USB camera: a video input with stream formats and a frame source, wired to a
// simulated bridge chip, and the process's list of video inputs the capture graph is built on.
//
// Plugging a camera files its video input here and its bridge chip in the device registry
// under the same device path; unplugging takes both away. Every graph-building step can be
// made to fail on demand. Frames flow while a graph runs, either from the camera's own
// streaming thread or, in manual mode, one at a time when a test pushes them. Like a real
// source, the camera hands each frame out of one buffer that it reuses (and scribbles over)
// as soon as the callback returns.
#pragma once

#include "driver/platform/SimulatedBridgeChip.h"
#include "driver/platform/SimulatedDeviceRegistry.h"
#include "driver/platform/SimulatedMjpegFrames.h"
#include "driver/platform/VideoInputPort.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace ostrelin::platform {

// The product id the simulated camera reports unless told otherwise.
inline constexpr std::uint16_t kSimulatedCameraProductId = 0x2D71;

// The steps of building, running, resizing and tearing down a capture graph that can fail.
enum class CaptureStep
{
    ComInitialize,
    DeviceEnumerator, // the system device enumerator cannot be made
    BindMoniker,
    CreateFilterGraph,
    CreateCaptureGraphBuilder,
    CreateSampleGrabber,
    SetGrabberMediaType,
    AddCaptureFilter,
    AddGrabber,
    RenderPreview,
    RenderCapture, // also: another application holds the camera
    ConnectedMediaType,
    MediaControl,
    Run,
    VideoWindow,
    StreamConfig,
    GetFormat,
    SetFormat,
};

enum class StreamingMode
{
    Manual, // frames only when a test pushes them
    Thread, // the camera's streaming thread, one frame every frame interval
};

struct VideoStreamFormat
{
    Guid subtype = kMediaSubtypeYuy2;
    std::int32_t width = 0;
    std::int32_t height = 0;

    bool operator==(const VideoStreamFormat&) const = default;
};

struct SimulatedCameraOptions
{
    std::uint16_t productId = kSimulatedCameraProductId;
    // The USB instance id in the device path; empty picks a new one for every plug.
    std::string instanceId;
    std::string friendlyName = "Sorrelwick HD";
    BridgeRoutes routes {};
    // What the capture pin offers; empty: YUY2, MJPG, RGB24 and UYVY at 1920 x 1080,
    // 1280 x 720 and 640 x 480.
    std::vector<VideoStreamFormat> formats;
    // The format the pin starts with; a zero size means the first offered format.
    VideoStreamFormat initialFormat {};
    StreamingMode streaming = StreamingMode::Manual;
    std::chrono::microseconds frameInterval {33'333};
};

// How the camera's MJPEG frames come out.
struct MjpegFrameFaults
{
    std::size_t truncateTo = 0; // keep only this many bytes; 0 keeps the whole frame
    std::size_t corruptOffset = 0; // flip bits of this byte of the scan data
    std::uint8_t corruptMask = 0; // 0: no corruption
};

class SimulatedUsbCamera
{
public:
    using SampleSink = std::function<void(double sampleTime, const std::uint8_t*, std::int32_t)>;

    SimulatedUsbCamera(SimulatedCameraOptions options, std::string instanceId);
    ~SimulatedUsbCamera();
    SimulatedUsbCamera(const SimulatedUsbCamera&) = delete;
    SimulatedUsbCamera& operator=(const SimulatedUsbCamera&) = delete;

    // "\\?\usb#vid_eb1a&pid_<pid>&mi_00#<instance>#{<interface class>}\global", the path a
    // hot-plug notification names (in either case).
    const std::string& DevicePath() const { return devicePath_; }
    // "@device:pnp:" followed by the device path.
    const std::string& DisplayName() const { return displayName_; }
    const std::string& FriendlyName() const { return options_.friendlyName; }
    const std::shared_ptr<SimulatedBridgeChip>& Chip() const { return chip_; }
    const std::vector<VideoStreamFormat>& Formats() const { return options_.formats; }

    VideoStreamFormat CurrentFormat() const;
    // Test control: the pin's format, as another application could leave it.
    void SetCurrentFormat(const VideoStreamFormat& format);
    // Test control: how MJPEG frames are made and broken.
    void SetMjpegOptions(const CameraFrameOptions& options, const MjpegFrameFaults& faults = {});

    // The bytes of frame `index` in `format`: YUY2/UYVY/RGB24 patterns or an MJPEG frame,
    // as the camera delivers them. Deterministic, so a test can make the expected frame.
    std::vector<std::uint8_t> MakeFrame(const VideoStreamFormat& format, std::uint64_t index) const;

    // Manual mode: delivers the next frame now, on the calling thread. False when no graph
    // streams from the camera (or it was unplugged).
    bool PushFrame();
    // Manual mode: delivers exactly these bytes as the next sample.
    bool PushSample(std::span<const std::uint8_t> bytes);
    bool Streaming() const;
    std::uint64_t FramesDelivered() const;
    // The owner window and visibility the graph's video window was given.
    WindowHandle VideoWindowOwner() const;
    bool VideoWindowVisible() const;

    // Used by the simulated graph.
    bool Plugged() const;
    void SetPlugged(bool plugged);
    // Streams frames in `delivered` (the pin's format, or what a converter behind the pin
    // makes of it) to the sink.
    void StartStreaming(const VideoStreamFormat& delivered, SampleSink sink);
    // Returns when no sample is in flight and the streaming thread has ended.
    void StopStreaming();
    bool OffersFormat(const VideoStreamFormat& format) const;
    void SetVideoWindow(WindowHandle owner, bool visible);

private:
    // Hands `bytes` (or, when empty, the next frame) to the sink; the delivery lock is held.
    bool DeliverLocked(std::span<const std::uint8_t> bytes);
    void StreamingThread(std::stop_token stop);
    void StopStreamingLocked();

    SimulatedCameraOptions options_;
    std::string devicePath_;
    std::string displayName_;
    std::shared_ptr<SimulatedBridgeChip> chip_;

    mutable std::mutex mutex_;
    VideoStreamFormat format_;
    CameraFrameOptions mjpegOptions_;
    MjpegFrameFaults mjpegFaults_;
    // The last MJPEG frame made, reused while its format and options stay the same.
    mutable std::vector<std::uint8_t> mjpegCache_;
    mutable VideoStreamFormat mjpegCacheFormat_;
    bool plugged_ = true;
    WindowHandle windowOwner_ = 0;
    bool windowVisible_ = true;
    std::uint64_t nextFrame_ = 0;
    std::uint64_t delivered_ = 0;

    // Held while a sample is delivered, so stopping waits for the sample in flight.
    mutable std::mutex deliveryMutex_;
    SampleSink sink_;
    VideoStreamFormat streamFormat_;
    std::vector<std::uint8_t> buffer_; // the one buffer every sample is handed out of

    std::condition_variable_any wake_;
    // Guards starting and joining the thread: a test may unplug the camera while the
    // caller's thread stops the graph.
    std::mutex threadMutex_;
    std::jthread thread_;
};

// The process's video inputs, with their fault switches.
class SimulatedVideoInputs : public VideoInputPort
{
public:
    static SimulatedVideoInputs& System();

    void AddCamera(std::shared_ptr<SimulatedUsbCamera> camera);
    void RemoveCamera(const std::string& devicePath);
    std::shared_ptr<SimulatedUsbCamera> FindCamera(const std::string& devicePath) const;
    std::vector<std::shared_ptr<SimulatedUsbCamera>> Cameras() const;
    // A video input that is no camera of ours (a webcam, a capture card).
    void AddOtherInput(const VideoInputMoniker& moniker);
    // Removes every camera and input and clears the faults.
    void Clear();

    // Test control: the step fails every time until switched off.
    void SetStepFails(CaptureStep step, bool fails);
    void ClearFaults();
    bool StepFails(CaptureStep step) const;

    HRESULT InitializeCom() override;
    void UninitializeCom() override;
    std::optional<std::vector<VideoInputMoniker>> EnumerateVideoInputs() override;
    std::shared_ptr<CaptureFilter> BindCaptureFilter(const std::string& displayName) override;
    std::shared_ptr<FilterGraph> CreateFilterGraph() override;
    std::unique_ptr<CaptureGraphBuilder> CreateCaptureGraphBuilder() override;
    std::shared_ptr<SampleGrabber> CreateSampleGrabber() override;

private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<SimulatedUsbCamera>> cameras_;
    std::vector<VideoInputMoniker> others_;
    std::set<CaptureStep> failing_;
};

// Test control: plugs a camera into the process (its video input and its bridge chip).
std::shared_ptr<SimulatedUsbCamera> PlugSimulatedCamera(SimulatedCameraOptions options = {});
// Test control: unplugs the camera with this device path (either case); its stream stops.
void UnplugSimulatedCamera(const std::string& devicePath);

} // namespace ostrelin::platform
