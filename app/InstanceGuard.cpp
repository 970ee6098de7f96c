// The single-instance locks.
//
// A lock is the kernel's lock on the file, not the file's contents: a live instance holds
// it, and the system lets go of it when that process ends however it ends. So an empty or
// garbled file, or one left by a crash, is simply locked afresh, and only a running instance
// refuses. Anything else at the lock's name (a folder, a FIFO, a link, a file of another
// user) is no lock of ours and is cleared away first, never opened or followed.
#include "app/InstanceGuard.h"

#include "app/PrivateFolder.h"
#include "platform/files/OwnFolder.h"

#include <QFile>
#include <QStandardPaths>
#include <QSysInfo>

#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// True when `file` is absent or a plain file of `owner`'s: something the lock may be.
bool MayBeLockFile(const std::filesystem::path& file, uid_t owner)
{
    struct stat info
    { };
    if (::lstat(file.c_str(), &info) != 0)
        return errno == ENOENT;
    return S_ISREG(info.st_mode) && info.st_uid == owner;
}

// Locks the file `name` in `folder` into `fd`: Acquired, HeldElsewhere when a live
// process holds it, Unguarded when no lock could be had there.
InstanceGuard::State LockIn(const std::filesystem::path& folder, const char* name, int& fd)
{
    const uid_t me = ::geteuid();
    const std::filesystem::path file = folder / name;
    // A second round only when another start replaced the name between the look and the open.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!MayBeLockFile(file, me) && !shell::ClearEntry(file))
            return InstanceGuard::State::Unguarded;
        const int opened
            = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (opened < 0)
            continue;
        struct stat info
        { };
        if (::fstat(opened, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != me) {
            ::close(opened);
            continue;
        }
        if (::flock(opened, LOCK_EX | LOCK_NB) == 0) {
            fd = opened;
            return InstanceGuard::State::Acquired;
        }
        const int error = errno;
        ::close(opened);
        return error == EWOULDBLOCK ? InstanceGuard::State::HeldElsewhere
                                    : InstanceGuard::State::Unguarded;
    }
    return InstanceGuard::State::Unguarded;
}

// The settings folder, made when missing, when it is the user's own (a link to one is
// followed: settings folders are often linked from elsewhere).
bool IsSettingsFolder(const std::filesystem::path& folder)
{
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return files::IsOwnFolder(folder);
}

void Release(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

InstanceGuard::InstanceGuard(QString runtimeFolder, QString settingsFolder)
    : folder_(std::move(runtimeFolder))
    , settingsFolder_(std::move(settingsFolder))
{ }

InstanceGuard::~InstanceGuard()
{
    // The files stay: removing one would let a process that opened it just now lock a file
    // no longer in the folder while a third one locks a new one.
    Release(fd_);
    Release(settingsFd_);
}

QString InstanceGuard::RuntimeFolder()
{
    const std::filesystem::path folder = shell::ChooseRuntimeFolder(
        qgetenv("XDG_RUNTIME_DIR").constData(),
        QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
            .constData(),
        QSysInfo::machineHostName().toStdString(), ::geteuid());
    return QFile::decodeName(folder.c_str());
}

QString InstanceGuard::SettingsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

InstanceGuard::State InstanceGuard::Acquire()
{
    if (fd_ >= 0 || settingsFd_ >= 0)
        return State::Acquired;
    const uid_t me = ::geteuid();
    // The settings first: it is the lock that copies of other sessions share.
    State settings = State::Unguarded;
    const std::filesystem::path settingsFolder = QFile::encodeName(settingsFolder_).constData();
    if (settingsFolder.is_absolute() && IsSettingsFolder(settingsFolder))
        settings = LockIn(settingsFolder, kSettingsLockName, settingsFd_);
    if (settings == State::HeldElsewhere)
        return State::HeldElsewhere;

    State runtime = State::Unguarded;
    const std::filesystem::path folder = QFile::encodeName(folder_).constData();
    if (!folder_.isEmpty() && shell::IsPrivateFolder(folder, me))
        runtime = LockIn(folder, kLockName, fd_);
    if (runtime == State::HeldElsewhere) {
        Release(settingsFd_);
        return State::HeldElsewhere;
    }
    return settings == State::Acquired || runtime == State::Acquired ? State::Acquired
                                                                     : State::Unguarded;
}
