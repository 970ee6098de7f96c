// The band pool: every index runs once and its writes reach the caller, several callers at
// once, a stalled band does not hold back the rest, and the threads are kept between runs.
#include "picture/BandPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using picture::BandPool;

TEST(BandPoolTest, EveryIndexRunsOnceForEachOfSeveralCallers)
{
    BandPool pool;
    constexpr int kCallers = 4, kRounds = 20;
    const struct
    {
        int count, threads;
    } cases[] = {{0, 4}, {1, 4}, {7, 1}, {7, 3}, {100, 4}, {3, 16}};
    for (const auto& c : cases) {
        std::vector<std::jthread> callers;
        std::vector<std::vector<int>> runs(kCallers, std::vector<int>(std::size_t(c.count)));
        for (int k = 0; k < kCallers; ++k) {
            callers.emplace_back([&, k] {
                for (int round = 0; round < kRounds; ++round)
                    // Plain writes: the caller sees them only if the pool orders the hand-back.
                    pool.Run(
                        c.count, c.threads, [&](int i) { ++runs[std::size_t(k)][std::size_t(i)]; });
            });
        }
        callers.clear();
        for (int k = 0; k < kCallers; ++k)
            for (int i = 0; i < c.count; ++i)
                EXPECT_EQ(runs[std::size_t(k)][std::size_t(i)], kRounds)
                    << "count " << c.count << " threads " << c.threads << " index " << i;
    }
    EXPECT_LE(pool.ThreadCount(), 15); // grown to the largest request, not per run
}

TEST(BandPoolTest, AStalledBandLeavesTheOthersToFreeThreads)
{
    // The first index taken waits until every other index has run: with fixed shares of the
    // indexes per thread the rest of its share would never run and the wait would time out.
    BandPool pool;
    constexpr int kCount = 40;
    std::mutex mutex;
    std::condition_variable changed;
    int done = 0;
    std::atomic<bool> stalled {false};
    std::atomic<bool> timedOut {false};
    pool.Run(kCount, 3, [&](int) {
        std::unique_lock lock(mutex);
        if (!stalled.exchange(true)) {
            if (!changed.wait_for(
                    lock, std::chrono::seconds(30), [&] { return done == kCount - 1; }))
                timedOut = true;
        } else {
            ++done;
            changed.notify_all();
        }
    });
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(done, kCount - 1);
}

} // namespace
