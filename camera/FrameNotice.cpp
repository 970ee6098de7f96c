// The frame notice's throttle and routing.
#include "camera/FrameNotice.h"

namespace camera {

bool FrameStatsThrottle::Pass(std::uint32_t now)
{
    // The difference is taken unsigned, so a wrap changes nothing: with last_ at 4294967000 and
    // now at 704, it is 1000, which is not over the period, so the notice is held back.
    if (std::uint32_t(now - last_) <= kPeriodMs)
        return false;
    last_ = now;
    return true;
}

FrameNoticeActions RouteFrameNotice(
    FrameStatsThrottle& throttle, std::uintptr_t wParam, std::uint32_t now)
{
    FrameNoticeActions actions;
    actions.forwardStats = throttle.Pass(now);
    actions.requestCapture = wParam == kFrameNoticeCaptureRequest;
    return actions;
}

} // namespace camera
