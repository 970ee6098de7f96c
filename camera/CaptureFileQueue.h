// The capture file queue of a sequence and its list worker: the Capture page appends each
// saved file's name, the worker takes them in order and hands each to the UI thread, which
// lists it (Qt-free).
//
// Threads: Append, Start, Stop and the readers are called on the UI thread; the worker
// runs Run. The worker never touches a window and never waits for the UI thread: it moves
// a name to the hand-over list under the lock and calls `listed` (which only posts), so
// stopping and joining it from the UI thread cannot deadlock.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace camera {

class CaptureFileQueue
{
public:
    // Called on the worker after the `count`-th name of the run was handed over.
    using Listed = std::function<void(int count)>;

    explicit CaptureFileQueue(Listed listed);
    ~CaptureFileQueue();
    CaptureFileQueue(const CaptureFileQueue&) = delete;
    CaptureFileQueue& operator=(const CaptureFileQueue&) = delete;

    // Starts the worker of a run of `total` files. A worker still alive from an earlier
    // run (one the manager ended before all its files came) is stopped and joined first,
    // and what it left queued is dropped.
    void Start(int total);
    // Asks the worker to end without listing further names; it counts as not running from
    // now on. Does not wait.
    void RequestStop();
    // Stops the worker and waits for its end.
    void Stop();
    bool IsRunning() const { return running_.load(); }
    // The number of files of the run last started (UI thread).
    int Total() const { return total_; }

    // A saved file of the run, at the back of the queue.
    void Append(std::string name);
    // The names the worker handed over since the last call, in order (UI thread).
    std::vector<std::string> TakeListed();
    std::size_t Pending() const;

private:
    void Run(int total);

    const Listed listed_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::string> queue_;
    std::vector<std::string> handed_;
    std::atomic<bool> running_ {false};
    std::atomic<bool> stop_ {true};
    std::thread worker_;
    int total_ = 0;
};

} // namespace camera
