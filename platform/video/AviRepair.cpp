// Finishing interrupted AVI files.
#include "platform/video/AviRepair.h"

#include "platform/files/UniqueFd.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <span>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace video {

namespace {

constexpr std::uint32_t kKeyFrame = 0x10;
constexpr std::uint32_t kHasIndex = 0x10;

bool ReadAt(int fd, std::uint64_t offset, void* data, std::size_t size)
{
    auto* bytes = static_cast<std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, bytes + done, size - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

bool WriteAt(int fd, std::uint64_t offset, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, bytes + done, size - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

bool WriteU32(int fd, std::uint64_t offset, std::uint32_t value)
{
    const std::array<std::uint8_t, 4> bytes {std::uint8_t(value), std::uint8_t(value >> 8),
        std::uint8_t(value >> 16), std::uint8_t(value >> 24)};
    return WriteAt(fd, offset, bytes.data(), bytes.size());
}

std::uint32_t U32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16)
        | (std::uint32_t(p[3]) << 24);
}

bool Is(const std::uint8_t* p, const char* tag)
{
    return std::memcmp(p, tag, 4) == 0;
}

// A chunk header: its tag, the size of its data and where that data starts.
struct Chunk
{
    std::array<std::uint8_t, 4> tag {};
    std::uint32_t size = 0;
    std::uint64_t data = 0;
    std::uint64_t End() const { return data + size + (size & 1); }
};

std::optional<Chunk> ChunkAt(int fd, std::uint64_t offset, std::uint64_t fileSize)
{
    std::uint8_t header[8];
    if (offset + 8 > fileSize || !ReadAt(fd, offset, header, 8))
        return std::nullopt;
    Chunk chunk;
    std::memcpy(chunk.tag.data(), header, 4);
    chunk.size = U32(header + 4);
    chunk.data = offset + 8;
    return chunk;
}

// Where the header fields that count frames live.
struct HeaderPlaces
{
    std::uint64_t avih = 0; // data of 'avih'
    std::uint64_t strh = 0; // data of the first video 'strh'
};

// Finds 'avih' and the video stream's 'strh' inside the header list [begin, end).
HeaderPlaces FindHeaderPlaces(int fd, std::uint64_t begin, std::uint64_t end)
{
    HeaderPlaces places;
    std::uint64_t at = begin;
    while (at < end) {
        const std::optional<Chunk> chunk = ChunkAt(fd, at, end);
        if (!chunk || chunk->End() > end)
            break;
        if (Is(chunk->tag.data(), "avih") && chunk->size >= 56 && places.avih == 0) {
            places.avih = chunk->data;
        } else if (Is(chunk->tag.data(), "LIST") && chunk->size >= 4) {
            std::uint8_t type[4];
            if (ReadAt(fd, chunk->data, type, 4) && Is(type, "strl")) {
                const std::optional<Chunk> strh = ChunkAt(fd, chunk->data + 4, chunk->End());
                std::uint8_t kind[4];
                if (strh && Is(strh->tag.data(), "strh") && strh->size >= 36
                    && ReadAt(fd, strh->data, kind, 4) && Is(kind, "vids") && places.strh == 0)
                    places.strh = strh->data;
            }
        }
        at = chunk->End();
    }
    return places;
}

// The regular file at `path` opened for reading and writing, its size in `size`; -1 when it
// cannot be opened or is something else (a link is not followed).
int OpenRegularFile(const std::filesystem::path& path, std::uint64_t& size)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info
    { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    size = std::uint64_t(info.st_size);
    return fd;
}

// Whether the file begins as a RIFF 'AVI ' form.
bool IsAviForm(int fd, std::uint64_t fileSize)
{
    std::uint8_t riff[12];
    return fileSize >= 12 && ReadAt(fd, 0, riff, 12) && Is(riff, "RIFF") && Is(riff + 8, "AVI ");
}

// Where the header's fields and the frames are, as the top-level chunks up to 'movi' say.
struct Layout
{
    HeaderPlaces places;
    std::uint64_t moviTag = 0; // the 'movi' fourcc of the frames' list
};

// The layout of an AVI file (its RIFF form already checked); nothing when the file ends
// before its structure does or its header names no video stream. The size of 'movi' is not
// trusted, as an interrupted writer never set it.
std::optional<Layout> LayoutOf(int fd, std::uint64_t fileSize)
{
    Layout layout;
    std::uint64_t at = 12;
    for (;;) {
        const std::optional<Chunk> chunk = ChunkAt(fd, at, fileSize);
        if (!chunk)
            return std::nullopt;
        if (Is(chunk->tag.data(), "LIST")) {
            std::uint8_t type[4];
            if (chunk->data + 4 > fileSize || !ReadAt(fd, chunk->data, type, 4))
                return std::nullopt;
            if (Is(type, "movi")) {
                layout.moviTag = chunk->data;
                break;
            }
            if (chunk->End() > fileSize)
                return std::nullopt;
            if (Is(type, "hdrl"))
                layout.places = FindHeaderPlaces(fd, chunk->data + 4, chunk->End());
        } else if (chunk->End() > fileSize) {
            return std::nullopt;
        }
        at = chunk->End();
    }
    if (layout.places.avih == 0 || layout.places.strh == 0)
        return std::nullopt;
    return layout;
}

// A write refused for want of room: the disk or the user's quota is full, or the file is at
// the process's size limit.
bool IsOutOfRoom(int error)
{
    return error == ENOSPC || error == EFBIG || error == EDQUOT;
}

bool IsVideoChunk(const std::array<std::uint8_t, 4>& tag)
{
    return tag[0] == '0' && tag[1] == '0' && tag[2] == 'd' && (tag[3] == 'c' || tag[3] == 'b');
}

} // namespace

