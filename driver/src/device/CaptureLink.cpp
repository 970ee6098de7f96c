// The camera device's link to the process's capture graph.
#include "device/CaptureLink.h"

#include "capture/CaptureModule.h"

#include <array>
#include <cstring>

namespace ostrelin {

namespace {

// Forwards each call to the capture module's functions of the same name.
class ProcessLink final : public CaptureLink
{
public:
    int StartCapture() override { return ostrelin::StartCapture(); }
    void StopCapture() override { ostrelin::StopCapture(); }
    void SetCaptureSize(int width, int height) override { ostrelin::SetCaptureSize(width, height); }
    void SetCaptureOwnerWindow(HdWindowHandle owner) override
    {
        ostrelin::SetCaptureOwnerWindow(owner);
    }
    bool GrabFrame(std::span<std::uint8_t> destination) override
    {
        // Only a module status of 0 counts as a new frame.
        return ostrelin::GrabFrame(destination) == 0;
    }
};

} // namespace

CaptureLink& ProcessCaptureLink()
{
    // Made on first call and destroyed at exit, so every device shares this one link.
    static ProcessLink link;
    return link;
}

bool FindCameraDevicePath(std::string& path)
{
    std::array<char, 1024> buffer {};
    if (FindCaptureDevicePath(buffer) != 0)
        return false;
    // strnlen bounds the length by the buffer, so a name without a terminating zero is still read
    // no further than the array.
    path.assign(buffer.data(), strnlen(buffer.data(), buffer.size()));
    return true;
}

} // namespace ostrelin
