// When the simulated camera's next frame is due.
#include "platform/cameramgr/FrameSchedule.h"

#include <algorithm>
#include <cmath>

void FrameSchedule::Restart(std::uint64_t ms)
{
    exactMs_ = double(ms);
    nextMs_ = ms;
}

void FrameSchedule::Take(std::uint64_t now, double intervalMs)
{
    // Rounded to whole milliseconds, a 30 fps camera would deliver (and record) 30.3 fps.
    const double interval = std::max(1.0, intervalMs);
    // A frame thread held up by the machine for a frame or two takes the frames it missed
    // one after another, as from a camera's buffer, so a recording keeps them.
    const double late = double(now) - exactMs_;
    const double due = late < kHeldFrames * interval ? exactMs_ : double(now);
    exactMs_ = due + interval;
    // The sums of a fractional interval gather rounding error: a microsecond over a whole
    // millisecond is that millisecond.
    nextMs_ = std::max(now + 1, std::uint64_t(std::ceil(exactMs_ - 1e-3)));
}
