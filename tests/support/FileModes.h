// Helpers of the tests that check what permissions saved files get (a umask set for one
// scope and a file's permission bits).
#pragma once

#include <filesystem>
#include <fstream>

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
