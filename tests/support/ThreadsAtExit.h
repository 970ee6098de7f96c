// The end of a test executable: every thread but the main one stopped and joined before the
// leak checker runs at exit. The checker suspends every thread of the process to read their
// stacks; a thread that starts or ends meanwhile can make it fail of its own accord, and CI
// turns red with no leak found.
#pragma once

#include <chrono>

namespace test_support {

// How long a thread told to stop may take to leave, on a loaded machine under the
// sanitizers.
inline constexpr std::chrono::milliseconds kThreadsLeave {10000};

// Notes the threads that a sanitizer's runtime starts for itself along with a process's first
// thread (ThreadSanitizer's background thread, which lives until the process ends), so that
// the end does not take them for the program's: the threads that appear while one thread is
// started and joined. Builds whose runtime starts none note none. The first call of a test
// main, before anything can have started a thread.
void NoteTheRuntimesOwnThreads();

// `result`, once the shared thread pools of the code under test (the picture engine's, the
// driver's) and of OpenCV, which runs on oneTBB, are stopped and joined and the calling
// thread is the only one left but for the runtime's own; otherwise the threads still running
// after `threadsLeave` are named on the error output and the result is a failure, whatever
// the cases said. The last call of a test main.
int EndWithTheMainThreadAlone(int result, std::chrono::milliseconds threadsLeave = kThreadsLeave);

} // namespace test_support
