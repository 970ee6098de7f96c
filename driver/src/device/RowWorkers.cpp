// A small pool of threads that share the rows of one large frame between them. The bands are
// small and claimed one at a time, so a thread that loses its core holds up one band rather
// than a fixed share; the hand-over is a few atomic operations and a futex wake, no lock.
#include "device/RowWorkers.h"

#include <algorithm>
#include <climits>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ostrelin {

namespace {

// Sleeping and waking go straight to the futex: std::atomic::wait yields the processor a
// dozen times before it sleeps, and on a busy machine every yield can cost a time slice.
// The atomics carry the ordering; the futex only parks the thread.
static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));

void Sleep(std::atomic<std::uint32_t>& word, std::uint32_t unchanged)
{
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, unchanged,
        nullptr, nullptr, 0);
}

void WakeAll(std::atomic<std::uint32_t>& word)
{
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX,
        nullptr, nullptr, 0);
}

// Bands per thread: enough that a stalled thread costs little, few enough to stay cheap.
constexpr int kBandsPerPart = 8;

// Set once the library's pool exists: its threads start with it.
std::atomic<bool> sharedMade {false};

} // namespace

RowWorkers& RowWorkers::Shared()
{
    static RowWorkers workers(
        std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8) - 1);
    sharedMade.store(true, std::memory_order_release);
    return workers;
}

RowWorkers::RowWorkers(int threads)
{
    for (int i = 0; i < threads; ++i)
        threads_.emplace_back([this, i] { Loop(i + 1); });
}

RowWorkers::~RowWorkers()
{
    Stop();
}

void RowWorkers::Stop()
{
    std::lock_guard run(runMutex_);
    stop_.store(true, std::memory_order_release);
    runs_.fetch_add(1, std::memory_order_release);
    WakeAll(runs_);
    for (auto& thread : threads_)
        thread.join();
    threads_.clear();
}

void StopSharedRowWorkers()
{
    if (sharedMade.load(std::memory_order_acquire))
        RowWorkers::Shared().Stop();
}

void RowWorkers::Run(int count, const Work& work)
{
    if (count <= 0)
        return;
    std::lock_guard run(runMutex_);
    if (threads_.empty()) {
        work(0, 0, count);
        return;
    }
    work_ = &work;
    count_ = count;
    band_ = std::max(1, count / (Parts() * kBandsPerPart));
    // Fewer than 2 x Parts() x kBandsPerPart bands, so the count fits the claim word.
    const auto bands = static_cast<std::uint32_t>((count + band_ - 1) / band_);
    done_.store(0, std::memory_order_relaxed);
    const std::uint32_t number = runs_.load(std::memory_order_relaxed) + 1;
    next_.store(
        std::uint64_t {number} << 32 | std::uint64_t {bands} << 16, std::memory_order_release);
    runs_.store(number, std::memory_order_release);
    WakeAll(runs_);

    TakeBands(0, number);
    for (std::uint32_t done = done_.load(std::memory_order_acquire); done != bands;
         done = done_.load(std::memory_order_acquire))
        Sleep(done_, done);
    work_ = nullptr;
}

void RowWorkers::TakeBands(int part, std::uint32_t run)
{
    std::uint64_t next = next_.load(std::memory_order_acquire);
    for (;;) {
        if (static_cast<std::uint32_t>(next >> 32) != run)
            return;
        const auto band = static_cast<std::uint32_t>(next & 0xFFFF);
        const auto bands = static_cast<std::uint32_t>(next >> 16 & 0xFFFF);
        // Only a claimed band of this run gives the right to read the run's fields: once the
        // last band is done the caller may already be setting up the next run.
        if (band >= bands)
            return;
        if (!next_.compare_exchange_weak(
                next, next + 1, std::memory_order_acq_rel, std::memory_order_acquire))
            continue;
        const int begin = static_cast<int>(band) * band_;
        (*work_)(part, begin, std::min(count_, begin + band_));
        if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == bands)
            WakeAll(done_);
        next = next_.load(std::memory_order_acquire);
    }
}

void RowWorkers::Loop(int index)
{
    std::uint32_t seen = 0;
    for (;;) {
        while (runs_.load(std::memory_order_acquire) == seen)
            Sleep(runs_, seen);
        if (stop_.load(std::memory_order_acquire))
            return;
        seen = runs_.load(std::memory_order_acquire);
        TakeBands(index, seen);
    }
}

} // namespace ostrelin
