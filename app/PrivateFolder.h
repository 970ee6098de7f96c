// Folders that only the user reaches, for the single-instance lock and the restart socket.
// Another local user must not be able to plant, replace or read what lies there, so a
// folder counts only when it is a real folder (never a link to one), owned by the user and
// closed to everyone else; whatever lies at a name of ours is cleared without following a
// link. Plain system calls, no Qt: the rules are tested by tables.
#pragma once

#include <filesystem>
#include <string_view>

#include <sys/types.h>

namespace shell {

// A folder, not a link, owned by `owner`, that no group or other user may enter.
bool IsPrivateFolder(const std::filesystem::path& folder, uid_t owner);

// Makes `folder` private: created (its missing parents too) when absent, tightened to mode
// 0700 when `owner` owns it. A link, a file or a folder of another user is left alone and
// the answer is false.
bool MakePrivateFolder(const std::filesystem::path& folder, uid_t owner);

// Removes whatever lies at `entry` (file, link, FIFO, socket, or a folder with all it holds)
// without following a link. True when nothing lies there afterwards.
bool ClearEntry(const std::filesystem::path& entry);

// The folder the lock and the socket go into: the session's runtime folder when it is
// private; otherwise a private folder of our own under the user's cache folder, made when
// needed and named after the machine (a home shared between machines keeps one per
// machine). Empty when neither can be had: the program then runs unguarded.
std::filesystem::path ChooseRuntimeFolder(const std::filesystem::path& sessionRuntime,
    const std::filesystem::path& cacheFolder, std::string_view machine, uid_t owner);

} // namespace shell
