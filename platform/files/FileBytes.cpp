// Whole-file reads checked against the file's change time and size.
#include "platform/files/FileBytes.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace files {
namespace {

// Compares nanoseconds as well as seconds, so two changes within the same second still differ.
bool SameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Reads at an absolute offset without moving the file position, and retries when a signal
// interrupts; it returns the count read, 0 at end of file, or -1 with errno set.
ssize_t ReadAt(int fd, std::uint8_t* into, std::size_t size, std::uint64_t offset)
{
    ssize_t n = 0;
    do
        n = ::pread(fd, into, size, off_t(offset));
    while (n < 0 && errno == EINTR);
    return n;
}

} // namespace

FileBytes::~FileBytes()
{
    Close();
}

void FileBytes::Close()
{
    file_ = RegularFile();
}

// Drops any bytes read, so Bytes() is empty after every failure, and returns false so a caller can
// return it directly.
bool FileBytes::Fail(std::string error)
{
    data_.reset();
    size_ = 0;
    error_ = std::move(error);
    return false;
}

bool FileBytes::Open(const std::string& path, std::uint64_t largest)
{
    Close();
    path_ = path;
    changed_ = false;
    tooLarge_ = false;
    error_.clear();
    data_.reset();
    size_ = 0;
    // A pipe carrying a picture's name is refused instead of waited on.
    file_ = RegularFile(path);
    if (!file_.IsOpen())
        return Fail(RegularFile::IsNotRegular(file_.Error())
                ? "Not a regular file: " + path
                : "Cannot open the file " + path + ": " + file_.Error().message());
    // The checks run in order (fstat, empty, larger than largest), and only the size check sets
    // TooLarge; the file is closed but opened_ keeps its size for FileSize().
    std::string problem;
    if (::fstat(file_.Descriptor(), &opened_) != 0)
        problem = "Cannot open the file " + path + ": " + std::strerror(errno);
    else if (opened_.st_size == 0)
        problem = "The file is empty: " + path;
    else if (std::uint64_t(opened_.st_size) > largest) {
        tooLarge_ = true;
        problem = "The file is too large (" + std::to_string(opened_.st_size) + " bytes): " + path;
    }
    if (problem.empty())
        return true;
    Close();
    return Fail(std::move(problem));
}

bool FileBytes::Read(std::size_t limit)
{
    changed_ = false;
    if (!file_.IsOpen())
        return Fail(error_.empty() ? "No file is open." : error_);
    const std::uint64_t fileSize = FileSize();
    // For example, a 10000-byte file with limit 4096 reads 4096 bytes.
    const std::size_t wanted = std::size_t(std::min<std::uint64_t>(fileSize, limit));
    try {
        // The buffer is left uninitialised because every byte up to size_ is read into it.
        data_ = std::make_unique_for_overwrite<std::uint8_t[]>(wanted);
    } catch (const std::bad_alloc&) {
        return Fail("Not enough memory to read the file " + path_);
    }
    std::size_t done = 0;
    while (done < wanted) {
        const ssize_t n = ReadAt(file_.Descriptor(), data_.get() + done, wanted - done, done);
        if (n < 0)
            return Fail("Cannot read the file " + path_ + ": " + std::strerror(errno));
        if (n == 0)
            break; // cut short since it was opened
        done += std::size_t(n);
    }
    size_ = done;

    // A short read means the file shrank. When the whole file was wanted, one byte read past the
    // opened size shows whether it grew.
    bool unchanged = done == wanted;
    if (unchanged && wanted == fileSize) {
        std::uint8_t past = 0;
        unchanged = ReadAt(file_.Descriptor(), &past, 1, fileSize) == 0;
    }
    // Every write and every change of length moves the change time.
    struct stat now
    { };
    // A second fstat must match Open's size, modification time and change time.
    unchanged = unchanged && ::fstat(file_.Descriptor(), &now) == 0
        && now.st_size == opened_.st_size && SameTime(now.st_mtim, opened_.st_mtim)
        && SameTime(now.st_ctim, opened_.st_ctim);
    if (!unchanged) {
        Fail("The file " + path_ + " changed while it was read.");
        changed_ = true;
        return false;
    }
    return true;
}

bool FileBytes::ReadFile(const std::string& path, std::size_t limit, std::uint64_t largest)
{
    // Only a read that saw the file change is tried again; any other failure returns at once.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (!Open(path, largest))
            return false;
        const bool read = Read(limit);
        // Closing before the next attempt makes Open reopen the path and take a fresh stat.
        Close();
        if (read)
            return true;
        if (!changed_)
            return false;
    }
    Fail("The data of " + path + " is damaged: the file changed while it was read.");
    changed_ = true;
    return false;
}

} // namespace files
