// AVI 1.0 writer: RIFF header with one video stream, 'movi' list, 'idx1' index.
#include "platform/cameramgr/AviWriter.h"

#include "platform/cameramgr/CameraRecords.h"
#include "platform/imagekit/CxImage.h"
#include "platform/video/AviRepair.h"
#include "platform/video/FfmpegEncoders.h"
#include "platform/video/VideoEncoderCatalogue.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// Offsets of the fields patched when the file is finished.
constexpr std::uint64_t kRiffSize = 4;
// Offsets in the header that Open writes: 'avih' fields start at 32, so total frames, the fifth
// field, is at 48. The 'strh' fields start at 108, so length is at 140.
constexpr std::uint64_t kAvihTotalFrames = 48;
constexpr std::uint64_t kAvihSuggestedBuffer = 60;
constexpr std::uint64_t kStrhLength = 140;
constexpr std::uint64_t kStrhSuggestedBuffer = 144;
constexpr std::uint64_t kMoviSize = 216; // size word of the 'movi' LIST
constexpr std::uint64_t kHeaderSize = 224; // through the 'movi' fourcc
constexpr std::uint32_t kMaxFileSize = 0xFFFF0000u; // AVI 1.0 keeps sizes in 32 bits

// Zero means the real limit is used. The value is atomic so that a test may set it from any
// thread.
std::atomic<std::uint64_t> g_sizeLimitForTest {0};

std::uint64_t MaxFileSize()
{
    const std::uint64_t limit = g_sizeLimitForTest.load();
    // A test limit can only lower the limit, never raise it past the AVI 1.0 one.
    return limit ? std::min<std::uint64_t>(limit, kMaxFileSize) : kMaxFileSize;
}

// Builds header bytes little-endian, as RIFF stores them.
class Bytes
{
public:
    void U32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            data.push_back(std::uint8_t(v >> (8 * i)));
    }
    void U16(std::uint16_t v)
    {
        data.push_back(std::uint8_t(v));
        data.push_back(std::uint8_t(v >> 8));
    }
    void Tag(const char* t) { data.insert(data.end(), t, t + 4); }
    std::vector<std::uint8_t> data;
};

std::array<std::uint8_t, 4> Le32(std::uint32_t v)
{
    return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}

} // namespace

bool AviWriter::IsSupportedCodec(std::int32_t fourcc)
{
    // 'DIB ' and 'MJPG' are written here. Any other code needs an encoder for it on this machine.
    return fourcc == FOURCC_DIB || fourcc == FOURCC_MJPG
        || (video::IsRecordableFourcc(fourcc) && video::EncoderForFourcc(fourcc) != nullptr);
}

void AviWriter::SetSizeLimitForTest(std::uint64_t bytes)
{
    g_sizeLimitForTest.store(bytes);
}

