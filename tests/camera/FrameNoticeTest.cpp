// The frame notices: statistics at most once a second by the wrapping tick, a capture
// request whenever the camera asks.
#include "camera/FrameNotice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using camera::FrameNoticeActions;
using camera::FrameStatsThrottle;

struct Notice
{
    std::uint32_t tick;
    bool passes;
};

void Expect(std::uint32_t start, const std::vector<Notice>& notices)
{
    FrameStatsThrottle throttle(start);
    for (const Notice& n : notices)
        EXPECT_EQ(throttle.Pass(n.tick), n.passes) << "start " << start << ", tick " << n.tick;
}

TEST(FrameStatsThrottle, MoreThanASecondSinceTheLastForwardedNotice)
{
    Expect(5000, {{5500, false}, {6000, false}, {6001, true}, {7001, false}, {7002, true}});
}

TEST(FrameStatsThrottle, TheTickWrappingPastZeroChangesNothing)
{
    const std::uint32_t start = 0xFFFFFE00u; // 512 ms before the wrap
    Expect(
        start, {{0xFFFFFFFFu, false}, {488u, false}, {489u, true}, {1489u, false}, {1490u, true}});
}

TEST(FrameStatsThrottle, AClockThatRestartedAtZeroStillForwards)
{
    // Far apart in either direction is more than a second apart.
    Expect(4000000000u, {{10u, true}});
}

TEST(FrameNotice, CaptureRequestsPassWhileStatisticsAreThrottled)
{
    struct Case
    {
        std::uintptr_t wParam;
        std::uint32_t tick;
        FrameNoticeActions actions;
    };
    const std::vector<Case> cases {
        {1, 100, {false, false}},
        {2, 200, {false, true}}, // throttled, and still a capture
        {2, 1001, {true, true}},
        {0, 1500, {false, false}},
        {1, 2002, {true, false}},
        {3, 2500, {false, false}},
    };
    FrameStatsThrottle throttle(0);
    for (const Case& c : cases)
        EXPECT_EQ(camera::RouteFrameNotice(throttle, c.wParam, c.tick), c.actions)
            << "wParam " << c.wParam << " at " << c.tick;
}

} // namespace
