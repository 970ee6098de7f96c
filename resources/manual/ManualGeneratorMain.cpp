// Build-time tool: prints the user manual (Markdown text and its pictures) to the PDF that
// Help opens beside the program.
#include "resources/manual/ManualBook.h"

#include <QGuiApplication>
#include <QPdfWriter>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <manual.md> <manual.pdf>\n", argv[0]);
        return 2;
    }
    // Fonts need a GUI application, never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QString error;
    manual::ManualBook book;
    if (!book.Load(QString::fromLocal8Bit(argv[1]), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // Written under a temporary name and renamed, so a failed or stopped build never leaves
    // a truncated manual that a later build would take as done.
    QSaveFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    {
        QPdfWriter writer(&file);
        writer.setResolution(300);
        writer.setTitle(book.Title());
        writer.setCreator(QStringLiteral("Quillmoor"));
        if (!book.Print(writer, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            file.cancelWriting();
            return 1;
        }
    }
    if (!file.commit()) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
