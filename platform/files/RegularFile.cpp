// Regular files opened for reading without waiting.
#include "platform/files/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {
namespace {

// Zero for a regular file, EISDIR for a folder, and EINVAL for any other kind (pipe, socket,
// device). stat follows links, so a link is never the kind that is seen.
int KindError(mode_t mode)
{
    if (S_ISREG(mode))
        return 0;
    return S_ISDIR(mode) ? EISDIR : EINVAL;
}

} // namespace

RegularFile::RegularFile(const std::filesystem::path& path)
{
    // Looked at first, so that a device is not even opened (opening some has effects).
    struct stat st
    { };
    if (::stat(path.c_str(), &st) != 0) {
        Fail(errno);
        return;
    }
    if (const int error = KindError(st.st_mode)) {
        Fail(error);
        return;
    }
    // O_NONBLOCK lets a pipe with no writer open at once instead of waiting, O_NOCTTY keeps a
    // terminal from becoming the process's controlling one, and O_CLOEXEC keeps the descriptor out
    // of programs it runs.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
        Fail(errno);
        return;
    }
    // The path may have been replaced between the stat and the open, so the opened file itself is
    // checked again.
    if (::fstat(fd_, &st) != 0) {
        Fail(errno);
        return;
    }
    if (const int error = KindError(st.st_mode)) {
        Fail(error);
        return;
    }
    // Reads of a regular file never wait anyway; the descriptor goes on as an ordinary one
    // to whoever it is handed.
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    size_ = std::uint64_t(st.st_size);
}

RegularFile::~RegularFile()
{
    Close();
}

// The source is left with -1 and 0, so its destructor closes nothing.
RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1))
    , size_(std::exchange(other.size_, 0))
    , error_(other.error_)
{ }

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept
{
    // Without this test, moving an object into itself would close its own descriptor and then take
    // the -1 back.
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        size_ = std::exchange(other.size_, 0);
        error_ = other.error_;
    }
    return *this;
}

void RegularFile::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool RegularFile::Fail(int error)
{
    Close();
    size_ = 0;
    error_ = std::error_code(error, std::generic_category());
    return false;
}

// These are the two codes KindError gives for anything other than a regular file.
bool RegularFile::IsNotRegular(std::error_code error)
{
    return error == std::errc::is_a_directory || error == std::errc::invalid_argument;
}

std::string RegularFile::DescriptorPath() const
{
    return fd_ < 0 ? std::string() : "/proc/self/fd/" + std::to_string(fd_);
}

std::optional<std::string> RegularFile::ReadAll(std::size_t maxBytes)
{
    if (fd_ < 0)
        return std::nullopt;
    std::string bytes;
    // The size seen at the open is only a first guess: the file may change meanwhile.
    bytes.reserve(std::size_t(std::min<std::uint64_t>(size_, maxBytes)));
    char buffer[65536];
    // pread reads from an explicit offset, so the descriptor's own position is neither used nor
    // moved, and reading always starts at 0.
    for (off_t offset = 0;;) {
        const ssize_t n = ::pread(fd_, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error_ = std::error_code(errno, std::generic_category());
            return std::nullopt;
        }
        // A read of zero is the end, whatever size the open saw.
        if (n == 0)
            return bytes;
        // The check comes before the append, so a file of exactly maxBytes is accepted. With
        // maxBytes 100, 90 bytes held and 20 read, 110 > 100 gives EFBIG.
        if (bytes.size() + std::size_t(n) > maxBytes) {
            error_ = std::make_error_code(std::errc::file_too_large);
            return std::nullopt;
        }
        bytes.append(buffer, std::size_t(n));
        offset += n;
    }
}

std::optional<std::string> ReadSmallFile(
    const std::filesystem::path& path, std::size_t maxBytes, std::error_code* error)
{
    // A failed open leaves no descriptor, so ReadAll gives none and Error() is the reason found
    // while opening.
    RegularFile file(path);
    std::optional<std::string> bytes = file.ReadAll(maxBytes);
    if (!bytes && error)
        *error = file.Error();
    return bytes;
}

} // namespace files
