// The process-wide capture object and its entry points.
#include "capture/CaptureModule.h"

#include "bridge/BridgeAccess.h"

namespace ostrelin {

CaptureModule::CaptureModule(
    platform::VideoInputPort& port, std::function<void()> openBridge, std::uint16_t productId)
    : port_(port)
    , openBridge_(std::move(openBridge))
    , productId_(productId)
{ }

CaptureModule::~CaptureModule()
{
    // Stopping here tears down any graph when the module is destroyed, including the process
    // module at exit.
    StopCapture();
}

CaptureModule& CaptureModule::Process()
{
    // A function-local static, so it is constructed only once, even when first use comes from
    // several threads.
    static CaptureModule module(platform::SystemVideoInputPort(), [] { BridgeOpen(); });
    return module;
}

void CaptureModule::CreateCaptureObject()
{
    // Runs under the caller's lock before every creation, so each start after a stop opens the
    // bridge again.
    if (openBridge_)
        openBridge_();
    capture_ = std::make_unique<VideoCapture>(port_, callback_, productId_);
}

int CaptureModule::FindCaptureDevicePath(std::span<char> buffer)
{
    std::lock_guard lock(mutex_);
    // Finding the path creates the capture object as a side effect, so a later StartCapture reuses
    // it.
    if (!capture_)
        CreateCaptureObject();
    return capture_->FindDevicePath(buffer);
}

int CaptureModule::SetCaptureOwnerWindow(platform::WindowHandle owner)
{
    std::lock_guard lock(mutex_);
    owner_ = owner;
    return 0;
}

int CaptureModule::StartCapture()
{
    std::lock_guard lock(mutex_);
    if (!capture_)
        CreateCaptureObject();
    // A graph whose build failed still exists: no second attempt until capture stops.
    if (capture_->GraphExists())
        return 1;
    // Only exactly S_OK counts. Any other success code is treated as a failed build.
    if (capture_->BuildPreviewGraph(owner_) != S_OK)
        return 1;
    capture_->RunGraph();
    return 0;
}

int CaptureModule::StopCapture()
{
    std::lock_guard lock(mutex_);
    if (capture_) {
        // The graph is stopped before it is torn down. The object is then deleted, so the next
        // call creates a fresh one.
        capture_->StopGraph();
        capture_->TearDownGraph();
        capture_.reset();
    }
    return 0;
}

int CaptureModule::GrabFrame(std::span<std::uint8_t> destination)
{
    std::lock_guard lock(mutex_);
    // VideoCapture reports success as 1, which is mapped to this module's 0.
    return capture_ && capture_->GrabFrame(destination) == 1 ? 0 : 1;
}

int CaptureModule::SetCaptureSize(std::int32_t width, std::int32_t height)
{
    std::lock_guard lock(mutex_);
    if (!capture_)
        return 0;
    return Succeeded(capture_->SetCaptureSize(width, height)) ? 0 : 1;
}

bool CaptureModule::HasCaptureObject() const
{
    std::lock_guard lock(mutex_);
    return capture_ != nullptr;
}

} // namespace ostrelin
