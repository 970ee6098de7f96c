// Files next to the program: the program folder, the skin folder and the numbered
// bitmap resources generated into it at build time; and the string table's texts as Qt
// strings.
#pragma once

#include "platform/ui/WinTypes.h"

#include <QImage>
#include <QString>

// The folder of the running executable, with a trailing '/'.
QString GetAppDirectory();

// GetAppDirectory() + "skin/" + fileName: the named skin bitmaps ("panel_bg.bmp", ...).
QString SkinPath(const QString& fileName);

// The text of string-table entry `id` (empty when the table has none).
QString LoadString(UINT id);

// The numbered bitmap resource `id`, read from "skin/res/<id>.bmp"; a null image when
// the program has no such bitmap.
QImage LoadBitmapResource(UINT id);

// A picture file of the program's own (a skin bitmap), of the given format or any; a null
// image when it is missing, unreadable or no regular file (a pipe is never waited on).
QImage LoadImageFile(const QString& path, const char* format = nullptr);