bool AviWriter::Open(const std::filesystem::path& folder, int width, int height,
    video::FrameRate rate, std::int32_t fourcc, std::string_view tag)
{
    encoded_.reset();
    // Error is cleared first, so a refusal for codec, size or rate reports 0.
    error_ = 0;
    // A zero rate would divide by zero in the frame time below. A zero scale makes a rate of no
    // frames.
    if (!IsSupportedCodec(fourcc) || width <= 0 || height <= 0 || rate.rate == 0 || rate.scale == 0)
        return false;
    if (!file_.Open(folder, tag)) {
        error_ = file_.Error();
        return false;
    }
    fourcc_ = fourcc;
    rate_ = rate;
    width_ = width;
    height_ = height;
    index_.clear();
    maxChunk_ = 0;
    full_ = false;
    failed_ = false;
    cutShort_ = false;
    frames_ = 0;
    // For an encoder's codec, the muxer writes its own header and index into the descriptor. The
    // index, maxChunk_ and moviStart_ of this writer stay unused.
    if (fourcc != FOURCC_DIB && fourcc != FOURCC_MJPG) {
        encoded_ = std::make_unique<video::EncodedAviWriter>();
        if (!encoded_->Open(file_.Descriptor(), width, height, rate, fourcc)) {
            error_ = encoded_->WriteError();
            Abandon();
            return false;
        }
        return true;
    }
    // Microseconds per frame are scale x 1e6 / rate; for example, rate 30000 and scale 1001 give
    // 33366.
    const auto usPerFrame = std::uint32_t(
        std::min<std::uint64_t>(0xFFFFFFFFu, std::uint64_t(rate.scale) * 1000000u / rate.rate));
    // Rows are padded to 4 bytes: width 10 gives 30 bytes, rounded up to 32.
    const std::uint32_t rowBytes = (std::uint32_t(width) * 3 + 3) & ~3u;
    const std::uint32_t imageBytes = rowBytes * std::uint32_t(height);
    const bool mjpg = fourcc == FOURCC_MJPG;

    Bytes b;
    b.Tag("RIFF");
    b.U32(0); // patched
    b.Tag("AVI ");
    b.Tag("LIST");
    // This size counts from 'hdrl' at offset 20 up to the 'movi' LIST at 212.
    b.U32(192);
    b.Tag("hdrl");
    b.Tag("avih");
    b.U32(56);
    b.U32(usPerFrame);
    b.U32(0); // max bytes per second
    b.U32(0); // padding granularity
    b.U32(0x10); // AVIF_HASINDEX
    b.U32(0); // total frames, patched
    b.U32(0); // initial frames
    b.U32(1); // streams
    b.U32(0); // suggested buffer, patched
    b.U32(std::uint32_t(width));
    b.U32(std::uint32_t(height));
    for (int i = 0; i < 4; ++i)
        b.U32(0);
    b.Tag("LIST");
    // This size counts from 'strl' at 96 through the end of 'strf' at 212.
    b.U32(116);
    b.Tag("strl");
    b.Tag("strh");
    b.U32(56);
    b.Tag("vids");
    b.U32(std::uint32_t(fourcc));
    b.U32(0); // flags
    b.U16(0); // priority
    b.U16(0); // language
    b.U32(0); // initial frames
    b.U32(rate.scale);
    b.U32(rate.rate); // frames per second = rate / scale
    b.U32(0); // start
    b.U32(0); // length, patched
    b.U32(0); // suggested buffer, patched
    b.U32(0xFFFFFFFFu); // quality: default
    b.U32(0); // sample size
    // The frame rectangle is 0, 0, width, height in 16-bit values.
    b.U16(0);
    b.U16(0);
    b.U16(std::uint16_t(width));
    b.U16(std::uint16_t(height));
    b.Tag("strf");
    b.U32(40);
    b.U32(40);
    b.U32(std::uint32_t(width));
    b.U32(std::uint32_t(height)); // positive: rows bottom-up for 'DIB '
    b.U16(1);
    b.U16(24);
    // Compression is 0 for uncompressed rows and the 'MJPG' code otherwise.
    b.U32(mjpg ? std::uint32_t(FOURCC_MJPG) : 0u);
    b.U32(imageBytes);
    b.U32(0);
    b.U32(0);
    b.U32(0);
    b.U32(0);
    b.Tag("LIST");
    // Until WriteIndex patches it, the list declares only its 'movi' fourcc.
    b.U32(4); // patched
    b.Tag("movi");
    static_assert(kHeaderSize == 224);
    // The size check ties the header to the patch offsets above.
    if (b.data.size() != kHeaderSize || !file_.Write(b.data)) {
        error_ = file_.Error();
        file_.Abandon();
        return false;
    }
    // Offset 220 is the 'movi' fourcc. Chunk offsets in the index are counted from it, so the
    // first frame at 224 gets 4.
    moviStart_ = kHeaderSize - 4;
    return true;
}

bool AviWriter::Fail(int error)
{
    failed_ = true;
    error_ = error;
    return false;
}

bool AviWriter::AddFrame(const CxImage& frame)
{
    // Cleared on every call, so Full() speaks only of the last one.
    full_ = false;
    // A frame of the wrong size or depth is refused without marking the file failed.
    if (failed_ || frame.GetWidth() != width_ || frame.GetHeight() != height_
        || frame.GetBpp() != 24)
        return false;
    if (encoded_) {
        if (!encoded_->AddFrame(frame.GetBits(), std::size_t(frame.GetEffWidth())))
            return Fail(encoded_->WriteError());
        ++frames_;
        return true;
    }
    // The first 8 bytes are for the chunk's id and size, filled once the payload is known.
    scratch_.assign(8, 0);
    if (fourcc_ == FOURCC_MJPG) {
        std::vector<std::uint8_t> jpeg;
        // A JPEG that cannot be encoded fails the file with error 0.
        if (!const_cast<CxImage&>(frame).Encode(jpeg, 3 /* JPEG */))
            return Fail(0);
        scratch_.insert(scratch_.end(), jpeg.begin(), jpeg.end());
        std::memcpy(scratch_.data(), "00dc", 4);
    } else {
        const std::uint32_t rowBytes = (std::uint32_t(width_) * 3 + 3) & ~3u;
        scratch_.resize(8 + std::size_t(rowBytes) * std::size_t(height_), 0);
        // Row y of the frame goes to row height-1-y of the chunk, reversing the order, as the
        // positive strf height declares bottom-up rows.
        for (int y = 0; y < height_; ++y) {
            const std::uint8_t* src = frame.GetBits() + std::size_t(y) * frame.GetEffWidth();
            std::memcpy(scratch_.data() + 8 + std::size_t(height_ - 1 - y) * rowBytes, src,
                std::size_t(width_) * 3);
        }
        std::memcpy(scratch_.data(), "00db", 4);
    }
    const std::uint32_t payload = std::uint32_t(scratch_.size() - 8);
    const auto size = Le32(payload);
    std::memcpy(scratch_.data() + 4, size.data(), 4);
    // RIFF chunks are padded to an even length, while the size word keeps the unpadded payload.
    if (payload & 1)
        scratch_.push_back(0);
    // The check covers the file so far, this chunk, an index entry of 16 bytes for every frame
    // including this one, and the index's 8-byte header. So the file can still be finished within
    // the limit.
    if (file_.Size() + scratch_.size() + 16 * (index_.size() + 1) + 8 > MaxFileSize()) {
        full_ = true;
        return false;
    }
    // The offset is taken before the write, so it points at this chunk's id.
    const std::uint32_t offset = std::uint32_t(file_.Size() - moviStart_);
    // A write cut short leaves part of the frame in the file; Finish cuts it off.
    if (!file_.Write(scratch_))
        return Fail(file_.Error());
    // The index gains an entry only for a chunk written whole.
    index_.push_back({offset, payload});
    maxChunk_ = std::max(maxChunk_, payload);
    ++frames_;
    return true;
}

