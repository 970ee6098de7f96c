// Choosing, and creating, file names that are free.
#include "picture/UniqueFileName.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>

namespace {

// Numbered names end long before this; it only bounds a folder that refuses every name.
constexpr int kMostTries = 100000;

// Calls `take` with the path, then with "_1", "_2", ... inserted before the file name's
// extension, until it answers true (taken) or false with the name free to use.
// `take` answers: 1 = the name is free (and taken for the caller), 0 = in use, -1 = stop.
bool Numbered(std::string* path, const std::function<int(const std::string&)>& take)
{
    const int first = take(*path);
    if (first != 0)
        return first > 0;
    const std::size_t slash = path->rfind('/');
    const std::size_t dot = path->rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    const std::string base = path->substr(0, dot);
    const std::string extension = path->substr(dot);
    for (int n = 1; n <= kMostTries; ++n) {
        std::string candidate = base + "_" + std::to_string(n) + extension;
        const int result = take(candidate);
        if (result < 0)
            return false;
        if (result > 0) {
            *path = std::move(candidate);
            return true;
        }
    }
    return false;
}

} // namespace

int MakeUniqueFileName(std::string* path)
{
    if (!path)
        return 0;
    return Numbered(path,
               [](const std::string& candidate) {
                   std::error_code error;
                   return std::filesystem::exists(candidate, error) ? 0 : 1;
               })
        ? 1
        : 0;
}

int CreateUniqueFile(std::string* path)
{
    if (!path || path->empty())
        return 0;
    return Numbered(path,
               [](const std::string& candidate) {
                   // Mode 0666: the umask gives it the permissions of any new file.
                   const int fd
                       = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
                   if (fd >= 0) {
                       ::close(fd);
                       return 1;
                   }
                   return errno == EEXIST ? 0 : -1;
               })
        ? 1
        : 0;
}
