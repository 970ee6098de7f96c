// What another process holds of the program's open files and sockets, read from /proc: a
// process that kept the program's lock file keeps the lock taken, and one that kept its
// sockets keeps the restart socket listening and the display connection (with the window)
// open, after the program has ended.
#pragma once

#include "support/ChildProcesses.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace test_support {

// An open file or socket of a process: what /proc names it, and which it is.
struct HeldDescriptor
{
    int fd = -1;
    std::string target; // "/path/of/file" or "socket:[inode]"
    dev_t device = 0;
    ino_t inode = 0;
};

// The regular files and sockets `pid` holds open at descriptors from `from` on; empty when
// the process is gone or not the user's.
inline std::vector<HeldDescriptor> FilesAndSocketsOf(pid_t pid, int from = 0)
{
    std::vector<HeldDescriptor> held;
    std::error_code error;
    const std::filesystem::path folder
        = std::filesystem::path("/proc") / std::to_string(pid) / "fd";
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const int fd = std::atoi(entry.path().filename().c_str());
        struct stat info
        { };
        if (fd < from || ::stat(entry.path().c_str(), &info) != 0
            || !(S_ISREG(info.st_mode) || S_ISSOCK(info.st_mode)))
            continue;
        held.push_back({fd, std::filesystem::read_symlink(entry.path(), error).string(),
            info.st_dev, info.st_ino});
    }
    return held;
}

// The files and sockets of `program`'s own (beyond its standard input and outputs, which it
// hands down to whatever it starts) that `other` holds too, by their names in /proc.
inline std::vector<std::string> ProgramsFilesAndSocketsHeldBy(pid_t other, pid_t program)
{
    const std::vector<HeldDescriptor> own = FilesAndSocketsOf(program, STDERR_FILENO + 1);
    std::vector<std::string> shared;
    for (const HeldDescriptor& held : FilesAndSocketsOf(other)) {
        for (const HeldDescriptor& mine : own)
            if (held.device == mine.device && held.inode == mine.inode) {
                shared.push_back(held.target);
                break;
            }
    }
    return shared;
}

// The parent of a process; 0 when it is gone.
inline pid_t ParentOf(pid_t pid)
{
    const std::optional<ProcessStat> stat = StatOf(pid);
    return stat ? stat->parent : 0;
}

// What `pid`, started by `program`, and whatever stands between the two (a process waiting
// for it) hold of the program's files and sockets, each said with the process holding it;
// empty when they hold none. A `pid` that is not the program's descendant says so.
inline std::vector<std::string> ProgramsFilesAndSocketsHeldApart(pid_t pid, pid_t program)
{
    std::vector<std::string> held;
    for (pid_t at = pid; at > 1; at = ParentOf(at)) {
        if (at == program)
            return held;
        const std::string who = at == pid ? "the process " : "its ancestor ";
        for (const std::string& target : ProgramsFilesAndSocketsHeldBy(at, program))
            held.push_back(who + std::to_string(at) + ": " + target);
    }
    return {"process " + std::to_string(pid) + " is not the program's descendant"};
}

// The names of the files `pid` holds beyond its standard input and outputs that are among
// `names`, sorted.
inline std::vector<std::string> FilesNamedHeldBy(pid_t pid, const std::vector<std::string>& names)
{
    std::vector<std::string> found;
    for (const HeldDescriptor& held : FilesAndSocketsOf(pid, STDERR_FILENO + 1)) {
        const std::string name = std::filesystem::path(held.target).filename();
        if (std::find(names.begin(), names.end(), name) != names.end())
            found.push_back(name);
    }
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace test_support
