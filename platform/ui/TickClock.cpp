// The real and the manual millisecond tick, and the manual clock's timer queue.
#include "platform/ui/TickClock.h"

#include "platform/ui/MessageWindow.h"
#include "platform/ui/Messages.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>

namespace {
// The installed manual clock, or null; GetTickCount and Current read it and the clock's
// constructor and destructor set it, and it is atomic so any thread may read it.
std::atomic<ManualClock*> installedClock {nullptr};
}

// Returns the manual clock's tick while one is installed; otherwise the steady clock's
// milliseconds cut to 32 bits, so the value wraps after 2^32 ms like the system tick.
std::uint32_t GetTickCount()
{
    if (const ManualClock* clock = installedClock.load())
        return clock->Now();
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}

ManualClock::ManualClock(std::uint32_t startTick)
    : now_(startTick)
{
    ManualClock* expected = nullptr;
    // Installs only when no clock is installed; a second clock fails the exchange, which trips the
    // assert where asserts are kept, and it stays uninstalled otherwise.
    [[maybe_unused]] const bool installed = installedClock.compare_exchange_strong(expected, this);
    assert(installed && "only one ManualClock at a time");
}

ManualClock::~ManualClock()
{
    // Uninstalls only if this clock is the installed one, so a clock that never got installed
    // leaves the other in place.
    ManualClock* expected = this;
    installedClock.compare_exchange_strong(expected, nullptr);
}

ManualClock* ManualClock::Current()
{
    return installedClock.load();
}

void ManualClock::Advance(std::uint32_t milliseconds)
{
    const std::uint64_t target = elapsed_ + milliseconds;
    // The start tick, recovered in 32-bit arithmetic so wrapping does no harm: with startTick 100
    // and a 30 ms timer set at elapsed 0, Advance(70) fires at ticks 130 and 160, leaves the timer
    // due at 90 and ends at tick 170.
    const std::uint32_t start = Now() - static_cast<std::uint32_t>(elapsed_);
    for (;;) {
        // Earliest due first; among equals, the one scheduled first.
        auto next = std::min_element(timers_.begin(), timers_.end(),
            [](const Timer& a, const Timer& b) { return a.due < b.due; });
        if (next == timers_.end() || next->due > target)
            break;
        const HWND window = next->window;
        const UINT_PTR id = next->id;
        elapsed_ = next->due;
        now_.store(start + static_cast<std::uint32_t>(elapsed_), std::memory_order_relaxed);
        // Moved to its next period before the message, so a handler that re-sets this timer
        // replaces it through Schedule's Cancel.
        next->due += next->period;
        if (!IsWindow(window)) {
            Cancel(window, id);
            continue;
        }
        // The handler may kill or re-set timers, so nothing from the vector is used
        // after this call.
        SendMessage(window, WM_TIMER, id, 0);
    }
    elapsed_ = target;
    now_.store(start + static_cast<std::uint32_t>(elapsed_), std::memory_order_relaxed);
}

void ManualClock::Schedule(HWND window, UINT_PTR id, std::uint32_t period)
{
    // A zero period would fire forever within one Advance; the system clamps it too.
    period = std::max<std::uint32_t>(period, 1);
    Cancel(window, id);
    timers_.push_back({window, id, period, elapsed_ + period});
}

bool ManualClock::Cancel(HWND window, UINT_PTR id)
{
    return std::erase_if(timers_, [&](const Timer& t) { return t.window == window && t.id == id; })
        > 0;
}

bool ManualClock::IsScheduled(HWND window, UINT_PTR id) const
{
    return std::any_of(timers_.begin(), timers_.end(),
        [&](const Timer& t) { return t.window == window && t.id == id; });
}

void ManualClock::CancelAll(HWND window)
{
    std::erase_if(timers_, [&](const Timer& t) { return t.window == window; });
}
