// AVI header probe: walks the RIFF chunks to the header list and reads the main header and
// the first video stream's header and format from it.
#include "platform/video/AviProbe.h"

#include "platform/files/RegularFile.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace video {
namespace {

// Four-character codes as the file stores them, compared with Le32 of the chunk ids and list types
// read below.
constexpr std::uint32_t kRiff = MakeFourCc('R', 'I', 'F', 'F');
constexpr std::uint32_t kAviForm = MakeFourCc('A', 'V', 'I', ' ');
constexpr std::uint32_t kList = MakeFourCc('L', 'I', 'S', 'T');
constexpr std::uint32_t kHdrl = MakeFourCc('h', 'd', 'r', 'l');
constexpr std::uint32_t kMovi = MakeFourCc('m', 'o', 'v', 'i');
constexpr std::uint32_t kAvih = MakeFourCc('a', 'v', 'i', 'h');
constexpr std::uint32_t kStrl = MakeFourCc('s', 't', 'r', 'l');
constexpr std::uint32_t kStrh = MakeFourCc('s', 't', 'r', 'h');
constexpr std::uint32_t kStrf = MakeFourCc('s', 't', 'r', 'f');
constexpr std::uint32_t kVids = MakeFourCc('v', 'i', 'd', 's');

// Chunks met before the header list (JUNK padding, say) are skipped, but not forever.
constexpr int kMaxChunksBeforeHeader = 64;
// Frame sizes are kept in 16 bits by the program.
constexpr std::int64_t kMaxFrameSide = 65535;

// Built byte by byte, so the value is the same on any host byte order and the pointer needs no
// alignment.
std::uint32_t Le32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16)
        | (std::uint32_t(p[3]) << 24);
}

std::uint16_t Le16(const std::uint8_t* p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}

// Where the bytes come from: a file read piecewise, or a buffer.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    // Fills `out` from `offset`; false when the range is not wholly inside the source.
    virtual bool Read(std::uint64_t offset, std::span<std::uint8_t> out) const = 0;
};

// Serves ProbeAvi by reading straight from the caller's buffer, which must outlive the probe.
class SpanSource final : public ByteSource
{
public:
    explicit SpanSource(std::span<const std::uint8_t> data)
        : data_(data)
    { }
    std::uint64_t Size() const override { return data_.size(); }
    bool Read(std::uint64_t offset, std::span<std::uint8_t> out) const override
    {
        // The offset is checked first and then the room after it, so offset plus length is never
        // computed and cannot overflow: at offset 10 of a 12-byte span, at most 2 bytes are
        // allowed.
        if (offset > data_.size() || out.size() > data_.size() - offset)
            return false;
        std::copy_n(data_.begin() + std::ptrdiff_t(offset), out.size(), out.begin());
        return true;
    }

private:
    std::span<const std::uint8_t> data_;
};

