// The decode's row workers: every row once, one thread per part, runs one after another.
#include "device/RowWorkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace ostrelin {
namespace {

TEST(RowWorkers, EveryRowOnceAndNoPartRunsTwiceAtATime)
{
    for (const int threads : {0, 1, 3, 7}) {
        RowWorkers workers(threads);
        ASSERT_EQ(threads + 1, workers.Parts());
        // Counts that fit exactly, leave a short last band, or have fewer rows than bands.
        for (const int count : {1, 5, 64, 1080, 1081}) {
            SCOPED_TRACE(::testing::Message() << threads << " threads, " << count << " rows");
            std::vector<std::atomic<int>> visits(static_cast<std::size_t>(count));
            std::vector<std::atomic<int>> busy(static_cast<std::size_t>(workers.Parts()));
            std::atomic<bool> overlapped {false};
            std::atomic<bool> badPart {false};
            workers.Run(count, [&](int part, int begin, int end) {
                if (part < 0 || part >= workers.Parts() || begin >= end) {
                    badPart = true;
                    return;
                }
                if (busy[static_cast<std::size_t>(part)].fetch_add(1) != 0)
                    overlapped = true;
                for (int row = begin; row < end; ++row)
                    visits[static_cast<std::size_t>(row)].fetch_add(1);
                busy[static_cast<std::size_t>(part)].fetch_sub(1);
            });
            EXPECT_FALSE(badPart);
            EXPECT_FALSE(overlapped);
            int wrong = 0;
            for (const auto& v : visits)
                wrong += v.load() != 1;
            EXPECT_EQ(0, wrong);
        }
    }
}

TEST(RowWorkersThread, RunsFromSeveralThreadsEachSeeTheirOwnWork)
{
    // Runs back to back from several callers: a worker that wakes late must never take a
    // band of one run for another, and a run returns only once its rows are written.
    RowWorkers workers(3);
    constexpr int kCallers = 3, kRuns = 200, kRows = 97;
    std::vector<std::thread> callers;
    std::atomic<int> failures {0};
    for (int c = 0; c < kCallers; ++c) {
        callers.emplace_back([&, c] {
            for (int run = 0; run < kRuns; ++run) {
                std::vector<int> rows(kRows, -1);
                const int stamp = c * kRuns + run;
                workers.Run(kRows, [&](int, int begin, int end) {
                    for (int row = begin; row < end; ++row)
                        rows[static_cast<std::size_t>(row)] = stamp;
                });
                for (const int value : rows)
                    failures += value != stamp;
            }
        });
    }
    for (auto& caller : callers)
        caller.join();
    EXPECT_EQ(0, failures.load());
}

} // namespace
} // namespace ostrelin
