// Test entry point for suites that touch Qt: one QApplication on the offscreen
// platform, with QStandardPaths in test mode so no test reads or writes the user's
// real settings and data folders.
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
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
