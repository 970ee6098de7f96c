// A capture link to no camera, for the tools that drive a camera device's settings or decode
// alone: nothing starts, every size is taken, no frame ever comes.
#pragma once

#include "device/CaptureLink.h"

namespace device_test {

class NoCaptureLink final : public ostrelin::CaptureLink
{
public:
    int StartCapture() override { return 1; }
    void StopCapture() override { }
    void SetCaptureSize(int, int) override { }
    void SetCaptureOwnerWindow(HdWindowHandle) override { }
    bool GrabFrame(std::span<std::uint8_t>) override { return false; }
};

} // namespace device_test
