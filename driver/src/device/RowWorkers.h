// A small pool of threads that share the rows of one large frame between them.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace ostrelin {

class RowWorkers
{
public:
    using Work = std::function<void(int part, int begin, int end)>;

    // The library's pool: one thread per core beside the caller's, at most seven.
    static RowWorkers& Shared();

    explicit RowWorkers(int threads);
    ~RowWorkers();
    RowWorkers(const RowWorkers&) = delete;
    RowWorkers& operator=(const RowWorkers&) = delete;

    // Threads that take part in a run: the pool's and the caller.
    int Parts() const { return static_cast<int>(threads_.size()) + 1; }

    // Stops the pool's threads and joins them; later runs take place on the caller alone. No
    // run may be in progress, nor Parts() be read meanwhile.
    void Stop();

    // Cuts [0, count) into small consecutive bands, each taken by whichever thread is free,
    // and runs work(part, begin, end) on each; `part` is the index of the thread that runs
    // the band (0 for the caller), so calls with the same part never overlap. Returns when
    // every band is done. One run at a time.
    void Run(int count, const Work& work);

private:
    void Loop(int index);
    // Runs bands of run `run` until none is left or another run has begun.
    void TakeBands(int part, std::uint32_t run);

    std::mutex runMutex_; // one run at a time
    // Written before a run is announced, read only by a thread that has claimed a band of it.
    const Work* work_ = nullptr;
    int count_ = 0;
    int band_ = 1;
    // The run's number (bits 32..63), its band count (16..31) and its next unclaimed band
    // (0..15), claimed together so that a thread that wakes late cannot take a band of a
    // later run for an earlier one.
    std::atomic<std::uint64_t> next_ {0};
    std::atomic<std::uint32_t> done_ {0}; // bands of the current run finished
    std::atomic<std::uint32_t> runs_ {0}; // the workers sleep on this between runs
    std::atomic<bool> stop_ {false};
    std::vector<std::thread> threads_;
};

// Stops the threads of the library's pool, if it has any, and joins them, for a process that
// must end with no thread but its main one before something looks at them at exit (the leak
// checker).
void StopSharedRowWorkers();

} // namespace ostrelin
