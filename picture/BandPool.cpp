// The band pool: jobs wait in a list under the lock; each index is taken with one atomic
// step, so handing out a band costs no lock, and a job ends when its caller has taken the
// last index and every helper that joined has finished its band.
#include "picture/BandPool.h"

#include <algorithm>
#include <atomic>

namespace picture {

namespace {
// More threads than this would only queue on the cores.
constexpr int kMaxThreads = 63;
} // namespace

struct BandPool::Job
{
    const std::function<void(int)>* task = nullptr;
    int count = 0;
    int helpersWanted = 0; // guarded by the pool's lock
    int helpers = 0; // helpers inside the job; guarded by the pool's lock
    std::atomic<int> next {0};
};

BandPool::~BandPool()
{
    StopThreads();
}

BandPool& BandPool::Shared()
{
    static BandPool pool;
    return pool;
}

void BandPool::StopThreads()
{
    std::vector<std::jthread> threads;
    {
        std::lock_guard lock(mutex_);
        threads.swap(threads_);
    }
    for (auto& thread : threads)
        thread.request_stop();
    wake_.notify_all();
    threads.clear(); // joins
}

void StopSharedBandPoolThreads()
{
    BandPool::Shared().StopThreads();
}

void BandPool::Drain(Job& job)
{
    for (int i = job.next.fetch_add(1, std::memory_order_relaxed); i < job.count;
         i = job.next.fetch_add(1, std::memory_order_relaxed))
        (*job.task)(i);
}

BandPool::Job* BandPool::JoinableJob()
{
    for (Job* job : jobs_)
        if (job->helpers < job->helpersWanted
            && job->next.load(std::memory_order_relaxed) < job->count)
            return job;
    return nullptr;
}

void BandPool::Work(std::stop_token stop)
{
    std::unique_lock lock(mutex_);
    while (true) {
        Job* job = nullptr;
        if (!wake_.wait(lock, stop, [&] { return (job = JoinableJob()) != nullptr; }))
            return; // stopping
        ++job->helpers;
        lock.unlock();
        Drain(*job);
        lock.lock();
        if (--job->helpers == 0)
            left_.notify_all();
    }
}

int BandPool::ThreadCount()
{
    std::lock_guard lock(mutex_);
    return int(threads_.size());
}

void BandPool::Run(int count, int threads, const std::function<void(int)>& task)
{
    const int helpersWanted = std::min({threads - 1, count - 1, kMaxThreads});
    if (helpersWanted <= 0) {
        for (int i = 0; i < count; ++i)
            task(i);
        return;
    }
    Job job;
    job.task = &task;
    job.count = count;
    job.helpersWanted = helpersWanted;
    {
        std::lock_guard lock(mutex_);
        while (int(threads_.size()) < helpersWanted)
            threads_.emplace_back([this](std::stop_token stop) { Work(stop); });
        jobs_.push_back(&job);
    }
    wake_.notify_all();
    Drain(job);
    std::unique_lock lock(mutex_);
    // Every index is taken: no helper may join any more; wait for those inside.
    jobs_.erase(std::find(jobs_.begin(), jobs_.end(), &job));
    left_.wait(lock, [&] { return job.helpers == 0; });
}

} // namespace picture
