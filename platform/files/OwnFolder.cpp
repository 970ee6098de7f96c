// The owner and mode of a folder, links followed.
#include "platform/files/OwnFolder.h"

#include <sys/stat.h>
#include <unistd.h>

namespace files {

bool IsOwnFolder(const std::filesystem::path& folder)
{
    struct stat info
    { };
    return !folder.empty() && ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)
        && info.st_uid == ::geteuid() && (info.st_mode & S_IWOTH) == 0;
}

} // namespace files
