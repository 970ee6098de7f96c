// The program's millisecond tick and its timers, with a manual clock for tests.
//
// GetTickCount wraps at 2^32 like the system tick it stands in for; callers compare
// ticks by unsigned difference. While a ManualClock exists, the tick is virtual and
// window timers fire only when the test advances it, so no test ever sleeps.
#pragma once

#include "platform/ui/WinTypes.h"

#include <atomic>
#include <cstdint>
#include <vector>

std::uint32_t GetTickCount();

class ManualClock
{
public:
    // Installs itself for the current process; only one may exist at a time.
    explicit ManualClock(std::uint32_t startTick = 0);
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    // Any thread may read the tick; only the test's thread advances it.
    std::uint32_t Now() const { return now_.load(std::memory_order_relaxed); }

    // Moves the tick forward, firing every timer that falls due on the way in time
    // order (a timer due several times fires several times).
    void Advance(std::uint32_t milliseconds);

    // The installed clock, or null when the real clock runs.
    static ManualClock* Current();

private:
    friend class MessageWindow;
    struct Timer
    {
        HWND window;
        UINT_PTR id;
        std::uint32_t period;
        std::uint64_t due; // in unwrapped milliseconds since the clock was made
    };
    void Schedule(HWND window, UINT_PTR id, std::uint32_t period);
    bool Cancel(HWND window, UINT_PTR id);
    bool IsScheduled(HWND window, UINT_PTR id) const;
    void CancelAll(HWND window);

    std::atomic<std::uint32_t> now_;
    std::uint64_t elapsed_ = 0;
    std::vector<Timer> timers_;
};
