// Test entry point for suites that touch Qt: one QApplication on the offscreen
// platform, in the program's font, with QStandardPaths in test mode so no test reads or
// writes the user's real settings and data folders; at the end every thread stopped and
// joined before the leak check at exit.
#include "platform/ui/SystemFonts.h"
#include "support/ThreadsAtExit.h"

#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    test_support::NoteTheRuntimesOwnThreads();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    int result = 0;
    {
        QApplication app(argc, argv);
        QApplication::setOrganizationName(QStringLiteral("QuillmoorTests"));
        QApplication::setApplicationName(QStringLiteral("Quillmoor"));
        // Text is measured in the program's own font, so results do not depend on which
        // fonts the machine happens to have.
        SystemFonts::InstallApplicationFont();
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
        // The application's end waits for Qt's global thread pool and joins its threads.
    }
    return test_support::EndWithTheMainThreadAlone(result);
}
