// Deleting a file the way the desktop does: into the user's trash (the freedesktop trash),
// or for good. No confirmation, progress or message of its own; the caller is told
// whether the file went.
#pragma once

#include "platform/ui/WinTypes.h"

#include <string>

class CShellFileOp
{
public:
    // TRUE when the file is gone from its folder (into the trash unless `permanently`).
    static BOOL DeleteFile(const std::string& path, BOOL permanently);
};
