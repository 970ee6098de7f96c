// A small pool of threads that share the rows of one large frame between them.
#pragma once

#include <condition_variable>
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

    // Parts that Run splits into: the pool's threads and the caller.
    int Parts() const { return static_cast<int>(threads_.size()) + 1; }

    // Splits [0, count) into Parts() consecutive ranges and runs `work` on each, the
    // calling thread taking part 0; returns when every part is done. One run at a time.
    void Run(int count, const Work& work);

private:
    void Loop(int index);

    std::mutex runMutex_; // one run at a time
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const Work* work_ = nullptr;
    int count_ = 0;
    unsigned generation_ = 0;
    int pending_ = 0;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

} // namespace ostrelin
