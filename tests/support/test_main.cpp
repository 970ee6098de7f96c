// Test entry point for suites that touch Qt: one QApplication on the offscreen
// platform, in the program's font, with QStandardPaths in test mode so no test reads or
// writes the user's real settings and data folders.
#include "platform/ui/SystemFonts.h"

#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("QuillmoorTests"));
    QApplication::setApplicationName(QStringLiteral("Quillmoor"));
    // Text is measured in the program's own font, so results do not depend on which
    // fonts the machine happens to have.
    SystemFonts::InstallApplicationFont();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
