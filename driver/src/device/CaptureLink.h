// What the camera device needs of the capture graph: start, stop, frame size, owner
// window and the newest frame. The library's link goes to the process's capture
// object; unit tests give the device a link of their own.
#pragma once

#include "Ostrelin.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace ostrelin {

class CaptureLink
{
public:
    virtual ~CaptureLink() = default;
    // 0 started, non-zero when the graph could not be built (or already exists).
    virtual int StartCapture() = 0;
    virtual void StopCapture() = 0;
    virtual void SetCaptureSize(int width, int height) = 0;
    virtual void SetCaptureOwnerWindow(HdWindowHandle owner) = 0;
    // Converts the newest frame to BGR, bottom row first, into `destination`, which
    // holds a frame of the largest size. False when no new frame came (none arrived, or the
    // one that did was no whole picture), with `destination` left as it was.
    virtual bool GrabFrame(std::span<std::uint8_t> destination) = 0;
};

// The link to the process's capture object.
CaptureLink& ProcessCaptureLink();

// The camera's device path among the video inputs, or false when it is not there.
bool FindCameraDevicePath(std::string& path);

} // namespace ostrelin
