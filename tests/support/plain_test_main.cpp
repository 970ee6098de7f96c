// Test entry point for the suites without Qt: the cases, then every thread stopped and
// joined before the leak check at exit.
#include "support/ThreadsAtExit.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    test_support::NoteTheRuntimesOwnThreads();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    return test_support::EndWithTheMainThreadAlone(result);
}
