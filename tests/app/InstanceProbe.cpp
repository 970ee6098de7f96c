// A second program for the single-instance test: starts the application in the runtime
// folder it is given (the program's own choice when it is given an empty one) and reports
// what the start did. "hold" keeps running once started; "help" does too, once it has
// opened the manual as the caption bar's Help does; "second" ends right after its start-up
// either way. A running one closes its main window, as its close button does, and ends as
// the program does when it reads "close" on its input.
#include "app/HarrowbyApp.h"
#include "app/MainFrame.h"
#include "app/TitleBarDlg.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/cameramgr/VlxSimulation.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QWidget>

#include <cstdio>
#include <string>

#include <unistd.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    if (argc < 3)
        return 2;
    const QByteArray mode = argv[1];
    const bool hold = mode == "hold" || mode == "help";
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
    if (started && mode == "help") {
        auto* captionBar = dynamic_cast<CTitleBarDlg*>(
            app.GetMainFrame()->findChild<QWidget*>(QStringLiteral("captionBar")));
        if (captionBar != nullptr)
            captionBar->OnHelpContents();
        std::printf("help: %s\n", captionBar != nullptr ? "asked" : "no caption bar");
    }
    std::fflush(stdout);
    if (!started || !hold)
        return 0;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::string line;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char c = 0;
        if (::read(STDIN_FILENO, &c, 1) != 1) {
            input.setEnabled(false);
            return;
        }
        if (c != '\n') {
            line += c;
            return;
        }
        if (line == "close")
            app.GetMainFrame()->close();
        line.clear();
    });
    const int result = application.exec();
    app.ExitInstance();
    return result;
}
