// Choosing file names that are free.
#include "picture/UniqueFileName.h"

#include "platform/files/AtomicFile.h"

#include <filesystem>

namespace {

// Numbered names end long before this; it only bounds a folder that refuses every name.
constexpr int kMostTries = 100000;

} // namespace

int MakeUniqueFileName(std::string* path)
{
    if (!path)
        return 0;
    for (int n = 0; n <= kMostTries; ++n) {
        const std::filesystem::path candidate = files::NumberedName(*path, n);
        if (candidate.empty())
            return 0;
        // A link, even one leading nowhere, holds its name as a file does.
        std::error_code error;
        if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, error))) {
            *path = candidate.string();
            return 1;
        }
    }
    return 0;
}
