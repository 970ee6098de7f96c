// The capture object: builds the camera's capture graph (capture filter, sample grabber,
// hidden renderer), runs, resizes and tears it down, and converts the latest sample into a
// 24-bit BGR picture, bottom row first.
//
// All operations run on the caller's thread; only the grabber callback runs on the graph's
// streaming thread. Failures are shown through the driver's message sink.
#pragma once

#include "capture/GrabberCallback.h"
#include "mjpeg/MjpegDecoder.h"

#include "driver/platform/VideoInputPort.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace ostrelin {

class VideoCapture
{
public:
    // Texts shown when a step fails.
    static constexpr const char* kComInitializeFailed = "CoInitialize Failed!\n";
    static constexpr const char* kNoVideoInterfaces = "Failed to get video interfaces!";
    static constexpr const char* kNoSampleGrabber
        = "Fail to create SampleGrabber, maybe qedit.dll is not registered?";
    static constexpr const char* kMediaTypeRefused = "Fail to set media type!";
    static constexpr const char* kGrabberNotAdded = "Fail to put sample grabber in graph";
    static constexpr const char* kCannotRender = "Can't build the preview-graph! Maybe another "
                                                 "application is using the capture device.";
    static constexpr const char* kMediaTypeUnreadable = "Failt to read the connected media type";
    static constexpr const char* kCannotRun = "Couldn't run the graph!";
    static constexpr const char* kSizeRefused = "Fail to set the capture size!";

    // `callback` is the module's hand-over object; it outlives every capture object.
    VideoCapture(
        platform::VideoInputPort& port, GrabberCallback& callback, std::uint16_t productId);
    ~VideoCapture();
    VideoCapture(const VideoCapture&) = delete;
    VideoCapture& operator=(const VideoCapture&) = delete;

    // The text a camera's display name contains: "vid_eb1a&pid_" and the product id as four
    // lower-case hexadecimal digits.
    static std::string DeviceNameMarker(std::uint16_t productId);

    HRESULT CreateGraph();
    // 0 with the display name and its terminating zero in `buffer`; -1 when no camera is
    // found or its name does not fit (a cut name would not bind).
    int FindDevicePath(std::span<char> buffer);
    bool BindCaptureFilter();
    // 0 on success, else the failing step's status (1 when no capture filter binds).
    HRESULT BuildPreviewGraph(platform::WindowHandle owner);
    HRESULT SetupVideoWindow();
    HRESULT RunGraph();
    void StopGraph();
    void RemoveDownstream(const platform::Filter& filter);
    void TearDownGraph();
    // S_OK when the stream runs at the new size; a failure is shown and frames stay
    // refused until a later resize completes.
    HRESULT SetCaptureSize(std::int32_t width, std::int32_t height);
    // 1 when a frame was consumed (and, for a subtype it converts, written); 0 when none.
    // A picture larger than `destination`, and a sample that does not convert (short,
    // or a broken compressed frame), give 0 too: the destination untouched, the frame dropped.
    int GrabFrame(std::span<std::uint8_t> destination);
    // The camera's compressed frame into the destination; MjpegDecoder's kOk or kError.
    int DecodeMjpeg(std::span<const std::uint8_t> sample, const StreamFormat& format,
        std::span<std::uint8_t> destination);

    bool GraphExists() const { return graphExists_; }

private:
    // The first video input whose display name carries the camera's marker.
    std::optional<platform::VideoInputMoniker> FindCamera(bool& enumerated);
    void ApplyGrabberSettings();
    HRESULT RemoveDownstreamOf(const platform::Filter& filter);
    HRESULT RenderThroughGrabber(const platform::Guid& previewMajorType);
    void RecordConnectedFormat(const platform::MediaType& type);

    platform::VideoInputPort& port_;
    GrabberCallback& callback_;
    std::uint16_t productId_;
    bool comInitialized_ = false;
    platform::WindowHandle owner_ = 0;
    std::shared_ptr<platform::FilterGraph> graph_;
    std::unique_ptr<platform::CaptureGraphBuilder> builder_;
    std::shared_ptr<platform::CaptureFilter> captureFilter_;
    std::shared_ptr<platform::SampleGrabber> grabber_;
    bool graphExists_ = false;
    MjpegDecoder decoder_;
    CapturedSample sample_; // the sample being converted, owned by the caller's thread
};

} // namespace ostrelin
