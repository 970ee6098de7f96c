// A whole file read into memory, and checked unchanged while it was read: what the picture
// decoders are given. Nothing is mapped: the pages of a mapping that another program cuts
// off by shortening the file fault (SIGBUS) at their next touch, deep inside a decoder, and
// a copy cannot change under the decoder. Qt-free; one object per read, any thread.
#pragma once

#include "platform/files/RegularFile.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>

namespace files {

class FileBytes
{
public:
    static constexpr std::size_t kWhole = std::numeric_limits<std::size_t>::max();
    static constexpr std::uint64_t kUnbounded = std::numeric_limits<std::uint64_t>::max();
    // Reads of a file that kept changing before one came out whole.
    static constexpr int kAttempts = 3;

    FileBytes() = default;
    ~FileBytes();
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    // Opens `path` (never waiting for a pipe's writer) and notes the file's size and change
    // time. False when it is no readable, non-empty regular file, or when it is larger than
    // `largest` bytes (TooLarge() then): a caller that knows how large its files can be
    // never holds more than that.
    bool Open(const std::string& path, std::uint64_t largest = kUnbounded);
    // Reads the first `limit` bytes of the file Open found (all of it by default). False
    // when a read fails, or when the file was written, cut short or grew since Open
    // (Changed() then): what was read may mix two versions of the file.
    bool Read(std::size_t limit = kWhole);
    // Open and Read; a file that changes under the read (another program writing it) is
    // read again, up to kAttempts times.
    bool ReadFile(
        const std::string& path, std::size_t limit = kWhole, std::uint64_t largest = kUnbounded);

    std::span<const std::uint8_t> Bytes() const { return {data_.get(), size_}; }
    // The file's size when it was opened.
    std::uint64_t FileSize() const { return std::uint64_t(opened_.st_size); }
    bool Changed() const { return changed_; }
    // The last Open refused the file for its size; FileSize() tells it.
    bool TooLarge() const { return tooLarge_; }
    const std::string& Error() const { return error_; }

private:
    void Close();
    bool Fail(std::string error);

    RegularFile file_;
    std::string path_;
    struct stat opened_
    { };
    std::unique_ptr<std::uint8_t[]> data_;
    std::size_t size_ = 0;
    bool changed_ = false;
    bool tooLarge_ = false;
    std::string error_;
};

} // namespace files
