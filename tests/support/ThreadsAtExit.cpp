// Stopping and counting the threads of a test executable at its end.
#include "support/ThreadsAtExit.h"

#include <oneapi/tbb/global_control.h>
#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

// The shared pools of the program's picture engine and of the driver. Declared weak: an
// executable without a pool's code (the suite never used it) has no such function, and its
// address is null.
namespace picture {
[[gnu::weak]] void StopSharedBandPoolThreads();
}
namespace ostrelin {
[[gnu::weak]] void StopSharedRowWorkers();
}

namespace test_support {

namespace {

// Qt's D-Bus manager, which the accessibility bridge of the first widget starts on an X
// server, waits in its event loop for the life of the process: QtDBus stops and joins it as
// the library unloads, still before the leak check, and no API of Qt's stops it sooner.
constexpr std::string_view kJoinedAsQtUnloads = "QDBusConnection";

// Whether this build runs ThreadSanitizer, whose runtime starts a thread of its own.
#if defined(__SANITIZE_THREAD__)
constexpr bool kRuntimeStartsAThread = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kRuntimeStartsAThread = true;
#else
constexpr bool kRuntimeStartsAThread = false;
#endif
#else
constexpr bool kRuntimeStartsAThread = false;
#endif

// The thread id of the runtime's own thread, once NoteTheRuntimesOwnThreads found it.
std::optional<std::string>& RuntimesOwnThread()
{
    static std::optional<std::string> id;
    return id;
}

std::string CallingThreadsId()
{
    return std::to_string(::syscall(SYS_gettid));
}

// The ids of the process's threads now.
std::vector<std::string> ThreadIds()
{
    std::vector<std::string> ids;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error))
        ids.push_back(entry.path().filename().string());
    return ids;
}

bool Holds(const std::vector<std::string>& ids, const std::string& id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

std::vector<std::string> ThreadsLeftRunningNow()
{
    const std::string self = CallingThreadsId();
    const std::optional<std::string>& runtimes = RuntimesOwnThread();
    std::vector<std::string> others;
    for (const std::string& id : ThreadIds()) {
        if (id == self || id == runtimes)
            continue;
        std::ifstream comm("/proc/self/task/" + id + "/comm");
        std::string name;
        std::getline(comm, name);
        if (name != kJoinedAsQtUnloads)
            others.push_back(name + " (" + id + ")");
    }
    return others;
}

// Stops the shared pools and joins their threads. Whatever runs on them afterwards runs on the
// calling thread, or starts them again.
void StopSharedThreadPools()
{
    if (picture::StopSharedBandPoolThreads != nullptr)
        picture::StopSharedBandPoolThreads();
    if (ostrelin::StopSharedRowWorkers != nullptr)
        ostrelin::StopSharedRowWorkers();
    // OpenCV keeps a task arena of oneTBB's for its parallel loops. With no threads asked
    // for, it lets its arena go, and oneTBB's workers can then be ended and joined; without
    // the join they would leave on their own, as late as the leak check.
    cv::setNumThreads(0);
    oneapi::tbb::task_scheduler_handle scheduler {oneapi::tbb::attach {}};
    if (!oneapi::tbb::finalize(scheduler, std::nothrow))
        std::fprintf(stderr, "oneTBB's workers could not be joined: an arena is still in use\n");
}

// The threads left besides the calling one. A thread joined a moment ago may still show for a
// short while; the list is read again until it is empty or `deadline` has passed.
std::vector<std::string> ThreadsLeftRunning(std::chrono::milliseconds deadline)
{
    const auto until = std::chrono::steady_clock::now() + deadline;
    std::vector<std::string> others = ThreadsLeftRunningNow();
    // A joined thread is gone from the list a few instructions after its join returned.
    while (!others.empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::yield();
        others = ThreadsLeftRunningNow();
    }
    return others;
}

} // namespace

std::optional<std::string> TheRuntimesThread(
    bool runtimeStartsOne, bool alone, const std::vector<std::string>& appeared)
{
    // Once the process has had a thread, the runtime's is up already: whatever appears now
    // is the program's. Two at once cannot be told apart, and the check had better fail.
    if (!runtimeStartsOne || !alone || appeared.size() != 1)
        return std::nullopt;
    return appeared.front();
}

void NoteTheRuntimesOwnThreads(const std::function<void()>& meanwhile)
{
    const std::vector<std::string> before = ThreadIds();
    const bool alone = before.size() == 1 && before.front() == CallingThreadsId();
    std::string probe;
    std::thread prober([&probe] { probe = CallingThreadsId(); });
    if (meanwhile)
        meanwhile();
    prober.join();
    // The probe is joined, but the kernel lists it a little longer.
    const auto until = std::chrono::steady_clock::now() + kThreadsLeave;
    std::vector<std::string> after = ThreadIds();
    while (Holds(after, probe) && std::chrono::steady_clock::now() < until) {
        std::this_thread::yield();
        after = ThreadIds();
    }
    std::vector<std::string> appeared;
    for (const std::string& id : after)
        if (id != probe && !Holds(before, id))
            appeared.push_back(id);
    if (auto found = TheRuntimesThread(kRuntimeStartsAThread, alone, appeared))
        RuntimesOwnThread() = std::move(found);
}

int EndWithTheMainThreadAlone(int result, std::chrono::milliseconds threadsLeave)
{
    StopSharedThreadPools();
    const std::vector<std::string> others = ThreadsLeftRunning(threadsLeave);
    if (others.empty())
        return result;
    std::fprintf(stderr,
        "FAILED: threads besides the main one still run at the end of the tests (%zu); each "
        "must be stopped and joined before the leak check at exit:\n",
        others.size());
    for (const std::string& thread : others)
        std::fprintf(stderr, "  %s\n", thread.c_str());
    return EXIT_FAILURE;
}

} // namespace test_support