AviRepairResult RepairAvi(const std::filesystem::path& path, AviRepairRoom room)
{
    std::uint64_t fileSize = 0;
    const files::UniqueFd file(OpenRegularFile(path, fileSize));
    if (file.get() < 0) {
        AviRepairResult result;
        result.error = errno;
        return result;
    }
    return RepairAvi(file.get(), room);
}

AviRepairResult RepairAvi(int fd, AviRepairRoom room)
{
    AviRepairResult result;
    struct stat info
    { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        result.error = errno != 0 ? errno : EINVAL;
        return result;
    }
    const auto fileSize = std::uint64_t(info.st_size);
    // From here on, a file that ends before its structure does holds nothing to keep.
    AviRepairResult empty;
    empty.nothingToKeep = true;
    if (!IsAviForm(fd, fileSize))
        return empty;

    const std::optional<Layout> layout = LayoutOf(fd, fileSize);
    if (!layout)
        return empty;
    const HeaderPlaces places = layout->places;
    const std::uint64_t moviTag = layout->moviTag;

    // The frames that are whole, up to the first chunk that is not or the old index.
    struct Entry
    {
        std::array<std::uint8_t, 4> tag;
        std::uint32_t offset;
        std::uint32_t size;
    };
    std::vector<Entry> entries;
    std::uint64_t end = moviTag + 4;
    std::uint64_t at = end;
    for (;;) {
        const std::optional<Chunk> chunk = ChunkAt(fd, at, fileSize);
        if (!chunk || chunk->data + chunk->size > fileSize || Is(chunk->tag.data(), "idx1"))
            break;
        if (Is(chunk->tag.data(), "LIST") || Is(chunk->tag.data(), "RIFF"))
            break; // a second part of a large file: the first part is kept whole
        if (IsVideoChunk(chunk->tag))
            entries.push_back({chunk->tag, std::uint32_t(at - moviTag), chunk->size});
        // A pad byte lost with the crash is written back as zero by the truncation.
        end = chunk->End();
        at = end;
    }
    if (entries.empty())
        return empty;

    // Each try cuts the file after its last kept frame (after whatever followed the last
    // frame, when all are kept) and writes their index; without room for that, and when
    // asked to, the last frame goes and the room it held is tried again.
    std::uint8_t flags[4];
    if (!ReadAt(fd, places.avih + 12, flags, 4)) {
        result.error = errno;
        return result;
    }
    for (std::size_t kept = entries.size(); kept > 0; --kept) {
        const std::span<const Entry> frames(entries.data(), kept);
        const Entry& last = frames.back();
        const std::uint64_t cut = kept == entries.size()
            ? end
            : moviTag + last.offset + 8 + last.size + (last.size & 1);
        std::vector<std::uint8_t> index;
        index.reserve(8 + frames.size() * 16);
        auto put = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i)
                index.push_back(std::uint8_t(v >> (8 * i)));
        };
        index.insert(index.end(), {'i', 'd', 'x', '1'});
        put(std::uint32_t(frames.size() * 16));
        std::uint32_t largest = 0;
        for (const Entry& entry : frames) {
            index.insert(index.end(), entry.tag.begin(), entry.tag.end());
            put(kKeyFrame);
            put(entry.offset);
            put(entry.size);
            largest = std::max(largest, entry.size);
        }
        const std::uint64_t newSize = cut + index.size();
        if (newSize > 0xFFFFFFFFu) {
            result.error = EFBIG;
            return result;
        }
        const auto count = std::uint32_t(frames.size());
        errno = 0;
        const bool written = ::ftruncate(fd, off_t(cut)) == 0
            && WriteAt(fd, cut, index.data(), index.size())
            && WriteU32(fd, 4, std::uint32_t(newSize - 8))
            && WriteU32(fd, moviTag - 4, std::uint32_t(cut - moviTag))
            && WriteU32(fd, places.avih + 12, U32(flags) | kHasIndex)
            && WriteU32(fd, places.avih + 16, count) && WriteU32(fd, places.avih + 28, largest + 8)
            && WriteU32(fd, places.strh + 32, count) && ::fsync(fd) == 0;
        if (written) {
            result.ok = true;
            result.frames = count;
            return result;
        }
        result.error = errno;
        if (room != AviRepairRoom::DropFrames || !IsOutOfRoom(result.error))
            return result;
    }
    return result;
}

