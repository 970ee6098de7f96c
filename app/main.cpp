// Program entry: the main window of Quillmoor.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmoor"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quillmoor"));
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
