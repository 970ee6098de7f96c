// Whether a folder is the user's own to keep the program's records in (Qt-free).
#pragma once

#include <filesystem>

namespace files {

// True when `folder` (a link to it is followed: settings folders are often linked from
// elsewhere) is a folder of the user this process runs as that not every user may write in.
// What lies in any other folder may have been planted, or be read, by another user, so the
// program neither writes its records there nor acts on one found there. A folder its group
// may write stays the user's: a umask of 002 makes every folder so.
bool IsOwnFolder(const std::filesystem::path& folder);

} // namespace files
