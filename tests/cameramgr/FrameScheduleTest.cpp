// The simulated camera's frame times: its exact rate over whole milliseconds, and the frames
// a briefly held-up frame thread still gets.
#include "platform/cameramgr/FrameSchedule.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr double k30fps = 1000.0 / 30.0;

// The frame thread's loop: it waits for the next frame, takes it, and spends `workMs` on
// it; the frame taken first at or after `stallAtMs` costs `stallMs` more.
std::vector<std::uint64_t> Frames(
    std::uint64_t untilMs, std::uint64_t workMs, std::uint64_t stallAtMs, std::uint64_t stallMs)
{
    FrameSchedule schedule;
    schedule.Restart(0);
    std::vector<std::uint64_t> frames;
    bool stalled = false;
    std::uint64_t now = 0;
    while (true) {
        now = std::max(now, schedule.NextMs());
        if (now >= untilMs)
            return frames;
        schedule.Take(now, k30fps);
        frames.push_back(now);
        now += workMs;
        if (!stalled && now >= stallAtMs) {
            stalled = true;
            now += stallMs;
        }
    }
}

} // namespace

TEST(FrameSchedule, KeepsTheExactRateOverWholeMilliseconds)
{
    const std::vector<std::uint64_t> frames = Frames(10000, 5, 0, 0);
    ASSERT_EQ(frames.size(), 300u); // 30.3 fps if each interval were rounded up
    EXPECT_EQ(frames[1], 34u);
    EXPECT_EQ(frames[2], 67u);
    EXPECT_EQ(frames[3], 100u);
    EXPECT_EQ(frames[30], 1000u);
}

TEST(FrameSchedule, AFrameThreadHeldUpForAFewFramesGetsThemAllAndOnlyThen)
{
    // The stall comes after the frame of 400 ms, while the next is due at 433.3 ms: the
    // camera holds the frames of 433.3 ms up to 566.7 ms.
    const struct
    {
        std::uint64_t stallMs;
        std::size_t frames;
    } cases[] = {
        {0, 30},
        {40, 30}, // one frame missed, taken late
        {100, 30},
        {160, 30}, // four frames: all the camera holds
        {165, 26}, // beyond it: the frames in between are lost
        {500, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stallMs);
        const std::vector<std::uint64_t> frames = Frames(1000, 5, 400, c.stallMs);
        EXPECT_EQ(frames.size(), c.frames);
        // Never two frames in one millisecond, and never one ahead of the camera's rate.
        for (std::size_t i = 1; i < frames.size(); ++i) {
            EXPECT_GT(frames[i], frames[i - 1]);
            EXPECT_GE(double(frames[i]), double(i) * k30fps - 1e-9);
        }
    }
}

TEST(FrameSchedule, AVeryShortIntervalIsAMillisecond)
{
    FrameSchedule schedule;
    schedule.Restart(7);
    EXPECT_EQ(schedule.NextMs(), 7u);
    schedule.Take(7, 0.01);
    EXPECT_EQ(schedule.NextMs(), 8u);
}
