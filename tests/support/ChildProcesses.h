// Processes as /proc shows them: a child that ended and that its parent never waited for
// stays behind as a zombie (state Z) until the parent ends, one entry in the process table
// for every start.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <sys/types.h>

namespace test_support {

struct ProcessStat
{
    char state = 0; // R, S, D, Z, ...
    pid_t parent = 0;
};

// The state and parent of a process; empty when it is gone.
inline std::optional<ProcessStat> StatOf(pid_t pid)
{
    std::ifstream in(std::filesystem::path("/proc") / std::to_string(pid) / "stat");
    const std::string stat(std::istreambuf_iterator<char>(in), {});
    // "pid (name) state ppid ...": the name may hold spaces and parentheses.
    const auto close = stat.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    ProcessStat read;
    int parent = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &read.state, &parent) != 2)
        return std::nullopt;
    read.parent = pid_t(parent);
    return read;
}

// Whether `pid` has ended as `parent`'s child and `parent` has not waited for it yet.
inline bool IsZombieChildOf(pid_t pid, pid_t parent)
{
    const std::optional<ProcessStat> stat = StatOf(pid);
    return stat && stat->parent == parent && stat->state == 'Z';
}

// The children of `parent` that ended and were never waited for.
inline std::vector<pid_t> ZombieChildrenOf(pid_t parent)
{
    std::vector<pid_t> zombies;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t pid = pid_t(std::atoi(name.c_str()));
        if (IsZombieChildOf(pid, parent))
            zombies.push_back(pid);
    }
    return zombies;
}

} // namespace test_support
