// The steady and the virtual lock clock.
#include "driver/platform/LockClock.h"

#include <atomic>
#include <thread>

namespace ostrelin::platform {
namespace {

class SteadyLockClock : public LockClock
{
public:
    std::chrono::milliseconds Now() override
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    }
    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
        std::chrono::milliseconds deadline) override
    {
        // The deadline is a Now() value counted from the steady clock's epoch, so it converts
        // straight back to an absolute steady time point; a notify or a spurious wake returns
        // early, and the caller must check its condition again.
        cv.wait_until(lock, std::chrono::steady_clock::time_point(deadline));
    }
    void SleepFor(std::chrono::milliseconds duration) override
    {
        std::this_thread::sleep_for(duration);
    }
};

SteadyLockClock steadyClock;
std::atomic<LockClock*> installed {nullptr};

} // namespace

LockClock& LockClock::Current()
{
    LockClock* clock = installed.load();
    // A null pointer means no VirtualLockClock is alive, so the steady clock serves.
    return clock ? *clock : steadyClock;
}

VirtualLockClock::VirtualLockClock()
    : previous_(installed.exchange(this))
{ }

VirtualLockClock::~VirtualLockClock()
{
    installed.store(previous_);
}

std::chrono::milliseconds VirtualLockClock::Now()
{
    std::lock_guard lock(mutex_);
    return now_;
}

void VirtualLockClock::WaitUntil(
    std::unique_lock<std::mutex>&, std::condition_variable&, std::chrono::milliseconds deadline)
{
    std::lock_guard lock(mutex_);
    // Neither the lock nor `cv` is touched: time jumps to the deadline and the caller's loop
    // re-checks at once. An earlier deadline leaves now_ unchanged.
    now_ = std::max(now_, deadline);
}

void VirtualLockClock::SleepFor(std::chrono::milliseconds duration)
{
    Advance(duration);
}

void VirtualLockClock::Advance(std::chrono::milliseconds duration)
{
    std::lock_guard lock(mutex_);
    now_ += duration;
}

} // namespace ostrelin::platform
