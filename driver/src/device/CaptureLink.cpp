// The camera device's link to the process's capture graph.
#include "device/CaptureLink.h"

namespace ostrelin {

namespace {

class ProcessLink final : public CaptureLink
{
public:
    int StartCapture() override { return 1; }
    void StopCapture() override { }
    void SetCaptureSize(int, int) override { }
    void SetCaptureOwnerWindow(HdWindowHandle) override { }
    bool GrabFrame(std::span<std::uint8_t>) override { return false; }
};

} // namespace

CaptureLink& ProcessCaptureLink()
{
    static ProcessLink link;
    return link;
}

bool FindCameraDevicePath(std::string&)
{
    return false;
}

} // namespace ostrelin
