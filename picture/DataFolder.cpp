// Locating and creating the per-user data folder.
#include "picture/DataFolder.h"

#include "platform/ui/MessageBox.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <atomic>

namespace {

QString Title()
{
    const std::string_view title = LoadResString(AFX_IDS_APP_TITLE);
    // The length is passed explicitly because a string_view need not end in a null.
    return QString::fromUtf8(title.data(), qsizetype(title.size()));
}

QString FolderWithoutSlash()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/')
        + Title();
}

} // namespace

std::string DataFolderPath()
{
    return (FolderWithoutSlash() + QLatin1Char('/')).toStdString();
}

std::string PrepareDataFolder()
{
    // Static and exchanged atomically, so the warning shows at most once per run even when several
    // threads get here.
    static std::atomic<bool> told {false};
    const QString folder = FolderWithoutSlash();
    const QFileInfo info(folder);
    // A file in the folder's place is reported, but its path is still returned below.
    if (info.exists() && !info.isDir()) {
        if (!told.exchange(true))
            AfxMessageBox(QStringLiteral("The file %1 stands where %2 keeps its data "
                                         "folder. Picture notes and settings cannot be saved "
                                         "until it is moved or renamed.")
                              .arg(QDir::toNativeSeparators(folder), Title()),
                MB_OK | MB_ICONWARNING);
    } else if (!info.exists()) {
        // mkpath also creates missing parents; its result is not checked, so a failure only
        // surfaces when a write fails.
        QDir().mkpath(folder);
    }
    // Callers get the folder with a trailing '/', the same form DataFolderPath returns.
    return (folder + QLatin1Char('/')).toStdString();
}