// Serves ProbeAviFile; the descriptor stays owned by the caller's RegularFile, and every range is
// checked against the size taken at open.
class FileSource final : public ByteSource
{
public:
    FileSource(int fd, std::uint64_t size)
        : fd_(fd)
        , size_(size)
    { }
    std::uint64_t Size() const override { return size_; }
    bool Read(std::uint64_t offset, std::span<std::uint8_t> out) const override
    {
        if (offset > size_ || out.size() > size_ - offset)
            return false;
        std::size_t done = 0;
        // pread may return fewer bytes than asked, so reading resumes where it stopped until the
        // span is full; an interrupted call is retried.
        while (done < out.size()) {
            const ssize_t got
                = ::pread(fd_, out.data() + done, out.size() - done, off_t(offset + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false; // the file shrank under us, or the read failed
            done += std::size_t(got);
        }
        return true;
    }

private:
    int fd_;
    std::uint64_t size_;
};

// Sub-chunks of one list payload, each checked against the payload's end.
class ChunkWalker
{
public:
    explicit ChunkWalker(std::span<const std::uint8_t> payload)
        : payload_(payload)
    { }

    // The next chunk; false at the end, or when a chunk claims more than is left (then
    // Damaged() is true).
    bool Next(std::uint32_t& id, std::span<const std::uint8_t>& body)
    {
        const std::size_t left = payload_.size() - pos_;
        if (left < 8) {
            // Fewer than eight bytes cannot hold a chunk header; trailing zero bytes count as
            // padding, and anything else marks the list damaged.
            damaged_ = left != 0 && !AllPadding(left);
            return false;
        }
        const std::uint8_t* head = payload_.data() + pos_;
        id = Le32(head);
        const std::uint32_t size = Le32(head + 4);
        // The size is compared with what remains after the header, so a forged size never yields a
        // body past the payload's end.
        if (size > left - 8) {
            damaged_ = true;
            return false;
        }
        body = payload_.subspan(pos_ + 8, size);
        // Chunks start on even offsets; a missing pad byte at the very end is tolerated.
        pos_ += 8 + std::size_t(size) + (size & 1u);
        pos_ = std::min(pos_, payload_.size());
        return true;
    }
    bool Damaged() const { return damaged_; }

private:
    bool AllPadding(std::size_t left) const
    {
        return std::all_of(payload_.begin() + std::ptrdiff_t(pos_),
            payload_.begin() + std::ptrdiff_t(pos_ + left), [](std::uint8_t b) { return b == 0; });
    }

    std::span<const std::uint8_t> payload_;
    std::size_t pos_ = 0;
    bool damaged_ = false;
};

// What the two list readers gather; the raw sides and total are kept apart from info so Probe can
// choose between the main header and the format afterwards.
struct HeaderFacts
{
    bool haveMain = false;
    bool haveVideo = false;
    bool damaged = false;
    std::uint32_t mainWidth = 0;
    std::uint32_t mainHeight = 0;
    std::uint32_t totalFrames = 0;
    std::int32_t formatWidth = 0;
    std::int32_t formatHeight = 0;
    AviInfo info;
};

// Walks one 'strl' list; the strh decides whether a following strf belongs to the first video
// stream, so a strf before any strh, or after another stream's strh, is ignored.
void ReadStreamList(std::span<const std::uint8_t> payload, HeaderFacts& facts)
{
    ChunkWalker walker(payload);
    std::uint32_t id = 0;
    std::span<const std::uint8_t> body;
    bool thisIsVideo = false;
    while (walker.Next(id, body)) {
        if (id == kStrh) {
            // fccType, fccHandler, flags, priority, language, initial frames, scale, rate,
            // start, length: the length ends at byte 36.
            if (body.size() < 36) {
                facts.damaged = true;
                return;
            }
            // Only the first 'vids' stream counts; a later one clears thisIsVideo, so its format
            // cannot overwrite the first stream's.
            thisIsVideo = Le32(body.data()) == kVids && !facts.haveVideo;
            if (thisIsVideo) {
                facts.haveVideo = true;
                facts.info.handler = Le32(body.data() + 4);
                facts.info.frameCount = Le32(body.data() + 32);
            }
        } else if (id == kStrf && thisIsVideo) {
            // A BITMAPINFOHEADER: size, width, height, planes, bit count, compression.
            if (body.size() < 20) {
                facts.damaged = true;
                return;
            }
            // Width and height are signed in the format; a negative height marks top-down rows,
            // which FrameSide turns positive.
            facts.formatWidth = std::int32_t(Le32(body.data() + 4));
            facts.formatHeight = std::int32_t(Le32(body.data() + 8));
            facts.info.bitCount = Le16(body.data() + 14);
            facts.info.compression = Le32(body.data() + 16);
        }
    }
    facts.damaged = facts.damaged || walker.Damaged();
}

// Walks the 'hdrl' payload; a later 'avih' overwrites an earlier one, and the first damaged stream
// list stops the walk.
void ReadHeaderList(std::span<const std::uint8_t> payload, HeaderFacts& facts)
{
    ChunkWalker walker(payload);
    std::uint32_t id = 0;
    std::span<const std::uint8_t> body;
    while (walker.Next(id, body)) {
        if (id == kAvih) {
            // microseconds per frame, max bytes per second, padding, flags, total frames,
            // initial frames, streams, suggested buffer, width, height.
            if (body.size() < 40) {
                facts.damaged = true;
                return;
            }
            facts.haveMain = true;
            facts.info.microSecPerFrame = Le32(body.data());
            facts.totalFrames = Le32(body.data() + 16);
            facts.info.streamCount = Le32(body.data() + 24);
            facts.mainWidth = Le32(body.data() + 32);
            facts.mainHeight = Le32(body.data() + 36);
        } else if (id == kList && body.size() >= 4 && Le32(body.data()) == kStrl) {
            ReadStreamList(body.subspan(4), facts);
            if (facts.damaged)
                return;
        }
    }
    facts.damaged = facts.damaged || walker.Damaged();
}

// A frame side from the main header, else from the video format (whose height is negative
// for top-down frames).
std::int64_t FrameSide(std::uint32_t main, std::int32_t format)
{
    if (main != 0)
        return main;
    // Negated in 64 bits, so a format side of -2147483648 gives 2147483648 without overflow; Probe
    // then rejects it as over the limit.
    return format < 0 ? -std::int64_t(format) : std::int64_t(format);
}

// Reads the 12-byte RIFF header, then steps through top-level chunks to the 'hdrl' list, copies
// only that list into memory and turns what it holds into a status and info; every failure returns
// at once with its status.
AviProbeResult Probe(const ByteSource& source)
{
    AviProbeResult result;
    const std::uint64_t size = source.Size();
    std::uint8_t riff[12] = {};
    // A source shorter than the RIFF header is Truncated when its bytes match the start of "RIFF",
    // else NotAvi: the 3 bytes "RIF" give Truncated, "AVI" gives NotAvi, and an empty source gives
    // NotAvi.
    if (size < sizeof riff) {
        const std::size_t have = std::size_t(size);
        source.Read(0, std::span(riff, have));
        static constexpr std::uint8_t kRiffBytes[4] = {'R', 'I', 'F', 'F'};
        const bool startsLikeRiff
            = have > 0 && std::memcmp(riff, kRiffBytes, std::min<std::size_t>(have, 4)) == 0;
        result.status = startsLikeRiff ? AviProbeStatus::Truncated : AviProbeStatus::NotAvi;
        return result;
    }
    if (!source.Read(0, riff) || Le32(riff) != kRiff || Le32(riff + 8) != kAviForm) {
        result.status = AviProbeStatus::NotAvi;
        return result;
    }

    // The offset never exceeds the size: it starts at 12 and moves only to a next already checked
    // against the size, so size - offset cannot underflow.
    std::uint64_t offset = sizeof riff;
    for (int chunk = 0; chunk < kMaxChunksBeforeHeader; ++chunk) {
        std::uint8_t head[12] = {};
        if (size - offset < 8 || !source.Read(offset, std::span(head, 8))) {
            result.status = AviProbeStatus::Truncated;
            return result;
        }
        const std::uint32_t id = Le32(head);
        const std::uint32_t chunkSize = Le32(head + 4);
        const bool list = id == kList;
        if (list) {
            if (chunkSize < 4) {
                result.status = AviProbeStatus::BadHeader;
                return result;
            }
            if (size - offset < 12 || !source.Read(offset + 8, std::span(head + 8, 4))) {
                result.status = AviProbeStatus::Truncated;
                return result;
            }
        }
        const std::uint32_t listType = list ? Le32(head + 8) : 0;
        if (list && listType == kMovi) {
            result.status = AviProbeStatus::BadHeader; // frames before any header
            return result;
        }
        if (list && listType == kHdrl) {
            // Bounds the allocation below; with the check against the bytes left, the buffer is
            // under 1 MiB and never larger than the file.
            if (chunkSize > kMaxHeaderListBytes) {
                result.status = AviProbeStatus::BadHeader;
                return result;
            }
            // chunkSize is at least 4 and at least 12 bytes remain (both checked above), so
            // neither subtraction here or below wraps.
            const std::uint64_t payloadSize = chunkSize - 4u;
            if (size - offset - 12 < payloadSize) {
                result.status = AviProbeStatus::Truncated;
                return result;
            }
            std::vector<std::uint8_t> payload(static_cast<std::size_t>(payloadSize));
            if (!source.Read(offset + 12, payload)) {
                result.status = AviProbeStatus::Truncated;
                return result;
            }
            result.headerBytes = std::uint32_t(payload.size());
            HeaderFacts facts;
            ReadHeaderList(payload, facts);
            // The info gathered so far goes back with failures too, but only an Ok status sets
            // width and height.
            result.info = facts.info;
            if (!facts.haveMain || facts.damaged) {
                result.status = AviProbeStatus::BadHeader;
                return result;
            }
            if (!facts.haveVideo) {
                result.status = AviProbeStatus::NoVideoStream;
                return result;
            }
            // With 'avih' width 0 and format width 640, the width is 640; an 'avih' height of 480
            // wins over a format height of -480.
            const std::int64_t width = FrameSide(facts.mainWidth, facts.formatWidth);
            const std::int64_t height = FrameSide(facts.mainHeight, facts.formatHeight);
            if (width < 1 || height < 1 || width > kMaxFrameSide || height > kMaxFrameSide) {
                result.status = AviProbeStatus::BadHeader;
                return result;
            }
            result.info.width = int(width);
            result.info.height = int(height);
            // A video stream length of 0 falls back to the main header's total frames.
            if (result.info.frameCount == 0)
                result.info.frameCount = facts.totalFrames;
            result.status = AviProbeStatus::Ok;
            return result;
        }
        // Skips the chunk and its pad byte: a JUNK chunk of size 9 at offset 12 leads to offset 12
        // + 8 + 9 + 1 = 30; the 64-bit sum of a 32-bit size cannot overflow.
        const std::uint64_t next = offset + 8 + std::uint64_t(chunkSize) + (chunkSize & 1u);
        if (next > size) {
            result.status = AviProbeStatus::Truncated;
            return result;
        }
        offset = next;
    }
    // 64 chunks without a 'hdrl' list are taken as a bad header rather than walked further.
    result.status = AviProbeStatus::BadHeader;
    return result;
}

} // namespace

AviProbeResult ProbeAvi(std::span<const std::uint8_t> data)
{
    return Probe(SpanSource(data));
}

AviProbeResult ProbeAviFile(const std::string& path)
{
    // A pipe that carries a video's name is refused instead of waited on.
    const files::RegularFile file(path);
    // A file that cannot be opened gives the default result, whose status is CannotOpen.
    if (!file.IsOpen())
        return {};
    // The size is taken once from the open file; if the file shrinks later, its reads fail and the
    // probe reports Truncated.
    return Probe(FileSource(file.Descriptor(), file.Size()));
}

} // namespace video
