// A file written under a temporary name beside its final path and renamed into place
// only when every byte reached the disk, so a failed save leaves no partial file.
#include "imagefile/TemporaryFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace ostrelin {

TemporaryFile::TemporaryFile(std::string finalPath)
    : finalPath_(std::move(finalPath))
{ }

TemporaryFile::~TemporaryFile()
{
    Discard();
}

bool TemporaryFile::Open()
{
    Discard();
    static std::atomic<unsigned> counter {0};
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporaryPath_ = finalPath_ + ".tmp-" + std::to_string(::getpid()) + "-"
            + std::to_string(counter.fetch_add(1));
        // O_EXCL: never reuse (or follow a link at) a name someone else created; 0666
        // leaves the permissions to the umask, as a plain fopen would.
        const int fd
            = ::open(temporaryPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            temporaryPath_.clear();
            return false;
        }
        stream_ = ::fdopen(fd, "wb");
        if (!stream_) {
            ::close(fd);
            ::unlink(temporaryPath_.c_str());
            temporaryPath_.clear();
            return false;
        }
        return true;
    }
    temporaryPath_.clear();
    return false;
}

bool TemporaryFile::Commit()
{
    if (!stream_)
        return false;
    const bool written = std::fflush(stream_) == 0 && !std::ferror(stream_);
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (!written || !closed || std::rename(temporaryPath_.c_str(), finalPath_.c_str()) != 0) {
        ::unlink(temporaryPath_.c_str());
        temporaryPath_.clear();
        return false;
    }
    temporaryPath_.clear();
    return true;
}

void TemporaryFile::Discard()
{
    if (stream_) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (!temporaryPath_.empty()) {
        ::unlink(temporaryPath_.c_str());
        temporaryPath_.clear();
    }
}

} // namespace ostrelin
