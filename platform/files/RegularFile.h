// Files opened for reading only when they are regular files, and never waited on: a pipe,
// socket, device or folder under a file's name is refused at once (Qt-free).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace files {

// One regular file open for reading. A pipe opened for reading waits for a writer, and a
// device may never end, so the path is looked at before it is opened, the open itself does
// not wait (O_NONBLOCK), and what was opened is looked at again: a pipe put in the file's
// place in between is refused too. Links are followed, as any reader does. Not for sharing
// between threads.
class RegularFile
{
public:
    RegularFile() = default;
    explicit RegularFile(const std::filesystem::path& path);
    ~RegularFile();
    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;

    bool IsOpen() const { return fd_ >= 0; }
    // The open descriptor, still this object's; -1 when nothing is open.
    int Descriptor() const { return fd_; }
    // The size when the file was opened.
    std::uint64_t Size() const { return size_; }
    // Why nothing is open: ENOENT for a missing file, EISDIR for a folder, EINVAL for a
    // pipe, socket or device, else what the system said.
    std::error_code Error() const { return error_; }
    static bool IsNotRegular(std::error_code error);

    // A name that leads to this very file for a library that opens files only by name:
    // it cannot be swapped for a pipe after the checks, as the file's own name could.
    std::string DescriptorPath() const;

    // The whole content from the start, read to its end (not to the size seen at the
    // open); none when it is larger than `maxBytes` (EFBIG) or a read fails.
    std::optional<std::string> ReadAll(std::size_t maxBytes);

private:
    void Close();
    bool Fail(int error);

    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::error_code error_;
};

// The whole content of a regular file of at most `maxBytes`; none when it is missing,
// no regular file, unreadable or larger, with the reason in `error`.
std::optional<std::string> ReadSmallFile(
    const std::filesystem::path& path, std::size_t maxBytes, std::error_code* error = nullptr);

} // namespace files
