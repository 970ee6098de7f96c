// A second program for the single-instance test: starts the application in the runtime
// folder it is given (the program's own choice when it is given an empty one) and reports
// what the start did. "hold" keeps running once started; "second" ends right after its
// start-up either way.
#include "app/HarrowbyApp.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/cameramgr/VlxSimulation.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QStandardPaths>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    if (argc < 3)
        return 2;
    const bool hold = QByteArray(argv[1]) == "hold";
    VlxSimReset({"none", false, true, {}});
    ScopedMessageBoxSink sink([](const QString& text, UINT) {
        std::printf("message: %s\n", text.toUtf8().constData());
        return 1;
    });
    CHarrowbyApp::Options options;
    options.frame.watchSystemDevices = false;
    options.runtimeFolder = QString::fromLocal8Bit(argv[2]);
    CHarrowbyApp app(options);
    const int started = app.InitInstance({QStringLiteral("quillmoor")});
    int windows = 0;
    for (const QWidget* widget : QApplication::topLevelWidgets())
        windows += widget->isVisible() ? 1 : 0;
    std::printf("result: %d\nwindows: %d\n", started, windows);
    std::fflush(stdout);
    if (started && hold)
        return application.exec();
    return 0;
}