bool AviWriter::FinishEncoded()
{
    // The return of Fail is not used here; the call only records the failure.
    const bool whole = encoded_->Finish();
    if (!whole)
        Fail(encoded_->WriteError());
    encoded_.reset();
    return whole;
}

bool AviWriter::WriteIndex()
{
    // The size is taken before the index is appended. It spans from the 'movi' fourcc to the end
    // of the last chunk.
    const std::uint32_t moviSize = std::uint32_t(file_.Size() - moviStart_);
    Bytes idx;
    idx.Tag("idx1");
    idx.U32(std::uint32_t(index_.size() * 16));
    for (const IndexEntry& e : index_) {
        idx.Tag(fourcc_ == FOURCC_MJPG ? "00dc" : "00db");
        // Every frame is flagged as a key frame.
        idx.U32(0x10); // key frame
        idx.U32(e.offset);
        idx.U32(e.size);
    }
    const std::uint32_t frames = std::uint32_t(index_.size());
    // The index is appended first, so the RIFF size covers it. That size is the file minus the 8
    // bytes of the RIFF tag and size word. The chain stops at the first failed write.
    const bool written = file_.Write(idx.data)
        && file_.WriteAt(kRiffSize, Le32(std::uint32_t(file_.Size() - 8)))
        && file_.WriteAt(kAvihTotalFrames, Le32(frames))
        && file_.WriteAt(kAvihSuggestedBuffer, Le32(maxChunk_ + 8))
        && file_.WriteAt(kStrhLength, Le32(frames))
        && file_.WriteAt(kStrhSuggestedBuffer, Le32(maxChunk_ + 8))
        && file_.WriteAt(kMoviSize, Le32(moviSize));
    if (!written)
        return Fail(file_.Error());
    return true;
}

bool AviWriter::KeepWholeFrames()
{
    // An encoder given up on leaves its trailer unwritten: the frames already in the file
    // are the recording.
    encoded_.reset();
    // The repair drops frames from the end until the index fits, and the frame count is taken from
    // it.
    const video::AviRepairResult kept
        = video::RepairAvi(file_.TemporaryPath(), video::AviRepairRoom::DropFrames);
    // CutShort is set whether or not the repair kept anything.
    cutShort_ = true;
    frames_ = kept.ok ? int(kept.frames) : 0;
    return kept.ok;
}

std::optional<std::filesystem::path> AviWriter::Finish(
    const std::function<std::filesystem::path(int)>& candidate,
    std::optional<video::FrameRate> achieved)
{
    // A writer that already failed skips the normal finish and goes straight to the repair.
    const bool whole = !failed_ && (encoded_ ? FinishEncoded() : WriteIndex());
    // When not even the repair keeps frames, the file is abandoned and no name is returned.
    if (!whole && !KeepWholeFrames()) {
        Abandon();
        return std::nullopt;
    }
    // The same places whoever wrote the header (this writer, the encoder's muxer or the
    // repair); a file that keeps Open's rate still plays, only at that rate.
    if (achieved && *achieved != rate_)
        video::SetAviFrameRate(file_.TemporaryPath(), *achieved);
    // Commit picks the name through `candidate`. A failure there is recorded for Error().
    std::optional<std::filesystem::path> name = file_.Commit(candidate);
    if (!name)
        Fail(file_.Error());
    return name;
}
