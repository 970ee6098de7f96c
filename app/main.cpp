// Program entry: the main window of Quillmoor.
#include "platform/ui/SystemFonts.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmoor"));
    SystemFonts::InstallApplicationFont();
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quillmoor"));
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
