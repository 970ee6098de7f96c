// A write-only file of bytes with a 32 KB buffer, so formats produced value by value
// reach the disk in large writes.
#include "imagefile/BufferedFile.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace ostrelin {

CBufferedFile::~CBufferedFile()
{
    // Not closed: the save did not finish, so nothing appears under the final name.
    file_.reset();
}

bool CBufferedFile::AllocBuffer()
{
    // The buffer is kept across Opens and reused; a failed allocation becomes false instead of an
    // exception.
    if (!buffer_) {
        try {
            // The bytes are left uninitialised; only bytes written since the last flush are ever
            // sent to the file.
            buffer_ = std::make_unique_for_overwrite<uint8_t[]>(kBufferSize);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    position_ = buffer_.get();
    return true;
}

void CBufferedFile::FreeBuffer()
{
    buffer_.reset();
    position_ = nullptr;
}

bool CBufferedFile::Open(const std::string& path)
{
    // Any file still open from an earlier Open is dropped without a commit.
    file_.reset();
    if (!AllocBuffer())
        return false;
    file_.emplace(path);
    if (!file_->Open()) {
        file_.reset();
        return false;
    }
    // The counters are reset only once the new file exists, so Tell starts at zero and earlier
    // failures are forgotten.
    bytesWritten_ = 0;
    failed_ = false;
    return true;
}

bool CBufferedFile::Flush()
{
    if (!file_)
        return false;
    const std::size_t count = waiting();
    // A short write marks failure but the count still advances, so Tell stays the logical offset
    // and Close later reports false.
    if (count > 0 && std::fwrite(buffer_.get(), 1, count, file_->Stream()) != count)
        failed_ = true;
    bytesWritten_ += count;
    position_ = buffer_.get();
    return !failed_;
}

bool CBufferedFile::Close()
{
    if (!file_)
        return false;
    Flush();
    // The file is committed only when no write failed; otherwise it is dropped without a commit.
    const bool committed = !failed_ && file_->Commit();
    file_.reset();
    return committed;
}

void CBufferedFile::WriteByte(uint8_t value)
{
    if (!file_)
        return;
    *position_++ = value;
    // The buffer is flushed exactly when full, so position_ never passes its end.
    if (waiting() == kBufferSize)
        Flush();
}

void CBufferedFile::Write(const void* bytes, std::size_t count)
{
    if (!file_)
        return;
    auto from = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        const std::size_t room = kBufferSize - waiting();
        // The copy goes in pieces no larger than the room left: 40000 bytes into an empty buffer
        // go as 32768, a flush, then 7232.
        const std::size_t part = std::min(room, count);
        std::memcpy(position_, from, part);
        position_ += part;
        from += part;
        count -= part;
        if (waiting() == kBufferSize)
            Flush();
    }
}

void CBufferedFile::WriteU16(uint16_t value)
{
    WriteByte(static_cast<uint8_t>(value));
    WriteByte(static_cast<uint8_t>(value >> 8));
}

void CBufferedFile::WriteU32(uint32_t value)
{
    WriteU16(static_cast<uint16_t>(value));
    WriteU16(static_cast<uint16_t>(value >> 16));
}

void CBufferedFile::WriteU32At(uint64_t offset, uint32_t value)
{
    // Flushing first puts the earlier bytes on disk and empties the buffer before the seek.
    if (!file_ || !Flush())
        return;
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
        static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    std::FILE* stream = file_->Stream();
    // After the patch the stream seeks back to the end so the next flush appends; a failure of any
    // step marks the save failed.
    if (std::fseek(stream, static_cast<long>(offset), SEEK_SET) != 0
        || std::fwrite(bytes, 1, sizeof bytes, stream) != sizeof bytes
        || std::fseek(stream, 0, SEEK_END) != 0)
        failed_ = true;
}

} // namespace ostrelin
