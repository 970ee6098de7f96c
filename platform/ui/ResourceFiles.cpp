// Locating the program folder and loading the generated skin bitmaps.
#include "platform/ui/ResourceFiles.h"

#include "resources/StringTable.h"

#include <QCoreApplication>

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
    return QImage(SkinPath(QStringLiteral("res/%1.bmp").arg(id)), "BMP");
}

QString LoadString(UINT id)
{
    return QString::fromUtf8(LoadResString(id));
}
