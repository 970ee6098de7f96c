// A file descriptor closed with its scope, and with it any lock taken through it (Qt-free).
#pragma once

#include <unistd.h>

namespace files {

class UniqueFd
{
public:
    explicit UniqueFd(int fd)
        : fd_(fd)
    { }
    ~UniqueFd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    // The descriptor, still this object's; negative when the open failed.
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace files
