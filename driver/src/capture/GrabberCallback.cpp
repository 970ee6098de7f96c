// Copying each sample out of the source's buffer and handing the latest one over.
#include "capture/GrabberCallback.h"

#include <utility>

namespace ostrelin {
namespace {

// Larger than any frame of the camera (1920 x 1080 at 3 bytes is under 6.3 MB); a length
// beyond it is taken for a broken sample rather than allocated.
constexpr std::int32_t kLargestSample = 64 * 1024 * 1024;

} // namespace

HRESULT GrabberCallback::SampleCB(double, std::span<const std::uint8_t>)
{
    return S_OK;
}

HRESULT GrabberCallback::BufferCB(double, const std::uint8_t* buffer, std::int32_t length)
{
    if (!buffer)
        return platform::E_POINTER;
    if (!acceptFrames_.load())
        return S_OK;
    if (length < 0 || length > kLargestSample)
        return platform::E_INVALIDARG;
    std::lock_guard lock(mutex_);
    // Re-check under the lock: a resize clears the flag and then forgets the sample under
    // this lock, so no sample of the old stream can slip in behind it.
    if (!acceptFrames_.load())
        return S_OK;
    latest_.bytes.assign(buffer, buffer + length);
    latest_.format = format_;
    frameReady_ = true;
    return 1;
}

void GrabberCallback::SetStreamFormat(const StreamFormat& format)
{
    std::lock_guard lock(mutex_);
    format_ = format;
}

StreamFormat GrabberCallback::Format() const
{
    std::lock_guard lock(mutex_);
    return format_;
}

void GrabberCallback::SetAcceptFrames(bool accept)
{
    acceptFrames_.store(accept);
}

bool GrabberCallback::AcceptFrames() const
{
    return acceptFrames_.load();
}

void GrabberCallback::ForgetSample()
{
    std::lock_guard lock(mutex_);
    frameReady_ = false;
    latest_.bytes.clear();
}

bool GrabberCallback::FrameReady() const
{
    std::lock_guard lock(mutex_);
    return frameReady_;
}

bool GrabberCallback::TakeSample(CapturedSample& sample)
{
    std::lock_guard lock(mutex_);
    if (!frameReady_)
        return false;
    std::swap(sample, latest_);
    frameReady_ = false;
    return true;
}

} // namespace ostrelin
