// Trash and delete.
#include "browse/ShellFileOp.h"

#include "browse/PathText.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

BOOL CShellFileOp::DeleteFile(const std::string& path, BOOL permanently)
{
    const QString name = FromPath(path);
    if (permanently)
        return QFile::remove(name) ? 1 : 0;
    // Qt 6.4 makes the home trash only inside an existing data folder; when that folder
    // is missing it moves the file into "files" under the working folder instead, out of
    // the user's sight. The data folder is made first, so the file lands in the trash.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    return QFile::moveToTrash(name) ? 1 : 0;
}
