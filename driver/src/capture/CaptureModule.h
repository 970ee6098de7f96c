// The capture entry points: one process-wide capture object behind plain functions, used by
// the device manager (finding the camera) and the camera device (start, stop, frames, size).
#pragma once

#include "capture/GrabberCallback.h"
#include "capture/VideoCapture.h"

#include "driver/platform/VideoInputPort.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>

namespace ostrelin {

// The camera model's USB product id (vendor 0xEB1A), a build setting.
inline constexpr std::uint16_t kCameraProductId = 0x2D71;

class CaptureModule
{
public:
    // `openBridge` runs before every capture object is created.
    CaptureModule(platform::VideoInputPort& port, std::function<void()> openBridge,
        std::uint16_t productId = kCameraProductId);
    ~CaptureModule();
    CaptureModule(const CaptureModule&) = delete;
    CaptureModule& operator=(const CaptureModule&) = delete;

    // The process's module, on the system's video inputs and the process's bridge.
    static CaptureModule& Process();

    // 0 with the camera's display name in `buffer`, -1 when not found.
    int FindCaptureDevicePath(std::span<char> buffer);
    // Stores the owner of the hidden video window for the next build; 0.
    int SetCaptureOwnerWindow(platform::WindowHandle owner);
    // 0 when the graph was built (whether or not it runs); 1 when it already existed or the
    // build failed.
    int StartCapture();
    // Stops and deletes the capture object; 0.
    int StopCapture();
    // 0 when a frame was consumed and written, 1 when none (also without a capture object,
    // and for a frame that could not be converted).
    int GrabFrame(std::span<std::uint8_t> destination);
    // 0 when the stream runs at the new size or there is no capture object; 1 when the
    // resize failed (shown, and frames stay refused until a resize completes).
    int SetCaptureSize(std::int32_t width, std::int32_t height);

    bool HasCaptureObject() const;
    GrabberCallback& Callback() { return callback_; }

private:
    void CreateCaptureObject();

    platform::VideoInputPort& port_;
    std::function<void()> openBridge_;
    std::uint16_t productId_;
    // The host may call the exports from several threads; the capture object is one.
    mutable std::mutex mutex_;
    platform::WindowHandle owner_ = 0;
    GrabberCallback callback_;
    std::unique_ptr<VideoCapture> capture_;
};

// The process module's entry points.
inline int FindCaptureDevicePath(std::span<char> buffer)
{
    return CaptureModule::Process().FindCaptureDevicePath(buffer);
}
inline int SetCaptureOwnerWindow(platform::WindowHandle owner)
{
    return CaptureModule::Process().SetCaptureOwnerWindow(owner);
}
inline int StartCapture()
{
    return CaptureModule::Process().StartCapture();
}
inline int StopCapture()
{
    return CaptureModule::Process().StopCapture();
}
inline int GrabFrame(std::span<std::uint8_t> destination)
{
    return CaptureModule::Process().GrabFrame(destination);
}
inline int SetCaptureSize(std::int32_t width, std::int32_t height)
{
    return CaptureModule::Process().SetCaptureSize(width, height);
}

} // namespace ostrelin
