// The end of a test executable: every thread but the main one stopped and joined before the
// leak checker runs at exit. The checker suspends every thread of the process to read their
// stacks; a thread that starts or ends meanwhile can make it fail of its own accord, and CI
// turns red with no leak found.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

// How long a thread told to stop may take to leave, on a loaded machine under the
// sanitizers.
inline constexpr std::chrono::milliseconds kThreadsLeave {10000};

// Notes the thread that ThreadSanitizer's runtime starts for itself (its background thread,
// which lives until the process ends), so that the end does not take it for the program's.
// The runtime starts that one thread when the process first creates a thread, so the note
// starts and joins a probe thread and takes the one thread that appeared meanwhile, and only
// when the calling thread was the process's only one before; any other build notes nothing.
// `meanwhile` runs while the probe is up (a test starts a thread of its own there). The first
// call of a test main, before anything can have started a thread; a later call adds nothing.
void NoteTheRuntimesOwnThreads(const std::function<void()>& meanwhile = {});

// The rule of that note: the runtime's thread among the threads `appeared` while the probe
// was started and joined (the probe left out), given whether the calling thread was `alone`
// before and whether the build's runtime starts a thread at all. None when it cannot be told.
std::optional<std::string> TheRuntimesThread(
    bool runtimeStartsOne, bool alone, const std::vector<std::string>& appeared);

// `result`, once the shared thread pools of the code under test (the picture engine's, the
// driver's) and of OpenCV, which runs on oneTBB, are stopped and joined and the calling
// thread is the only one left but for the runtime's own; otherwise the threads still running
// after `threadsLeave` are named on the error output and the result is a failure, whatever
// the cases said. The last call of a test main.
int EndWithTheMainThreadAlone(int result, std::chrono::milliseconds threadsLeave = kThreadsLeave);

} // namespace test_support