bool SetAviFrameRate(const std::filesystem::path& path, FrameRate rate)
{
    if (rate.rate == 0 || rate.scale == 0)
        return false;
    std::uint64_t fileSize = 0;
    const files::UniqueFd file(OpenRegularFile(path, fileSize));
    const int fd = file.get();
    if (fd < 0 || !IsAviForm(fd, fileSize))
        return false;
    const std::optional<Layout> layout = LayoutOf(fd, fileSize);
    if (!layout)
        return false;
    const HeaderPlaces& places = layout->places;
    // The stream's old rate, and the main header's data rate, which goes with it (a hint for
    // a player's buffers; 0 gives none).
    std::uint8_t old[8];
    std::uint8_t dataRate[4];
    if (!ReadAt(fd, places.strh + 20, old, 8) || !ReadAt(fd, places.avih + 4, dataRate, 4))
        return false;
    const std::uint32_t oldScale = U32(old);
    const std::uint32_t oldRate = U32(old + 4);
    double bytesPerSecond = U32(dataRate);
    if (oldScale != 0 && oldRate != 0)
        bytesPerSecond *= double(rate.rate) * oldScale / (double(rate.scale) * oldRate);
    const auto toU32 = [](double v) {
        return std::uint32_t(std::clamp(std::round(v), 0.0, double(0xFFFFFFFFu)));
    };
    const double microSecPerFrame = 1e6 * rate.scale / rate.rate;
    return WriteU32(fd, places.avih, toU32(microSecPerFrame))
        && WriteU32(fd, places.avih + 4, toU32(bytesPerSecond))
        && WriteU32(fd, places.strh + 20, rate.scale) && WriteU32(fd, places.strh + 24, rate.rate)
        && ::fsync(fd) == 0;
}

} // namespace video
