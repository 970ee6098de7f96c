// The named bridge lock: timed waits on a virtual clock, other threads, other processes.
#include "BridgeTestSupport.h"

#include "driver/platform/LockClock.h"
#include "driver/platform/NamedMutex.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace ostrelin::platform;
using std::chrono::milliseconds;
using Result = NamedMutex::WaitResult;

// The lock file held through a second open file description: to flock, another process.
class OtherProcessLock
{
public:
    // Opens its own descriptor of the lock file, creating it if absent; flock locks belong to open
    // file descriptions, so this one contends with the mutex's descriptor just as a separate
    // process would, though it lives in this process.
    explicit OtherProcessLock(const std::filesystem::path& path)
        : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    { }
    ~OtherProcessLock()
    {
        // A failed open leaves -1, which is never closed; TryLock on it then fails.
        if (fd_ >= 0)
            ::close(fd_);
    }
    // Non-blocking: true only if the exclusive lock was taken at once.
    bool TryLock() { return ::flock(fd_, LOCK_EX | LOCK_NB) == 0; }
    void Unlock() { ::flock(fd_, LOCK_UN); }

private:
    int fd_;
};

class NamedMutexTest : public ::testing::Test
{
protected:
    void SetUp() override { bridge_test::UsePrivateLockFolder(); }
};

// Each case holds the name elsewhere for `held` virtual milliseconds (with no value, past the
// wait) against a 1000 ms wait: a hold ending exactly at the deadline, 1000, still acquires, 1001
// times out after 1000, and 10 acquires after 10.
TEST_F(NamedMutexTest, HoldersElsewhereMakeTheWaitTimeOutOnTheClock)
{
    VirtualLockClock clock;
    auto mutex = NamedMutex::Create("held elsewhere");
    struct Case
    {
        std::optional<milliseconds> held;
        Result expected;
        milliseconds waited;
    };
    for (const Case& c : {Case {std::nullopt, Result::TimedOut, milliseconds(1000)},
             Case {milliseconds(1000), Result::Acquired, milliseconds(1000)},
             Case {milliseconds(1001), Result::TimedOut, milliseconds(1000)},
             Case {milliseconds(10), Result::Acquired, milliseconds(10)}}) {
        SCOPED_TRACE(c.held ? c.held->count() : -1);
        // The time Wait spent is compared exactly, which the virtual clock makes possible.
        const auto start = clock.Now();
        NamedMutexHold hold("held elsewhere", c.held);
        EXPECT_EQ(mutex->Wait(milliseconds(1000)), c.expected);
        EXPECT_EQ(clock.Now() - start, c.waited);
        // Released only when acquired, so the next case starts with the mutex free; the hold ends
        // with the iteration.
        if (c.expected == Result::Acquired)
            mutex->Release();
    }
}

TEST_F(NamedMutexTest, OwnerHoldsTheLockFileAgainstOtherProcesses)
{
    VirtualLockClock clock;
    const auto path = NamedMutex::LockFilePath("other process");
    ASSERT_FALSE(path.empty());
    auto mutex = NamedMutex::Create("other process");
    OtherProcessLock other(path);

    // While the mutex owns the lock file the second description cannot flock it; after Release it
    // can, and then the mutex waits out the whole second before timing out.
    ASSERT_EQ(mutex->Wait(milliseconds(1000)), Result::Acquired);
    EXPECT_FALSE(other.TryLock());
    mutex->Release();

    ASSERT_TRUE(other.TryLock());
    const auto start = clock.Now();
    EXPECT_EQ(mutex->Wait(milliseconds(1000)), Result::TimedOut);
    EXPECT_EQ(clock.Now() - start, milliseconds(1000));
    other.Unlock();
    EXPECT_EQ(mutex->Wait(milliseconds(1000)), Result::Acquired);
    mutex->Release();
}

TEST_F(NamedMutexTest, RecursiveForItsOwnerExclusiveForOtherThreads)
{
    auto mine = NamedMutex::Create("threads");
    auto theirs = NamedMutex::Create("threads");
    // Probes from a fresh thread with a zero wait and releases at once if it got the mutex, so the
    // probe leaves no state behind.
    const auto tryFromOtherThread = [&] {
        Result result {};
        std::thread([&] {
            result = theirs->Wait(milliseconds(0));
            if (result == Result::Acquired)
                theirs->Release();
        }).join();
        return result;
    };
    // Two acquisitions by the owning thread need two releases: after one, the other thread is
    // still refused.
    ASSERT_EQ(mine->Wait(milliseconds(0)), Result::Acquired);
    ASSERT_EQ(mine->Wait(milliseconds(0)), Result::Acquired);
    mine->Release();
    EXPECT_EQ(tryFromOtherThread(), Result::TimedOut);
    mine->Release();
    EXPECT_EQ(tryFromOtherThread(), Result::Acquired);
    // Releasing a mutex one does not own changes nothing.
    mine->Release();
    EXPECT_EQ(tryFromOtherThread(), Result::Acquired);
}

TEST_F(NamedMutexTest, LockFileLivesInAPrivateFolderAndIsNeverFollowed)
{
    // With the folder setting emptied the path comes from the default folder, and the private
    // folder is set again before any lock file is made; spaces in the name become underscores and
    // .lock is appended, and that folder must belong to the effective user with no group or other
    // write bits (mask 022).
    SetNamedMutexFolder({});
    const auto path = NamedMutex::LockFilePath("Bridge VideoClass HidClass Library");
    bridge_test::UsePrivateLockFolder();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.filename(), "Bridge_VideoClass_HidClass_Library.lock");
    struct stat folder
    { };
    ASSERT_EQ(::stat(path.parent_path().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_uid, ::geteuid());
    EXPECT_EQ(folder.st_mode & 022, 0u);

    // A link planted at the lock file's place is not followed; threads still exclude.
    const auto planted = NamedMutex::LockFilePath("planted");
    const auto target = planted.parent_path() / "target-of-planted-link";
    std::filesystem::remove(planted);
    std::filesystem::remove(target);
    // The link points at a file that does not exist; acquiring through the name must not create
    // it.
    std::filesystem::create_symlink(target, planted);
    auto mutex = NamedMutex::Create("planted");
    EXPECT_EQ(mutex->Wait(milliseconds(0)), Result::Acquired);
    EXPECT_FALSE(std::filesystem::exists(target));
    mutex->Release();
    std::filesystem::remove(planted);
}

} // namespace
