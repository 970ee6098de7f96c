// MNG and JNG through libmng (the first frame), after our own check of every chunk's length
// and CRC so that only well-formed streams reach the library; written as a single-frame
// MNG around our PNG encoding.
#include "platform/imagekit/codecs/ByteReader.h"
#include "platform/imagekit/codecs/Codecs.h"

#include <libmng.h>
#include <zlib.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace imagekit {
namespace {

constexpr std::uint8_t kMngSignature[8] = {0x8A, 'M', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::uint8_t kJngSignature[8] = {0x8B, 'J', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

bool HasSignature(Bytes data, const std::uint8_t (&signature)[8])
{
    return data.size() >= 8 && std::memcmp(data.data(), signature, 8) == 0;
}

// What the chunk walk learns of a stream.
struct StreamLayout
{
    int width = 0, height = 0; // the frame (MHDR), or the picture of a lone PNG or JNG
    int fileBpp = 0; // of the first embedded picture
    // An MNG that only wraps one PNG of the frame's size (nothing placed, framed, looped or
    // layered): its first frame is that PNG, which is then read as a PNG.
    bool singlePng = false;
    std::size_t pngStart = 0, pngEnd = 0; // its chunks, IHDR to IEND
};

// Bits per pixel of a PNG header (depth, colour type) or a JNG header (colour type, sample
// depth, alpha depth).
int PngHeaderBpp(int depth, int colorType)
{
    const int channels = colorType == 2 ? 3 : colorType == 4 ? 2 : colorType == 6 ? 4 : 1;
    return depth * channels;
}
int JngHeaderBpp(int colorType, int depth, int alphaDepth)
{
    const int sample = depth == 12 ? 12 : 8;
    const int colour = (colorType == 10 || colorType == 14) ? 3 * sample : sample;
    return colour + ((colorType == 12 || colorType == 14) ? alphaDepth : 0);
}

// Counts what the compressed data of one embedded PNG inflates to, against what its header
// needs: the library shows a picture whose data runs out as if it were whole.
class PictureDataCheck
{
public:
    PictureDataCheck() = default;
    ~PictureDataCheck()
    {
        if (active_)
            inflateEnd(&z_);
    }
    PictureDataCheck(const PictureDataCheck&) = delete;
    PictureDataCheck& operator=(const PictureDataCheck&) = delete;

    void Begin(Bytes header)
    {
        if (active_)
            inflateEnd(&z_);
        active_ = false;
        needed_ = produced_ = 0;
        if (header.size() < 13)
            return;
        ByteReader h(header);
        const std::uint64_t width = h.be32(), height = h.be32();
        const int depth = h.u8(), colorType = h.u8();
        h.skip(2);
        const bool interlaced = h.u8() != 0;
        const int bits = PngHeaderBpp(depth, colorType);
        auto rows = [&](std::uint64_t w, std::uint64_t n) {
            return w == 0 || n == 0 ? 0 : n * (1 + (w * bits + 7) / 8);
        };
        if (!interlaced) {
            needed_ = rows(width, height);
        } else {
            static constexpr int kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8},
                {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
            for (const auto& p : kPasses) {
                const std::uint64_t w
                    = width > std::uint64_t(p[0]) ? (width - p[0] + p[2] - 1) / p[2] : 0;
                const std::uint64_t n
                    = height > std::uint64_t(p[1]) ? (height - p[1] + p[3] - 1) / p[3] : 0;
                needed_ += rows(w, n);
            }
        }
        active_ = inflateInit(&z_) == Z_OK;
    }
    void Add(Bytes compressed)
    {
        if (!active_ || produced_ >= needed_)
            return;
        z_.next_in = const_cast<Bytef*>(compressed.data());
        z_.avail_in = uInt(compressed.size());
        while (z_.avail_in > 0 && produced_ < needed_) {
            z_.next_out = scratch_;
            z_.avail_out = sizeof scratch_;
            const int rc = inflate(&z_, Z_NO_FLUSH);
            produced_ += sizeof scratch_ - z_.avail_out;
            if (rc != Z_OK)
                break;
        }
    }
    // Whether the data gave every row.
    bool Whole() const { return !active_ || produced_ >= needed_; }

private:
    z_stream z_ {};
    bool active_ = false;
    std::uint64_t needed_ = 0, produced_ = 0;
    Bytef scratch_[1 << 14];
};

// Walks the chunks: lengths inside the data, CRCs right, every header's size allowed, the
// data of every embedded PNG whole, an end chunk present.
bool ValidateChunks(Bytes data, StreamLayout& layout, std::string& error)
{
    ByteReader r(data);
    r.skip(8);
    // An MNG stream goes on after the IEND of each embedded picture, and the library reads
    // every chunk up to MEND; only a single PNG or JNG ends at its IEND.
    const bool mng = HasSignature(data, kMngSignature);
    int pictures = 0;
    bool otherCritical = false;
    auto check = std::make_unique<PictureDataCheck>();
    for (int count = 0; count < 100000; ++count) {
        const std::size_t start = r.pos();
        const std::uint32_t length = r.be32();
        const auto typeAndData = r.bytes(std::size_t(length) + 4);
        const std::uint32_t crc = r.be32();
        if (!r.ok() || length > 0x7FFFFFFF) {
            error = "The MNG file is truncated.";
            return false;
        }
        if (std::uint32_t(crc32(0, typeAndData.data(), uInt(typeAndData.size()))) != crc) {
            error = "The MNG file is damaged (chunk CRC).";
            return false;
        }
        const std::string type(reinterpret_cast<const char*>(typeAndData.data()), 4);
        const auto body = typeAndData.subspan(4);
        if (type == "MHDR" || type == "IHDR" || type == "JHDR" || type == "BASI") {
            if (length < 8) {
                error = "The MNG file is damaged (header chunk).";
                return false;
            }
            ByteReader h(body);
            const std::uint32_t w = h.be32(), hh = h.be32();
            if (!CheckDimensions(w, hh, error))
                return false;
            if (layout.width == 0) {
                layout.width = int(w);
                layout.height = int(hh);
            }
            if (type == "IHDR")
                check->Begin(body);
            if (type != "MHDR" && pictures++ == 0) {
                const int a = length > 8 ? body[8] : 0, b = length > 9 ? body[9] : 0;
                const int alphaDepth = length > 12 ? body[12] : 0;
                layout.fileBpp
                    = type == "JHDR" ? JngHeaderBpp(a, b, alphaDepth) : PngHeaderBpp(a, b);
                layout.singlePng
                    = type == "IHDR" && int(w) == layout.width && int(hh) == layout.height;
                layout.pngStart = start;
            }
        } else if (type == "IDAT") {
            check->Add(body);
        } else if (type == "IEND") {
            if (!check->Whole()) {
                error = "The MNG picture data is truncated.";
                return false;
            }
            check->Begin({});
            if (pictures == 1)
                layout.pngEnd = r.pos();
        } else if (std::isupper(static_cast<unsigned char>(type[0])) && type != "MEND"
            && type != "TERM" && type != "PLTE" && type != "IDAT" && type != "tRNS") {
            // Chunks that place, frame, repeat or change pictures (DEFI, FRAM, LOOP, BACK,
            // ...) make the first frame more than the embedded picture.
            otherCritical = true;
        }
        if (type == "MEND" || (!mng && type == "IEND")) {
            layout.singlePng = layout.singlePng && pictures == 1 && !otherCritical
                && layout.pngEnd > layout.pngStart;
            return layout.width > 0;
        }
    }
    error = "The MNG file has no end.";
    return false;
}

struct MngState
{
    Bytes data;
    std::size_t pos = 0;
    int width = 0, height = 0;
    Buffer<std::uint8_t> canvas; // RGBA
    Buffer<std::uint8_t> spare; // lines outside the canvas land here
    std::string error;
};

MngState& State(mng_handle h)
{
    return *static_cast<MngState*>(mng_get_userdata(h));
}

// A second line of defence behind the header checks: no single buffer of the library's
// exceeds the budget's working memory (its callback carries no handle, so the budget is
// read here).
mng_ptr MNG_DECL Alloc(mng_size_t size)
{
    return size > CxImage::DecodeBudget().workBytes ? nullptr : std::calloc(1, size);
}
void MNG_DECL Free(mng_ptr p, mng_size_t)
{
    std::free(p);
}
mng_bool MNG_DECL OpenStream(mng_handle)
{
    return MNG_TRUE;
}
mng_bool MNG_DECL CloseStream(mng_handle)
{
    return MNG_TRUE;
}
mng_bool MNG_DECL ReadData(mng_handle h, mng_ptr buffer, mng_uint32 length, mng_uint32p read)
{
    MngState& s = State(h);
    const std::size_t n = std::min<std::size_t>(length, s.data.size() - s.pos);
    std::memcpy(buffer, s.data.data() + s.pos, n);
    s.pos += n;
    *read = mng_uint32(n);
    return MNG_TRUE;
}
mng_bool MNG_DECL ProcessHeader(mng_handle h, mng_uint32 width, mng_uint32 height)
{
    MngState& s = State(h);
    if (!CheckDimensions(width, height, s.error))
        return MNG_FALSE;
    s.width = int(width);
    s.height = int(height);
    // The canvas starts transparent: the library composes the frame over it.
    if (!s.canvas.Allocate(std::size_t(width) * height * 4, true)
        || !s.spare.Allocate(std::size_t(width) * 4, true)) {
        NotEnoughMemory(width, height, s.error);
        return MNG_FALSE;
    }
    return MNG_TRUE;
}
mng_ptr MNG_DECL CanvasLine(mng_handle h, mng_uint32 line)
{
    MngState& s = State(h);
    if (line >= mng_uint32(s.height) || !s.canvas.data())
        return s.spare.data();
    return s.canvas.data() + std::size_t(line) * s.width * 4;
}
mng_bool MNG_DECL Refresh(mng_handle, mng_uint32, mng_uint32, mng_uint32, mng_uint32)
{
    return MNG_TRUE;
}
mng_uint32 MNG_DECL TickCount(mng_handle)
{
    return 0;
}
mng_bool MNG_DECL SetTimer(mng_handle, mng_uint32)
{
    return MNG_TRUE;
}
mng_bool MNG_DECL ErrorProc(mng_handle h, mng_int32, mng_int8, mng_chunkid, mng_uint32, mng_int32,
    mng_int32, mng_pchar text)
{
    MngState& s = State(h);
    if (s.error.empty() && text)
        s.error = std::string("The MNG data is damaged: ") + text;
    return MNG_FALSE;
}

} // namespace

bool SniffMng(Bytes data)
{
    return HasSignature(data, kMngSignature) || HasSignature(data, kJngSignature);
}

bool ProbeMng(Bytes data, CxImageProbe& probe, std::string& error)
{
    if (!SniffMng(data) && !HasSignature(data, kPngSignature)) {
        error = "Not an MNG or JNG file.";
        return false;
    }
    // The header chunk follows the signature directly.
    ByteReader r(data);
    r.skip(12);
    const auto type = r.bytes(4);
    probe.width = int(std::min<std::uint32_t>(r.be32(), 0x7FFFFFFF));
    probe.height = int(std::min<std::uint32_t>(r.be32(), 0x7FFFFFFF));
    if (!r.ok()
        || (std::memcmp(type.data(), "MHDR", 4) && std::memcmp(type.data(), "JHDR", 4)
            && std::memcmp(type.data(), "IHDR", 4))) {
        error = "The MNG header is damaged.";
        return false;
    }
    // The depth of the first picture, whose header follows the frame header or a few
    // chunks later; 24 when it is not found near the start.
    probe.bpp = 24;
    r.seek(8);
    for (int chunk = 0; chunk < 64 && r.remaining() >= 12; ++chunk) {
        const std::uint32_t length = r.be32();
        const auto name = r.bytes(4);
        const auto body = r.bytes(std::min<std::size_t>(length, r.remaining()));
        if (!r.ok() || !r.skip(4) || body.size() < std::min<std::uint32_t>(length, 13))
            break;
        if (length >= 13 && std::memcmp(name.data(), "IHDR", 4) == 0) {
            probe.bpp = PngHeaderBpp(body[8], body[9]);
            break;
        }
        if (length >= 13 && std::memcmp(name.data(), "JHDR", 4) == 0) {
            probe.bpp = JngHeaderBpp(body[8], body[9], body[12]);
            break;
        }
    }
    return true;
}

bool DecodeMng(Bytes data, CxImage& image, const DecodeRequest& request, std::string& error)
{
    if (!SniffMng(data) && !HasSignature(data, kPngSignature)) {
        error = "Not an MNG or JNG file.";
        return false;
    }
    StreamLayout layout;
    if (!ValidateChunks(data, layout, error))
        return false;
    if (layout.singlePng) {
        // Read as the PNG it is: colours under full transparency, deep samples rounded and
        // the file's depth all come out as from a PNG file.
        std::vector<std::uint8_t> png(std::begin(kPngSignature), std::end(kPngSignature));
        png.insert(png.end(), data.begin() + std::ptrdiff_t(layout.pngStart),
            data.begin() + std::ptrdiff_t(layout.pngEnd));
        return DecodePng(png, image, request, error);
    }
    MngState state;
    state.data = data;
    mng_handle h = mng_initialize(&state, Alloc, Free, MNG_NULL);
    if (!h) {
        error = "MNG decoder unavailable.";
        return false;
    }
    mng_setcb_errorproc(h, ErrorProc);
    mng_setcb_openstream(h, OpenStream);
    mng_setcb_closestream(h, CloseStream);
    mng_setcb_readdata(h, ReadData);
    mng_setcb_processheader(h, ProcessHeader);
    mng_setcb_getcanvasline(h, CanvasLine);
    mng_setcb_refresh(h, Refresh);
    mng_setcb_gettickcount(h, TickCount);
    mng_setcb_settimer(h, SetTimer);
    mng_set_canvasstyle(h, MNG_CANVAS_RGBA8);
    mng_retcode rc = mng_read(h);
    if (rc == MNG_NOERROR && state.canvas.data())
        rc = mng_display(h);
    mng_cleanup(&h);
    if (rc == MNG_OUTOFMEMORY)
        return NotEnoughMemory(layout.width, layout.height, error);
    if ((rc != MNG_NOERROR && rc != MNG_NEEDTIMERWAIT) || !state.canvas.data()) {
        error = state.error.empty() ? "The MNG data is damaged." : state.error;
        return false;
    }
    if (!CxImageAccess::CreateUninitialized(image, state.width, state.height, 24, error))
        return false;
    image.SetFileBpp(layout.fileBpp ? layout.fileBpp : 24);
    bool translucent = false;
    for (std::size_t i = 3; i < state.canvas.size(); i += 4)
        translucent |= state.canvas[i] != 255;
    if (translucent && !CxImageAccess::CreateAlpha(image, error))
        return false;
    std::uint8_t* a = image.AlphaGetPointer();
    for (int y = 0; y < state.height; ++y) {
        const std::uint8_t* in = state.canvas.data() + std::size_t(y) * state.width * 4;
        std::uint8_t* out = image.GetRow(y);
        for (int x = 0; x < state.width; ++x, in += 4) {
            out[3 * x] = in[2];
            out[3 * x + 1] = in[1];
            out[3 * x + 2] = in[0];
            if (a)
                *a++ = in[3];
        }
    }
    return true;
}

bool EncodeMng(
    const CxImage& image, std::vector<std::uint8_t>& out, std::string& error, std::string& warning)
{
    std::vector<std::uint8_t> png;
    if (!EncodePng(image, png, error, warning))
        return false;
    auto chunk = [&](const char* type, const std::vector<std::uint8_t>& body) {
        PutBe32(out, std::uint32_t(body.size()));
        const std::size_t start = out.size();
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), body.begin(), body.end());
        PutBe32(out, std::uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
    };
    out.assign(std::begin(kMngSignature), std::end(kMngSignature));
    std::vector<std::uint8_t> header;
    PutBe32(header, std::uint32_t(image.GetWidth()));
    PutBe32(header, std::uint32_t(image.GetHeight()));
    PutBe32(header, 1); // ticks per second
    PutBe32(header, 1); // layers
    PutBe32(header, 1); // frames
    PutBe32(header, 0); // play time
    PutBe32(header, 1); // simplicity profile: no advanced features
    chunk("MHDR", header);
    out.insert(out.end(), png.begin() + 8, png.end()); // the PNG's chunks, without its signature
    chunk("MEND", {});
    return true;
}

} // namespace imagekit
