// MNG and JNG through libmng (the first frame), after our own check of every chunk's length
// and CRC so that only well-formed streams reach the library; written as a single-frame
// MNG around our PNG encoding.
#include "platform/imagekit/codecs/ByteReader.h"
#include "platform/imagekit/codecs/Codecs.h"

#include <libmng.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace imagekit {
namespace {

constexpr std::uint8_t kMngSignature[8] = {0x8A, 'M', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::uint8_t kJngSignature[8] = {0x8B, 'J', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

bool HasSignature(Bytes data, const std::uint8_t (&signature)[8])
{
    return data.size() >= 8 && std::memcmp(data.data(), signature, 8) == 0;
}

// Walks the chunks: lengths inside the data, CRCs right, every header's size allowed, an
// end chunk present. The frame size of the MNG or JNG header is returned.
bool ValidateChunks(Bytes data, int& width, int& height, std::string& error)
{
    ByteReader r(data);
    r.skip(8);
    width = height = 0;
    // An MNG stream goes on after the IEND of each embedded picture, and the library reads
    // every chunk up to MEND; only a single PNG or JNG ends at its IEND.
    const bool mng = HasSignature(data, kMngSignature);
    for (int count = 0; count < 100000; ++count) {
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
        if (type == "MHDR" || type == "IHDR" || type == "JHDR" || type == "BASI") {
            if (length < 8) {
                error = "The MNG file is damaged (header chunk).";
                return false;
            }
            ByteReader h(typeAndData.subspan(4));
            const std::uint32_t w = h.be32(), hh = h.be32();
            if (!CheckDataFor(w, hh, data.size(), 4096, error))
                return false;
            if (width == 0) {
                width = int(w);
                height = int(hh);
            }
        }
        if (type == "MEND" || (!mng && type == "IEND"))
            return width > 0;
    }
    error = "The MNG file has no end.";
    return false;
}

struct MngState
{
    Bytes data;
    std::size_t pos = 0;
    int width = 0, height = 0;
    std::vector<std::uint8_t> canvas; // RGBA
    std::vector<std::uint8_t> spare; // lines outside the canvas land here
    std::string error;
};

MngState& State(mng_handle h)
{
    return *static_cast<MngState*>(mng_get_userdata(h));
}

// A second line of defence behind the header checks: nothing the library allocates for
// an allowed picture comes near eight bytes a pixel (16-bit RGBA) plus some slack.
mng_ptr MNG_DECL Alloc(mng_size_t size)
{
    const std::uint64_t limit = CxImage::PixelLimit() * 8 + 16 * 1024 * 1024;
    return size > limit ? nullptr : std::calloc(1, size);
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
    s.canvas.assign(std::size_t(width) * height * 4, 0);
    s.spare.assign(std::size_t(width) * 4, 0);
    return MNG_TRUE;
}
mng_ptr MNG_DECL CanvasLine(mng_handle h, mng_uint32 line)
{
    MngState& s = State(h);
    if (line >= mng_uint32(s.height))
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
    probe.bpp = 24;
    return true;
}

bool DecodeMng(Bytes data, CxImage& image, const DecodeRequest&, std::string& error)
{
    if (!SniffMng(data) && !HasSignature(data, kPngSignature)) {
        error = "Not an MNG or JNG file.";
        return false;
    }
    int width = 0, height = 0;
    if (!ValidateChunks(data, width, height, error))
        return false;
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
    if (rc == MNG_NOERROR && !state.canvas.empty())
        rc = mng_display(h);
    mng_cleanup(&h);
    if ((rc != MNG_NOERROR && rc != MNG_NEEDTIMERWAIT) || state.canvas.empty()) {
        error = state.error.empty() ? "The MNG data is damaged." : state.error;
        return false;
    }
    if (!CxImageAccess::CreateUninitialized(image, state.width, state.height, 24, error))
        return false;
    bool translucent = false;
    for (std::size_t i = 3; i < state.canvas.size(); i += 4)
        translucent |= state.canvas[i] != 255;
    if (translucent)
        image.AlphaCreate();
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
