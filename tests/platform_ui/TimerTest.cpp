// Window timers and the wrapping millisecond tick, on the manual clock.
#include "platform/ui/MessageWindow.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TickClock.h"
#include "resources/MessageIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

// Records each WM_TIMER it receives with its id and the tick at which it fired; the tick comes
// from GetTickCount, which the manual clock drives.
class TickRecorder : public MessageWindow
{
public:
    TickRecorder()
    {
        OnMessage(WM_TIMER, [this](WPARAM id, LPARAM) {
            ticks.push_back({id, GetTickCount()});
            return LRESULT {0};
        });
    }
    struct Tick
    {
        WPARAM id;
        std::uint32_t at;
        bool operator==(const Tick&) const = default;
    };
    std::vector<Tick> ticks;
};

TEST(Timer, FiresEveryPeriodWithItsId)
{
    // The manual clock starts the tick at 1000, so the readings below are exact numbers.
    ManualClock clock(1000);
    TickRecorder window;
    window.SetTimer(IDT_SPIN_REPEAT, 50);
    // Advancing by 160 fires the 50 ms timer at 1050, 1100 and 1150; the 10 ms that remain do not
    // reach 1200.
    clock.Advance(160);
    EXPECT_EQ(window.ticks, (std::vector<TickRecorder::Tick> {{10, 1050}, {10, 1100}, {10, 1150}}));
    EXPECT_EQ(GetTickCount(), 1160u);
}

TEST(Timer, SettingARunningIdRestartsItsPeriod)
{
    ManualClock clock;
    TickRecorder window;
    window.SetTimer(IDT_STOP_RETRY, 200);
    clock.Advance(150);
    window.SetTimer(IDT_STOP_RETRY, 200); // restart: next tick at 350, not 200
    // After the restart at 150, advancing 199 brings the tick to 349, one short of the new
    // deadline.
    clock.Advance(199);
    EXPECT_TRUE(window.ticks.empty());
    clock.Advance(1);
    EXPECT_EQ(window.ticks, (std::vector<TickRecorder::Tick> {{15, 350}}));
}

TEST(Timer, KilledAndDeadWindowsStopTicking)
{
    ManualClock clock;
    TickRecorder window;
    window.SetTimer(IDT_CLOSE_RETRY, 100);
    EXPECT_TRUE(window.HasTimer(IDT_CLOSE_RETRY));
    // The first kill reports true; killing the same id again reports false, because no timer with
    // that id is running.
    EXPECT_TRUE(window.KillTimer(IDT_CLOSE_RETRY));
    EXPECT_FALSE(window.KillTimer(IDT_CLOSE_RETRY));
    clock.Advance(1000);
    EXPECT_TRUE(window.ticks.empty());

    {
        // This window is destroyed with a 10 ms timer still set, so its destruction has to cancel
        // that timer.
        TickRecorder shortLived;
        shortLived.SetTimer(1, 10);
    }
    clock.Advance(100); // must not touch the destroyed window
}

TEST(Timer, TimersOfOneWindowAreIndependentAndInTimeOrder)
{
    ManualClock clock;
    TickRecorder window;
    window.SetTimer(IDT_CAPTURE_EXPOSURE, 30);
    window.SetTimer(IDT_CAPTURE_INTERVAL, 40);
    // Ticks from both timers come out in time order: id 20 at 30, 60 and 90, and id 21 at 40 and
    // 80.
    clock.Advance(90);
    EXPECT_EQ(window.ticks,
        (std::vector<TickRecorder::Tick> {{20, 30}, {21, 40}, {20, 60}, {21, 80}, {20, 90}}));
}

TEST(Timer, AHandlerMayKillItsOwnTimer)
{
    ManualClock clock;
    MessageWindow window;
    int ticks = 0;
    window.OnMessage(WM_TIMER, [&](WPARAM id, LPARAM) {
        ++ticks;
        window.KillTimer(id); // a one-shot timer, as the exposure re-apply uses
        return LRESULT {0};
    });
    window.SetTimer(IDT_EXPOSURE_REAPPLY, 200);
    // The handler kills the timer during its first tick at 200, so nothing more fires in the
    // remaining 800 ms.
    clock.Advance(1000);
    EXPECT_EQ(ticks, 1);
}

TEST(TickClock, TicksWrapAndUnsignedDifferencesStayRight)
{
    // The tick starts 0x100 below the 32-bit wrap, and advancing by 0x200 wraps it to 0x100;
    // unsigned subtraction still gives the 0x200 that passed.
    ManualClock clock(0xFFFFFF00u);
    const std::uint32_t before = GetTickCount();
    clock.Advance(0x200);
    EXPECT_EQ(GetTickCount(), 0x100u);
    EXPECT_EQ(GetTickCount() - before, 0x200u);
}

// Workers read the tick (to stamp frames, to time out) while the test advances it; the
// thread sanitizer build checks that this is not a data race.
TEST(TickClock, WorkersReadTheManualTickWhileItAdvances)
{
    constexpr std::uint32_t kStart = 5000;
    constexpr std::uint32_t kSteps = 2000;
    ManualClock clock(kStart);
    std::atomic<bool> done {false};
    // Only the reader writes these values, and the test reads them after join, which orders the
    // two threads' accesses.
    std::uint32_t lowest = UINT32_MAX;
    std::uint32_t highest = 0;
    bool neverBackwards = true;
    std::thread reader([&] {
        std::uint32_t previous = 0;
        for (;;) {
            const bool last = done.load(); // the read after it sees the final tick
            const std::uint32_t tick = GetTickCount();
            neverBackwards = neverBackwards && tick >= previous;
            previous = tick;
            lowest = std::min(lowest, tick);
            highest = std::max(highest, tick);
            if (last)
                break;
        }
    });
    for (std::uint32_t step = 0; step < kSteps; ++step)
        clock.Advance(1);
    // done is set only after the last Advance, so the reader's final read sees the tick at 5000 +
    // 2000.
    done = true;
    reader.join();
    EXPECT_TRUE(neverBackwards);
    EXPECT_GE(lowest, kStart);
    // The highest tick seen is 7000 only if the read made after done catches every advance.
    EXPECT_EQ(highest, kStart + kSteps);
}

} // namespace
