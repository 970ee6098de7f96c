// The entry of a scenario executable: the throwaway environment first, then the
// QApplication as main() makes it, then the scenarios.
#include "Program.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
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
    return result;
}
