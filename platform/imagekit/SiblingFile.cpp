#include "platform/imagekit/SiblingFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <random>

namespace imagekit {

int CreateSiblingFile(const std::string& path, std::string& temp)
{
    // Unpredictable names, so another user cannot set up a name ahead of us and make
    // every attempt fail.
    static const unsigned long long seed = std::random_device {}();
    static std::atomic<unsigned long long> counter {0};
    for (int attempt = 0; attempt < 64; ++attempt) {
        const unsigned long long n = seed ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%08llx", n & 0xFFFFFFFFull);
        temp = path + suffix;
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace imagekit
