// Thumbnail keys from the file system.
#include "browse/ThumbnailKey.h"

#include <sys/stat.h>

ThumbnailKey ThumbnailKey::ForFile(const std::string& path)
{
    ThumbnailKey key;
    key.path = path;
    struct stat status
    { };
    // Anything that is not a regular file stat can read keeps size -1 and time 0, so such paths
    // differ only by path. The time is counted in nanoseconds.
    if (::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
        key.size = std::int64_t(status.st_size);
        key.modifiedNs = std::int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    }
    return key;
}
