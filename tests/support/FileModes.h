// Helpers of the tests that check what permissions saved files get (a umask set for one
// scope and a file's permission bits) and what a full disk does to a write.
#pragma once

#include <filesystem>
#include <fstream>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

namespace test_support {

// Sets the process's umask for the life of the object. Tests that use it run their writes
// on the calling thread: the mask is shared by every thread of the process.
class ScopedUmask
{
public:
    explicit ScopedUmask(mode_t mask)
        : previous_(::umask(mask))
    { }
    ~ScopedUmask() { ::umask(previous_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t previous_;
};

// Files of the process may grow to `bytes` at the most for the life of the object, so a
// write past it fails with EFBIG as on a full disk (SIGXFSZ is ignored meanwhile). Shared by
// every thread of the process: tests that use it write on the calling thread.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit(rlim_t bytes)
        : signal_(std::signal(SIGXFSZ, SIG_IGN))
    {
        set_ = ::getrlimit(RLIMIT_FSIZE, &saved_) == 0;
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        set_ = set_ && ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~ScopedFileSizeLimit()
    {
        if (set_)
            ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, signal_);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;
    bool Set() const { return set_; }

private:
    void (*signal_)(int);
    rlimit saved_ {};
    bool set_ = false;
};

// The permission bits of the file (links followed), e.g. 0644.
inline unsigned ModeOf(const std::filesystem::path& path)
{
    return unsigned(std::filesystem::status(path).permissions() & std::filesystem::perms::mask);
}

// Creates a file with exactly these permission bits (the umask does not narrow them).
inline void MakeFileWithMode(const std::filesystem::path& path, unsigned mode)
{
    {
        std::ofstream(path) << "old";
    }
    std::filesystem::permissions(path, std::filesystem::perms(mode));
}

} // namespace test_support
