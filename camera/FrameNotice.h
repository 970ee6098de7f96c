// What the live window does with one of the camera manager's frame notices: statistics
// at most once a second, and a capture whenever the camera asks for one.
#pragma once

#include <cstdint>

namespace camera {

// Lets a notice through when more than a second passed since the last one it let through.
// Ticks are the millisecond tick count, which wraps at 2^32; the difference is taken
// unsigned, so the wrap changes nothing.
class FrameStatsThrottle
{
public:
    static constexpr std::uint32_t kPeriodMs = 1000;

    explicit FrameStatsThrottle(std::uint32_t now)
        : last_(now)
    { }

    bool Pass(std::uint32_t now);
    std::uint32_t LastTick() const { return last_; }

private:
    std::uint32_t last_;
};

struct FrameNoticeActions
{
    bool forwardStats = false; // WM_FRAME_STATS to the frame-rate bar, a histogram refresh
    bool requestCapture = false; // WM_CAPTURE_REQUEST to the capture panel
    friend bool operator==(const FrameNoticeActions&, const FrameNoticeActions&) = default;
};

// The manager's notice value that asks for a capture.
inline constexpr std::uintptr_t kFrameNoticeCaptureRequest = 2;

// The throttle and the capture request decide independently.
FrameNoticeActions RouteFrameNotice(
    FrameStatsThrottle& throttle, std::uintptr_t wParam, std::uint32_t now);

} // namespace camera
