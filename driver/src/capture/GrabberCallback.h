// The hand-over of samples from the graph's streaming thread to the caller's thread.
//
// The source reuses its sample buffer as soon as the callback returns, so keeping only the
// buffer's address would let a grab read a frame that is being overwritten or is gone. The
// callback therefore copies the sample, with its real length and the stream format it was
// taken under, into a buffer of its own under the lock; a grab swaps that buffer out under
// the same lock and converts it with the lock released, so the streaming thread never
// waits for a conversion and a frame is never torn.
#pragma once

#include "driver/platform/VideoInputPort.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace ostrelin {

// What the stream delivers: its subtype and frame size, from the connected video format.
struct StreamFormat
{
    platform::Guid subtype = platform::kMediaSubtypeYuy2;
    std::int32_t frameWidth = 0;
    std::int32_t frameHeight = 0;

    bool operator==(const StreamFormat&) const = default;
};

// One sample taken by the caller: its bytes and the format of the stream it came from.
struct CapturedSample
{
    std::vector<std::uint8_t> bytes;
    StreamFormat format;
};

class GrabberCallback final : public platform::SampleGrabberCallback
{
public:
    HRESULT SampleCB(double sampleTime, std::span<const std::uint8_t> sample) override;
    // E_POINTER without a buffer; S_OK for a sample dropped while frames are not accepted;
    // 1 for a sample kept.
    HRESULT BufferCB(double sampleTime, const std::uint8_t* buffer, std::int32_t length) override;

    // The format that later samples are recorded with.
    void SetStreamFormat(const StreamFormat& format);
    StreamFormat Format() const;

    // While false, samples are dropped.
    void SetAcceptFrames(bool accept);
    bool AcceptFrames() const;

    // Forgets the latest sample: the next grab finds none until another one arrives.
    void ForgetSample();
    bool FrameReady() const;

    // Moves the latest sample not yet taken into `sample` (whose old buffer becomes the
    // callback's, so no frame allocates once both buffers have grown). False when none.
    bool TakeSample(CapturedSample& sample);

private:
    std::atomic<bool> acceptFrames_ {true};
    mutable std::mutex mutex_;
    StreamFormat format_;
    CapturedSample latest_;
    bool frameReady_ = false;
};

} // namespace ostrelin
