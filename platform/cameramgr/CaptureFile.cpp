// Capture files: temporary name, no-replace commit, simulated disk space.
#include "platform/cameramgr/CaptureFile.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<std::int64_t> g_spaceLimit {-1};

// Takes `bytes` from the simulated free space; false when it does not hold them.
bool TakeSpace(std::size_t bytes)
{
    std::int64_t left = g_spaceLimit.load();
    while (left >= 0) {
        if (std::int64_t(bytes) > left)
            return false;
        if (g_spaceLimit.compare_exchange_weak(left, left - std::int64_t(bytes)))
            return true;
    }
    return true;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size, off_t offset, bool positioned)
{
    while (size > 0) {
        const ssize_t n = positioned ? ::pwrite(fd, data, size, offset) : ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= std::size_t(n);
        offset += n;
    }
    return true;
}

} // namespace

void CaptureFile::SetSpaceLimitForTest(std::int64_t bytes)
{
    g_spaceLimit.store(bytes < 0 ? -1 : bytes);
}

CaptureFile::~CaptureFile()
{
    Abandon();
}

bool CaptureFile::Open(const std::filesystem::path& folder)
{
    Abandon();
    std::string pattern = (folder / ".capture-XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return false;
    fd_ = fd;
    temp_ = pattern;
    size_ = 0;
    return true;
}

bool CaptureFile::Write(std::span<const std::uint8_t> data)
{
    if (fd_ < 0 || !TakeSpace(data.size()))
        return false;
    if (!WriteAll(fd_, data.data(), data.size(), 0, false))
        return false;
    size_ += data.size();
    return true;
}

bool CaptureFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> data)
{
    if (fd_ < 0 || offset + data.size() > size_)
        return false;
    return WriteAll(fd_, data.data(), data.size(), off_t(offset), true);
}

std::optional<std::filesystem::path> CaptureFile::Commit(
    const std::function<std::filesystem::path(int)>& candidate)
{
    if (fd_ < 0)
        return std::nullopt;
    // mkstemp makes the file readable by its owner only; a capture is an ordinary document
    // that others on the machine may open, as any file the program saves.
    const bool flushed = ::fchmod(fd_, 0644) == 0 && ::fsync(fd_) == 0;
    ::close(fd_);
    fd_ = -1;
    if (!flushed) {
        Abandon();
        return std::nullopt;
    }
    for (int i = 0;; ++i) {
        const std::filesystem::path name = candidate(i);
        if (name.empty())
            break;
        // link() refuses an existing name, so a file that appeared meanwhile is kept.
        if (::link(temp_.c_str(), name.c_str()) == 0) {
            Abandon();
            return name;
        }
        if (errno != EEXIST)
            break;
    }
    Abandon();
    return std::nullopt;
}

void CaptureFile::Abandon()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

bool IsSafeCaptureName(std::string_view name)
{
    if (name.empty() || name == "." || name.find("..") != std::string_view::npos)
        return false;
    for (const char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return name.find_first_not_of(' ') != std::string_view::npos;
}
