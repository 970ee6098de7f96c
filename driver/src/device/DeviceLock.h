// The lock that lets one host call at a time work on a camera device, and that the device's
// own waits give up.
//
// The host may call the exports from any thread. Each device has a lock of its own, so a
// call on one camera never waits for another, and calls that touch no device wait for
// none. A device waits for its sensor and capture to settle (up to 400 ms); while it waits
// it holds no lock, so other calls on it, including getters from a host's UI thread, go on.
// A call that resumes after a wait may therefore find settings changed in between, as if
// the other call had come just before it.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace ostrelin {

class DeviceLock
{
public:
    DeviceLock() = default;
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

    // BasicLockable, for std::unique_lock and std::lock_guard.
    void lock();
    void unlock();

    // Runs `wait` without the lock when the calling thread holds it, and takes the lock back
    // before returning; a thread that does not hold it (set-up, tests) just waits.
    template <typename Wait>
    void ReleasedDuring(Wait&& wait)
    {
        if (owner_.load() != std::this_thread::get_id()) {
            wait();
            return;
        }
        unlock();
        wait();
        lock();
    }

    // Set, with the lock held, when the manager lets go of the device (removal, shut-down):
    // a call that found the device before and got the lock after answers as for a name no
    // device bears.
    void Retire() { retired_ = true; }
    bool Retired() const { return retired_; }

private:
    std::mutex mutex_;
    std::atomic<std::thread::id> owner_ {};
    bool retired_ = false; // guarded by mutex_
};

} // namespace ostrelin
