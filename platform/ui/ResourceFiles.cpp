// Locating the program folder and loading the generated skin bitmaps.
#include "platform/ui/ResourceFiles.h"

#include "platform/files/RegularFile.h"
#include "resources/StringTable.h"

#include <QCoreApplication>
#include <QFile>

QString GetAppDirectory()
{
    QString folder = QCoreApplication::applicationDirPath();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

QString SkinPath(const QString& fileName)
{
    return GetAppDirectory() + QStringLiteral("skin/") + fileName;
}

QImage LoadBitmapResource(UINT id)
{
    return LoadImageFile(SkinPath(QStringLiteral("res/%1.bmp").arg(id)), "BMP");
}

QImage LoadImageFile(const QString& path, const char* format)
{
    // Skin bitmaps are a few hundred kilobytes at the most.
    constexpr std::size_t kMaxBytes = 64u << 20;
    const auto bytes = files::ReadSmallFile(QFile::encodeName(path).toStdString(), kMaxBytes);
    if (!bytes)
        return {};
    return QImage::fromData(
        reinterpret_cast<const uchar*>(bytes->data()), int(bytes->size()), format);
}

QString LoadString(UINT id)
{
    return QString::fromUtf8(LoadResString(id));
}
