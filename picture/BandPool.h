// A persistent pool of render threads that hands out small bands of work one at a time, so
// a thread that loses its core holds up one band rather than its share of the picture.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace picture {

// Threads: Run may be called from any thread, by several at once; each call returns when all
// of its tasks are done, their writes visible to the caller. A task must not call Run. The
// pool's threads start when first needed and are joined when the pool dies.
class BandPool
{
public:
    BandPool() = default;
    ~BandPool();
    BandPool(const BandPool&) = delete;
    BandPool& operator=(const BandPool&) = delete;

    // The pool the picture engine's renders share.
    static BandPool& Shared();

    // Runs task(0) .. task(count - 1) on the calling thread and at most threads - 1 pool
    // threads; whichever of them is free takes the next index.
    void Run(int count, int threads, const std::function<void(int)>& task);

    // The pool's threads so far (they are kept for later runs).
    int ThreadCount();

    // Stops the pool's threads and joins them; a later Run starts them again. No Run may be
    // in progress.
    void StopThreads();

private:
    struct Job;

    static void Drain(Job& job);
    void Work(std::stop_token stop);
    Job* JoinableJob();

    std::mutex mutex_;
    std::condition_variable_any wake_; // a job was posted, or the pool is stopping
    std::condition_variable left_; // a helper left its job
    std::vector<Job*> jobs_; // posted and not yet fully handed out
    std::vector<std::jthread> threads_;
};

// Stops the threads of the shared pool and joins them, for a process that must end with no
// thread but its main one before something looks at them at exit (the leak checker).
void StopSharedBandPoolThreads();

} // namespace picture
