// The end of a test executable: every thread but the main one stopped and joined before the
// leak checker runs at exit. The checker suspends every thread of the process to read their
// stacks; a thread that starts or ends meanwhile can make it fail of its own accord, and CI
// turns red with no leak found.
#pragma once

namespace test_support {

// `result`, once the shared thread pools of the code under test (the picture engine's, the
// driver's) and of OpenCV, which runs on oneTBB, are stopped and joined and the calling
// thread is the only one left; otherwise the threads still running are named on the error
// output and the result is a failure, whatever the cases said. The last call of a test main.
int EndWithTheMainThreadAlone(int result);

} // namespace test_support
