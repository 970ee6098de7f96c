// The single-instance lock.
//
// The lock is the kernel's lock on the file, not the file's contents: a live instance holds
// it, and the system lets go of it when that process ends however it ends. So an empty or
// garbled file, or one left by a crash, is simply locked afresh, and only a running instance
// refuses. Anything else at the lock's name (a folder, a FIFO, a link, a file of another
// user) is no lock of ours and is cleared away first, never opened or followed.
#include "app/InstanceGuard.h"

#include "app/PrivateFolder.h"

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

} // namespace

InstanceGuard::InstanceGuard(QString folder)
    : folder_(std::move(folder))
{ }

InstanceGuard::~InstanceGuard()
{
    // The file stays: removing it would let a process that opened it just now lock a file
    // no longer in the folder while a third one locks a new one.
    if (fd_ >= 0)
        ::close(fd_);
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

InstanceGuard::State InstanceGuard::Acquire()
{
    if (fd_ >= 0)
        return State::Acquired;
    const uid_t me = ::geteuid();
    const std::filesystem::path folder = QFile::encodeName(folder_).constData();
    if (folder_.isEmpty() || !shell::IsPrivateFolder(folder, me))
        return State::Unguarded;
    const std::filesystem::path file = folder / kLockName;
    // A second round only when another start replaced the name between the look and the open.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!MayBeLockFile(file, me) && !shell::ClearEntry(file))
            return State::Unguarded;
        const int fd
            = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (fd < 0)
            continue;
        struct stat info
        { };
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != me) {
            ::close(fd);
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            return State::Acquired;
        }
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? State::HeldElsewhere : State::Unguarded;
    }
    return State::Unguarded;
}
