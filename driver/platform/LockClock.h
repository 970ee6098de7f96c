// The clock timed lock waits run on: the steady clock, or a virtual one that tests advance.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace ostrelin::platform {

class LockClock
{
public:
    virtual ~LockClock() = default;
    virtual std::chrono::milliseconds Now() = 0;
    // Waits on `cv` until notified or until `deadline` (a value of Now()) passes.
    virtual void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
        std::chrono::milliseconds deadline)
        = 0;
    virtual void SleepFor(std::chrono::milliseconds duration) = 0;

    // The installed clock: the virtual one while a VirtualLockClock exists, else the steady one.
    static LockClock& Current();
};

// Installs itself for the process while it lives. A wait never blocks: it jumps to its
// deadline, so a test sees exactly how long a waiter would have waited.
class VirtualLockClock : public LockClock
{
public:
    VirtualLockClock();
    ~VirtualLockClock() override;
    VirtualLockClock(const VirtualLockClock&) = delete;
    VirtualLockClock& operator=(const VirtualLockClock&) = delete;

    std::chrono::milliseconds Now() override;
    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
        std::chrono::milliseconds deadline) override;
    void SleepFor(std::chrono::milliseconds duration) override;
    void Advance(std::chrono::milliseconds duration);

private:
    std::mutex mutex_;
    std::chrono::milliseconds now_ {0};
    LockClock* previous_;
};

} // namespace ostrelin::platform
