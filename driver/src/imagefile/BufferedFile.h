// A write-only file of bytes with a 32 KB buffer, so formats produced value by value
// reach the disk in large writes.
#pragma once

#include "imagefile/TemporaryFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ostrelin {

class CBufferedFile
{
public:
    static constexpr std::size_t kBufferSize = 0x8000;

    CBufferedFile() = default;
    ~CBufferedFile();
    CBufferedFile(const CBufferedFile&) = delete;
    CBufferedFile& operator=(const CBufferedFile&) = delete;

    // Opens a temporary file beside path; Close puts it in place.
    bool Open(const std::string& path);
    // Flushes and renames the file into place. False (and no file under the path)
    // when any write, the flush or the close failed.
    bool Close();
    bool Flush();
    bool AllocBuffer();
    void FreeBuffer();

    uint64_t Tell() const { return bytesWritten_ + waiting(); }
    void WriteByte(uint8_t value);
    void Write(const void* bytes, std::size_t count);
    void WriteU16(uint16_t value);
    void WriteU32(uint32_t value);
    // Overwrites four bytes already written, for a directory offset known only at the end.
    void WriteU32At(uint64_t offset, uint32_t value);

private:
    std::size_t waiting() const { return static_cast<std::size_t>(position_ - buffer_.get()); }

    std::unique_ptr<uint8_t[]> buffer_;
    uint8_t* position_ = nullptr;
    uint64_t bytesWritten_ = 0;
    std::optional<TemporaryFile> file_;
    bool failed_ = false;
};

} // namespace ostrelin
