// Build-time tool: draws every skin bitmap of the catalog into the skin folder given on
// the command line ("<dir>/name.bmp" and "<dir>/res/<id>.bmp").
#include "resources/skin/SkinCatalog.h"
#include "resources/skin/SkinPainter.h"

#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>

#include <cstdio>

namespace {

// Written under a temporary name and renamed, so a build stopped half-way never leaves
// a truncated bitmap that a later run would not redraw.
bool Write(const QString& path, const QImage& image)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!image.save(&file, "BMP"))
        return false;
    return file.commit();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <skin folder>\n", argv[0]);
        return 2;
    }
    // Fonts for the few bitmaps with text need a GUI application, never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("res"))) {
        std::fprintf(stderr, "cannot create %s/res\n", argv[1]);
        return 1;
    }
    int failures = 0;
    for (const skin::Bitmap& bitmap : skin::Catalog()) {
        const QString path = folder.filePath(QString::fromStdString(skin::RelativePath(bitmap)));
        if (!Write(path, skin::Paint(bitmap))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
