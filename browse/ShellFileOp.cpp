// Trash and delete.
#include "browse/ShellFileOp.h"

#include "browse/PathText.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <climits>
#include <filesystem>

namespace {

// Qt 6.4 files a trashed file's record under the file's name (with "-0001" and so on added
// when the trash holds that name already) and ".trashinfo", and tries ever new names for as
// long as that record cannot be made: with a name too long for the record it never
// returns. Such a file is not trashed.
constexpr std::size_t kTrashRecordExtra = sizeof("-0001.trashinfo") - 1;

bool NameFitsTheTrash(const std::string& path)
{
    return std::filesystem::path(path).filename().string().size() + kTrashRecordExtra <= NAME_MAX;
}

} // namespace

BOOL CShellFileOp::DeleteFile(const std::string& path, BOOL permanently)
{
    const QString name = FromPath(path);
    if (permanently)
        return QFile::remove(name) ? 1 : 0;
    if (!NameFitsTheTrash(path))
        return 0;
    // Qt 6.4 makes the home trash only inside an existing data folder; when that folder
    // is missing it moves the file into "files" under the working folder instead, out of
    // the user's sight. The data folder is made first, so the file lands in the trash.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    return QFile::moveToTrash(name) ? 1 : 0;
}
