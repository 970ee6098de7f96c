// Renaming a file without ever replacing another: the check for an existing target and
// the rename are one step, so no file that appears in between is overwritten.
#pragma once

#include <string>

namespace browse {

enum class RenameResult
{
    Renamed,
    TargetExists, // a file or folder of that name is there (also one differing only in case)
    Failed, // no rights, a missing source, a file system that cannot do it
};

RenameResult RenameNoReplace(const std::string& from, const std::string& to);

} // namespace browse
