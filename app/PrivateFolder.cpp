// Private folders and the clearing of names in them.
#include "app/PrivateFolder.h"

#include <cerrno>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shell {
namespace {

// The folder opened without following a link, so that what is checked is what was opened;
// -1 for anything but a folder.
int OpenFolder(const std::filesystem::path& folder)
{
    return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool Closed(const struct stat& info)
{
    return (info.st_mode & 0077) == 0 && (info.st_mode & 0700) == 0700;
}

} // namespace

bool IsPrivateFolder(const std::filesystem::path& folder, uid_t owner)
{
    const int fd = OpenFolder(folder);
    if (fd < 0)
        return false;
    struct stat info
    { };
    const bool ok
        = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == owner && Closed(info);
    ::close(fd);
    return ok;
}

bool MakePrivateFolder(const std::filesystem::path& folder, uid_t owner)
{
    if (folder.empty())
        return false;
    std::error_code ignored;
    std::filesystem::create_directories(folder.parent_path(), ignored);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    const int fd = OpenFolder(folder);
    if (fd < 0)
        return false;
    struct stat info
    { };
    bool ok = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == owner;
    // The mode the umask left, or one loosened later: ours, so ours to close again.
    if (ok && !Closed(info))
        ok = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return ok;
}

bool ClearEntry(const std::filesystem::path& entry)
{
    struct stat info
    { };
    if (::lstat(entry.c_str(), &info) != 0)
        return errno == ENOENT;
    std::error_code error;
    if (S_ISDIR(info.st_mode))
        std::filesystem::remove_all(entry, error); // removes links inside, never their targets
    else
        ::unlink(entry.c_str());
    return ::lstat(entry.c_str(), &info) != 0 && errno == ENOENT;
}

std::filesystem::path ChooseRuntimeFolder(const std::filesystem::path& sessionRuntime,
    const std::filesystem::path& cacheFolder, std::string_view machine, uid_t owner)
{
    // The session's folder is made by the login and belongs to it: used when private, never
    // made or changed here.
    if (sessionRuntime.is_absolute() && IsPrivateFolder(sessionRuntime, owner))
        return sessionRuntime;
    if (!cacheFolder.is_absolute())
        return {};
    std::string name = "runtime";
    if (!machine.empty() && machine.find('/') == std::string_view::npos)
        name += "-" + std::string(machine);
    const std::filesystem::path own = cacheFolder / "Quillmoor" / name;
    return MakePrivateFolder(own, owner) ? own : std::filesystem::path {};
}

} // namespace shell
