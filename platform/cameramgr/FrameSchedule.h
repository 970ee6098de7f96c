// When the simulated camera's next frame is due: on the camera's own interval, kept to the
// fraction of a millisecond, with a few frames' slack for a frame thread that was held up
// (Qt-free).
#pragma once

#include <cstdint>

class FrameSchedule
{
public:
    // A camera holds this many frames for a host that is slow to take them. A host later
    // than that has lost the frames in between and starts again from its own time.
    static constexpr int kHeldFrames = 4;

    // The next frame is due at `ms`.
    void Restart(std::uint64_t ms);
    // Takes the frame that is due (`now` ≥ NextMs()) and schedules the one after it.
    void Take(std::uint64_t now, double intervalMs);
    // The whole millisecond the next frame is due at: never before the one after `now`.
    std::uint64_t NextMs() const { return nextMs_; }

private:
    double exactMs_ = 0.0;
    std::uint64_t nextMs_ = 0;
};
