// A small pool of threads that share the rows of one large frame between them.
#include "device/RowWorkers.h"

#include <algorithm>

namespace ostrelin {

namespace {

void RunPart(const RowWorkers::Work& work, int part, int parts, int count)
{
    const int begin = static_cast<int>(static_cast<long long>(count) * part / parts);
    const int end = static_cast<int>(static_cast<long long>(count) * (part + 1) / parts);
    if (begin < end)
        work(part, begin, end);
}

} // namespace

RowWorkers& RowWorkers::Shared()
{
    static RowWorkers workers(
        std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8) - 1);
    return workers;
}

RowWorkers::RowWorkers(int threads)
{
    for (int i = 0; i < threads; ++i)
        threads_.emplace_back([this, i] { Loop(i + 1); });
}

RowWorkers::~RowWorkers()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (auto& thread : threads_)
        thread.join();
}

void RowWorkers::Run(int count, const Work& work)
{
    std::lock_guard run(runMutex_);
    if (threads_.empty()) {
        RunPart(work, 0, 1, count);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        work_ = &work;
        count_ = count;
        pending_ = static_cast<int>(threads_.size());
        ++generation_;
    }
    wake_.notify_all();
    RunPart(work, 0, Parts(), count);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return pending_ == 0; });
    work_ = nullptr;
}

void RowWorkers::Loop(int index)
{
    unsigned seen = 0;
    for (;;) {
        const Work* work = nullptr;
        int count = 0;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
            if (stop_)
                return;
            seen = generation_;
            work = work_;
            count = count_;
        }
        RunPart(*work, index, Parts(), count);
        {
            std::lock_guard lock(mutex_);
            --pending_;
        }
        done_.notify_one();
    }
}

} // namespace ostrelin
