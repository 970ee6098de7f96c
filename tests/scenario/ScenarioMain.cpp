// The entry of a scenario executable: the throwaway environment first, then the
// QApplication as main() makes it, then the scenarios; at the end every thread stopped and
// joined before the leak check at exit.
#include "Program.h"

#include "support/ThreadsAtExit.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    test_support::NoteTheRuntimesOwnThreads();
    ::testing::InitGoogleTest(&argc, argv);
    // CTest runs the scenarios offscreen; QM_SCENARIO_PLATFORM (xcb, with a DISPLAY such as
    // xvfb-run's) runs them on that platform instead.
    if (const char* platform = std::getenv("QM_SCENARIO_PLATFORM"); platform && *platform)
        ::setenv("QT_QPA_PLATFORM", platform, 1);
    if (!scenario::Program::PrepareEnvironment())
        return 1;
    int result = 0;
    {
        QApplication application(argc, argv);
        result = RUN_ALL_TESTS();
    }
    if (result == 0)
        scenario::Program::RemoveEnvironment();
    else
        std::printf("The scenarios' home folder and pictures are kept in %s\n",
            scenario::Program::EnvironmentFolder().c_str());
    return test_support::EndWithTheMainThreadAlone(result);
}
