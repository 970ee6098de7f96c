// The end-of-tests thread check itself, built and run under each sanitizer: a sanitizer
// runtime's own thread must never count as one left running, and a thread really left must
// always fail the run. Its own executable, so that these are the process's first threads.
#include "support/ThreadsAtExit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>

namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A named thread that runs until Release, so a test can leave it running at the check.
class HeldThread
{
public:
    explicit HeldThread(const char* name)
        : thread_([this, name] {
            ::pthread_setname_np(::pthread_self(), name);
            std::unique_lock lock(mutex_);
            named_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return released_; });
        })
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return named_; });
    }
    ~HeldThread() { Release(); }
    HeldThread(const HeldThread&) = delete;
    HeldThread& operator=(const HeldThread&) = delete;

    void Release()
    {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool named_ = false;
    bool released_ = false;
    std::thread thread_;
};

// The end of a run whose only thread left is the one named `name`: a failure naming it.
void ExpectTheEndFailsNaming(const std::string& name)
{
    testing::internal::CaptureStderr();
    const int result = test_support::EndWithTheMainThreadAlone(EXIT_SUCCESS, 0ms);
    const std::string named = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, EXIT_FAILURE);
    EXPECT_THAT(named, HasSubstr("still run at the end of the tests (1)"));
    EXPECT_THAT(named, HasSubstr("  " + name + " ("));
}

TEST(ThreadsAtExit, EveryThreadJoinedKeepsTheResult)
{
    HeldThread("joined").Release();
    for (const int result : {EXIT_SUCCESS, EXIT_FAILURE, 3}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(test_support::EndWithTheMainThreadAlone(result), result);
        EXPECT_THAT(testing::internal::GetCapturedStderr(), IsEmpty()) << "result " << result;
    }
}

TEST(ThreadsAtExit, AThreadLeftRunningFailsAndIsTheOneNamed)
{
    HeldThread left("left-running");
    ExpectTheEndFailsNaming("left-running");

    left.Release();
    EXPECT_EQ(test_support::EndWithTheMainThreadAlone(EXIT_SUCCESS), EXIT_SUCCESS);
}

// Only ThreadSanitizer's runtime has a thread of its own, it starts it at the process's first
// thread creation, and it starts one: any other thread that appears is the program's.
TEST(ThreadsAtExit, OnlyTheOneThreadOfARuntimeThatStartsOneAtTheFirstThreadIsTheRuntimes)
{
    using Ids = std::vector<std::string>;
    const struct
    {
        const char* what;
        bool runtimeStartsOne;
        bool alone;
        Ids appeared;
        std::optional<std::string> runtimes;
    } cases[] = {
        {"the process's first thread", true, true, {"41"}, "41"},
        {"nothing appeared", true, true, {}, std::nullopt},
        {"another thread beside the runtime's", true, true, {"41", "42"}, std::nullopt},
        {"a thread ran before", true, false, {"41"}, std::nullopt},
        {"a runtime without a thread", false, true, {"41"}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            test_support::TheRuntimesThread(c.runtimeStartsOne, c.alone, c.appeared), c.runtimes)
            << c.what;
}

// A thread of the program's that starts while the note looks must still fail the end: the
// note took the first call's thread (if any) and takes nothing more.
TEST(ThreadsAtExit, AThreadStartedWhileTheRuntimesIsNotedIsStillTheProgramsOwn)
{
    std::optional<HeldThread> planted;
    test_support::NoteTheRuntimesOwnThreads([&planted] { planted.emplace("planted"); });
    ASSERT_TRUE(planted.has_value());
    ExpectTheEndFailsNaming("planted");

    planted->Release();
    EXPECT_EQ(test_support::EndWithTheMainThreadAlone(EXIT_SUCCESS), EXIT_SUCCESS);
}

} // namespace
