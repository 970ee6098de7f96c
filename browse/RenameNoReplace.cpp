// The rename of the information panel.
#include "browse/RenameNoReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace browse {

RenameResult RenameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return RenameResult::Renamed;
    const int error = errno;
    if (error == EEXIST)
        return RenameResult::TargetExists;
    if (error != EINVAL && error != ENOSYS)
        return RenameResult::Failed;
    // A file system without the flag: a new link fails on an existing name just as well,
    // and the old name goes only once the new one is in place.
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno == EEXIST ? RenameResult::TargetExists : RenameResult::Failed;
    if (::unlink(from.c_str()) != 0) {
        ::unlink(to.c_str());
        return RenameResult::Failed;
    }
    return RenameResult::Renamed;
}

} // namespace browse
