// JPEG 2000 through openjpeg: JP2 files (id 11) and raw code streams (id 12), read whichever
// the content is; written losslessly (reversible 5/3 wavelet).
#include "platform/imagekit/codecs/ByteReader.h"
#include "platform/imagekit/codecs/Codecs.h"

#include <openjpeg.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace imagekit {
namespace {

constexpr std::uint8_t kJp2Signature[12]
    = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
constexpr std::uint8_t kCodestreamStart[4] = {0xFF, 0x4F, 0xFF, 0x51};

struct Stream
{
    const std::uint8_t* data = nullptr;
    std::vector<std::uint8_t>* out = nullptr;
    std::uint64_t size = 0;
    std::uint64_t pos = 0;
    std::string message;
};

OPJ_SIZE_T ReadProc(void* buffer, OPJ_SIZE_T length, void* user)
{
    auto* s = static_cast<Stream*>(user);
    if (s->pos >= s->size)
        return OPJ_SIZE_T(-1);
    const std::uint64_t n = std::min<std::uint64_t>(length, s->size - s->pos);
    std::memcpy(buffer, s->data + s->pos, n);
    s->pos += n;
    return OPJ_SIZE_T(n);
}

OPJ_SIZE_T WriteProc(void* buffer, OPJ_SIZE_T length, void* user)
{
    auto* s = static_cast<Stream*>(user);
    const std::uint64_t end = s->pos + length;
    if (end > s->out->size())
        s->out->resize(end);
    std::memcpy(s->out->data() + s->pos, buffer, length);
    s->pos = end;
    return length;
}

OPJ_OFF_T SkipProc(OPJ_OFF_T count, void* user)
{
    auto* s = static_cast<Stream*>(user);
    const std::uint64_t size = s->out ? std::numeric_limits<std::uint64_t>::max() / 2 : s->size;
    if (count < 0 && std::uint64_t(-count) > s->pos)
        return -1;
    if (count > 0 && !s->out && s->pos + std::uint64_t(count) > size) {
        const OPJ_OFF_T moved = OPJ_OFF_T(size - s->pos);
        s->pos = size;
        return moved;
    }
    s->pos += std::uint64_t(count);
    if (s->out && s->pos > s->out->size())
        s->out->resize(s->pos);
    return count;
}

OPJ_BOOL SeekProc(OPJ_OFF_T position, void* user)
{
    auto* s = static_cast<Stream*>(user);
    if (position < 0 || (!s->out && std::uint64_t(position) > s->size))
        return OPJ_FALSE;
    s->pos = std::uint64_t(position);
    if (s->out && s->pos > s->out->size())
        s->out->resize(s->pos);
    return OPJ_TRUE;
}

void ErrorProc(const char* message, void* user)
{
    auto* s = static_cast<Stream*>(user);
    if (s->message.empty() && message) {
        s->message = message;
        while (!s->message.empty() && s->message.back() == '\n')
            s->message.pop_back();
    }
}

void QuietProc(const char*, void*) { }

struct CodecDeleter
{
    void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct StreamDeleter
{
    void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
struct ImageDeleter
{
    void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};

std::unique_ptr<opj_stream_t, StreamDeleter> MakeStream(Stream& s, bool input)
{
    opj_stream_t* stream = opj_stream_create(1 << 16, input ? OPJ_TRUE : OPJ_FALSE);
    if (!stream)
        return nullptr;
    opj_stream_set_user_data(stream, &s, nullptr);
    if (input) {
        opj_stream_set_user_data_length(stream, s.size);
        opj_stream_set_read_function(stream, ReadProc);
    } else {
        opj_stream_set_write_function(stream, WriteProc);
    }
    opj_stream_set_skip_function(stream, SkipProc);
    opj_stream_set_seek_function(stream, SeekProc);
    return std::unique_ptr<opj_stream_t, StreamDeleter>(stream);
}

bool IsJp2(Bytes data)
{
    return data.size() >= 12 && std::memcmp(data.data(), kJp2Signature, 12) == 0;
}

bool IsCodestream(Bytes data)
{
    return data.size() >= 4 && std::memcmp(data.data(), kCodestreamStart, 4) == 0;
}

// The code stream inside a JP2 file (its 'jp2c' box), or the data itself.
Bytes FindCodestream(Bytes data)
{
    if (!IsJp2(data))
        return data;
    ByteReader r(data);
    while (r.remaining() >= 8) {
        const std::size_t start = r.pos();
        std::uint64_t length = r.be32();
        const std::uint32_t type = r.be32();
        std::size_t header = 8;
        if (length == 1) {
            length = (std::uint64_t(r.be32()) << 32) | r.be32();
            header = 16;
        } else if (length == 0) {
            length = data.size() - start;
        }
        if (!r.ok() || length < header || length > data.size() - start)
            return {};
        if (type == 0x6A703263 /* jp2c */)
            return data.subspan(start + header, std::size_t(length) - header);
        r.seek(start + std::size_t(length));
    }
    return {};
}

// The decode's time limit: the budget's own plus its allowance for each megabyte of data.
std::chrono::nanoseconds TimeLimit(const CxDecodeBudget& budget, std::size_t dataSize)
{
    return std::chrono::milliseconds(budget.milliseconds)
        + std::chrono::milliseconds(
            std::uint64_t(budget.millisecondsPerMegabyte) * dataSize / (1 << 20));
}

// Checks the size and tiling of the SIZ marker before openjpeg sees the stream: it sets up
// every tile while reading the main header, so a forged tiling of tens of thousands of tiles
// would cost seconds before any size check could run. The marker also answers a probe:
// the picture's size, and its depth as the sum of its components' precisions.
bool CheckSiz(
    Bytes data, const CxDecodeBudget& budget, std::string& error, CxImageProbe* probe = nullptr)
{
    const Bytes stream = FindCodestream(data);
    ByteReader r(stream);
    if (r.be16() != 0xFF4F || r.be16() != 0xFF51) {
        error = "The JPEG 2000 code stream is damaged.";
        return false;
    }
    r.skip(4); // Lsiz, Rsiz
    const std::uint32_t xsiz = r.be32(), ysiz = r.be32(), xo = r.be32(), yo = r.be32();
    const std::uint32_t xt = r.be32(), yt = r.be32(), xto = r.be32(), yto = r.be32();
    if (!r.ok() || xsiz <= xo || ysiz <= yo || xt == 0 || yt == 0 || xto > xo || yto > yo) {
        error = "The JPEG 2000 code stream is damaged.";
        return false;
    }
    const std::uint32_t components = r.be16();
    if (!CheckDimensions(std::int64_t(xsiz) - xo, std::int64_t(ysiz) - yo, error))
        return false;
    const std::uint64_t tiles
        = ((std::uint64_t(xsiz) - xto + xt - 1) / xt) * ((std::uint64_t(ysiz) - yto + yt - 1) / yt);
    if (tiles > 4096) {
        error = "The JPEG 2000 picture has too many tiles.";
        return false;
    }
    // The library reads the main header into a coding record for every component of every
    // tile (about 2 KB and 50 microseconds each), before a single pixel: thousands of
    // components cost gigabytes, thousands of tiles most of a second.
    if (!r.ok() || components == 0 || tiles * components * 2048 > budget.workBytes)
        return NotEnoughMemory(std::int64_t(xsiz) - xo, std::int64_t(ysiz) - yo, error);
    if (std::chrono::microseconds(tiles * components * 50) > TimeLimit(budget, data.size())) {
        error = "The JPEG 2000 picture takes too long to decode.";
        return false;
    }
    if (probe) {
        int bpp = 0;
        for (std::uint32_t c = 0; c < components; ++c) {
            bpp += (r.u8() & 0x7F) + 1;
            r.skip(2); // sampling
        }
        if (!r.ok()) {
            error = "The JPEG 2000 code stream is damaged.";
            return false;
        }
        probe->width = int(xsiz - xo);
        probe->height = int(ysiz - yo);
        probe->bpp = bpp;
    }
    return true;
}

// An open decoder: its stream over the data, and the image the main header describes
// (size and components; samples only once decoded). Members are destroyed image first.
struct OpenStream
{
    Stream s;
    std::unique_ptr<opj_codec_t, CodecDeleter> codec;
    std::unique_ptr<opj_stream_t, StreamDeleter> stream;
    std::unique_ptr<opj_image_t, ImageDeleter> image;
};

// Opens the data and reads the main header.
bool ReadHeader(Bytes data, OpenStream& open, const CxDecodeBudget& budget, std::string& error)
{
    Stream& s = open.s;
    auto& codec = open.codec;
    auto& stream = open.stream;
    if (!IsJp2(data) && !IsCodestream(data)) {
        error = "Not a JPEG 2000 file.";
        return false;
    }
    if (!CheckSiz(data, budget, error))
        return false;
    codec.reset(opj_create_decompress(IsJp2(data) ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    s.data = data.data();
    s.size = data.size();
    stream = MakeStream(s, true);
    if (!codec || !stream) {
        error = "JPEG 2000 decoder unavailable.";
        return false;
    }
    opj_set_error_handler(codec.get(), ErrorProc, &s);
    opj_set_warning_handler(codec.get(), QuietProc, &s);
    opj_set_info_handler(codec.get(), QuietProc, &s);
    opj_image_t* image = nullptr;
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    // A stream cut short fails rather than decoding as far as it goes.
    if (!opj_setup_decoder(codec.get(), &parameters)
        || !opj_decoder_set_strict_mode(codec.get(), OPJ_TRUE)
        || !opj_read_header(stream.get(), codec.get(), &image)) {
        open.image.reset(image);
        error = "The JPEG 2000 data is damaged"
            + (s.message.empty() ? std::string(".") : ": " + s.message);
        return false;
    }
    open.image.reset(image);
    return true;
}

// From the size marker alone: reading the main header through the library would set up
// every tile, which for a picture of thousands of tiles costs most of a second a file in
// the thumbnail list.
bool ProbeAny(Bytes data, CxImageProbe& probe, std::string& error)
{
    if (!IsJp2(data) && !IsCodestream(data)) {
        error = "Not a JPEG 2000 file.";
        return false;
    }
    CxImageProbe found;
    if (!CheckSiz(data, CxImage::DecodeBudget(), error, &found))
        return false;
    probe.width = found.width;
    probe.height = found.height;
    probe.bpp = found.bpp;
    return true;
}

std::uint32_t CeilDiv(std::uint64_t a, std::uint64_t b)
{
    return std::uint32_t((a + b - 1) / b);
}

// Processor time of the calling thread: the decode's own work, whatever else the machine
// runs.
std::chrono::nanoseconds ThreadTime()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// Whether a JP2 file maps its samples through a palette box: only the library's whole-image
// decode applies it.
bool HasPaletteBox(Bytes data)
{
    if (!IsJp2(data))
        return false;
    static constexpr std::uint8_t kPclr[4] = {'p', 'c', 'l', 'r'};
    const Bytes header = data.first(std::min<std::size_t>(data.size(), 1 << 16));
    return std::search(header.begin(), header.end(), std::begin(kPclr), std::end(kPclr))
        != header.end();
}

// The 8-bit levels of one component's samples as the library hands them over: one byte per
// sample up to 8 bits of precision, two up to 16, four beyond.
struct ComponentLevels
{
    int bytes = 1;
    bool isSigned = false;
    std::int64_t offset = 0, max = 255;
    std::vector<std::uint8_t> table; // every value of up to 16 bits, looked up

    explicit ComponentLevels(const opj_image_comp_t& comp)
    {
        bytes = comp.prec <= 8 ? 1 : comp.prec <= 16 ? 2 : 4;
        isSigned = comp.sgnd != 0;
        offset = isSigned ? std::int64_t(1) << (comp.prec - 1) : 0;
        max = (std::int64_t(1) << comp.prec) - 1;
        if (comp.prec <= 16) {
            table.resize(std::size_t(1) << (bytes * 8));
            for (std::size_t raw = 0; raw < table.size(); ++raw)
                table[raw] = Level(Widen(std::uint32_t(raw)));
        }
    }
    std::int64_t Widen(std::uint32_t raw) const
    {
        if (!isSigned)
            return raw;
        return bytes == 1 ? std::int8_t(raw) : bytes == 2 ? std::int16_t(raw) : std::int32_t(raw);
    }
    std::uint8_t Level(std::int64_t v) const
    {
        v = std::clamp<std::int64_t>(v + offset, 0, max);
        return std::uint8_t((v * 255 + max / 2) / max);
    }
    std::uint8_t At(const std::uint8_t* samples, std::size_t i) const
    {
        if (bytes == 1)
            return table[samples[i]];
        if (bytes == 2) {
            std::uint16_t v;
            std::memcpy(&v, samples + 2 * i, 2);
            return table[v];
        }
        std::int32_t v;
        std::memcpy(&v, samples + 4 * i, 4);
        return Level(isSigned ? std::int64_t(v) : std::int64_t(std::uint32_t(v)));
    }
};

// Where component c of a decoded tile lies: its grid at the decoded resolution.
struct ComponentWindow
{
    std::uint32_t x0 = 0, y0 = 0, width = 0, height = 0;
    std::size_t offset = 0; // into the tile's data
};

bool DecodeAny(Bytes data, CxImage& out, const DecodeRequest& request, std::string& error)
{
    const auto started = ThreadTime();
    OpenStream open;
    if (!ReadHeader(data, open, request.budget, error))
        return false;
    const auto& image = open.image;
    const Stream& s = open.s;
    opj_codec_t* codec = open.codec.get();
    opj_stream_t* stream = open.stream.get();
    auto damaged = [&] {
        error = "The JPEG 2000 data is damaged"
            + (s.message.empty() ? std::string(".") : ": " + s.message);
        return false;
    };
    if (image->x1 <= image->x0 || image->y1 <= image->y0 || image->numcomps == 0) {
        error = "The JPEG 2000 picture is empty.";
        return false;
    }
    const std::int64_t width = std::int64_t(image->x1) - image->x0;
    const std::int64_t height = std::int64_t(image->y1) - image->y0;
    if (!CheckDimensions(width, height, error))
        return false;
    const int components = int(std::min<OPJ_UINT32>(image->numcomps, 4));
    for (int c = 0; c < components; ++c) {
        const opj_image_comp_t& comp = image->comps[c];
        if (comp.dx == 0 || comp.dy == 0 || comp.prec == 0 || comp.prec > 31) {
            error = "The JPEG 2000 picture has an unusable component.";
            return false;
        }
    }

    std::unique_ptr<opj_codestream_info_v2_t, void (*)(opj_codestream_info_v2_t*)> info(
        opj_get_cstr_info(codec), [](opj_codestream_info_v2_t* p) { opj_destroy_cstr_info(&p); });
    if (!info || !info->m_default_tile_info.tccp_info || info->tdx == 0 || info->tdy == 0)
        return damaged();
    // A thumbnail leaves out the finest resolution levels the cell does not need.
    std::uint32_t levels = 32;
    std::uint32_t cblkArea = 1u << 30;
    for (OPJ_UINT32 c = 0; c < image->numcomps; ++c) {
        const opj_tccp_info_t& tccp = info->m_default_tile_info.tccp_info[c];
        levels = std::min(levels, tccp.numresolutions);
        cblkArea = std::min(cblkArea, 1u << std::min(tccp.cblkw + tccp.cblkh, 30u));
    }
    const int cellFactor = CellReduction(int(width), int(height), request, 1 << 30);
    std::uint32_t reduce = 0;
    while (reduce + 1 < levels && (std::uint64_t(2) << reduce) <= std::uint64_t(cellFactor))
        ++reduce;
    if (reduce > 0 && !opj_set_decoded_resolution_factor(codec, reduce))
        return damaged();
    const std::uint64_t scale = std::uint64_t(1) << reduce;
    const std::uint32_t outX0 = CeilDiv(image->x0, scale), outY0 = CeilDiv(image->y0, scale);
    const int outWidth = int(CeilDiv(image->x1, scale) - outX0);
    const int outHeight = int(CeilDiv(image->y1, scale) - outY0);

    // The library's working memory for one tile: its 32-bit samples at the decoded
    // resolution, the copy handed over, and the code-block records of the whole tile. It has
    // no limit of its own, so the largest tile is weighed before anything is decoded.
    const std::uint64_t tileWidth = std::min<std::uint64_t>(info->tdx, std::uint64_t(width));
    const std::uint64_t tileHeight = std::min<std::uint64_t>(info->tdy, std::uint64_t(height));
    std::uint64_t tileBytes = 0;
    for (OPJ_UINT32 c = 0; c < image->numcomps; ++c) {
        const opj_image_comp_t& comp = image->comps[c];
        const std::uint64_t samples = std::uint64_t(CeilDiv(tileWidth, comp.dx * scale) + 1)
            * (CeilDiv(tileHeight, comp.dy * scale) + 1);
        const std::uint64_t full
            = std::uint64_t(CeilDiv(tileWidth, comp.dx) + 1) * (CeilDiv(tileHeight, comp.dy) + 1);
        const std::uint64_t copied = comp.prec <= 8 ? 1 : comp.prec <= 16 ? 2 : 4;
        tileBytes += samples * (4 + copied) + full / cblkArea * 2 * 256;
    }
    const bool wholeImage = HasPaletteBox(data);
    if (wholeImage) {
        // The whole picture at 32 bits a sample, after the palette's expansion to at most
        // four components.
        tileBytes
            += std::uint64_t(CeilDiv(width, scale) + 1) * (CeilDiv(height, scale) + 1) * 4 * 4;
    }
    if (tileBytes > request.budget.workBytes)
        return NotEnoughMemory(width, height, error);

    const bool colour = components >= 3;
    const std::chrono::nanoseconds limit = TimeLimit(request.budget, data.size());
    // A tile cannot be stopped once begun, so each is also weighed before it starts by the
    // work its header announces: every packet header (one per layer, resolution, precinct
    // and component, even an empty one) and every sample through the wavelet and the
    // copies. The costs are this library's on an ordinary desktop processor.
    constexpr std::chrono::nanoseconds kPacket {3000}, kSample {20};
    const OPJ_UINT32 layers = std::max<OPJ_UINT32>(info->m_default_tile_info.numlayers, 1);
    auto tileWork
        = [&](std::uint32_t tx0, std::uint32_t ty0, std::uint32_t tx1, std::uint32_t ty1) {
              std::uint64_t packets = 0, samples = 0;
              for (OPJ_UINT32 c = 0; c < image->numcomps; ++c) {
                  const opj_image_comp_t& comp = image->comps[c];
                  const opj_tccp_info_t& tccp = info->m_default_tile_info.tccp_info[c];
                  const std::uint64_t w = CeilDiv(tx1, comp.dx) - CeilDiv(tx0, comp.dx);
                  const std::uint64_t h = CeilDiv(ty1, comp.dy) - CeilDiv(ty0, comp.dy);
                  const OPJ_UINT32 resolutions
                      = std::min<OPJ_UINT32>(tccp.numresolutions, OPJ_J2K_MAXRLVLS);
                  for (OPJ_UINT32 r = 0; r < resolutions; ++r) {
                      const std::uint32_t level = resolutions - 1 - r;
                      const std::uint64_t rw = CeilDiv(w, std::uint64_t(1) << level);
                      const std::uint64_t rh = CeilDiv(h, std::uint64_t(1) << level);
                      // Without defined precincts (coding style bit 0) each resolution is one.
                      const bool defined = (tccp.csty & 1) != 0;
                      const std::uint64_t pw = std::uint64_t(1)
                          << std::min<OPJ_UINT32>(defined ? tccp.prcw[r] : 15, 31);
                      const std::uint64_t ph = std::uint64_t(1)
                          << std::min<OPJ_UINT32>(defined ? tccp.prch[r] : 15, 31);
                      packets += (CeilDiv(rw, pw) + 1) * (CeilDiv(rh, ph) + 1);
                  }
                  samples += std::uint64_t(CeilDiv(w, scale)) * CeilDiv(h, scale);
              }
              return std::chrono::nanoseconds(
                  std::min<std::uint64_t>(packets * layers * std::uint64_t(kPacket.count())
                          + samples * std::uint64_t(kSample.count()),
                      std::uint64_t(1) << 62));
          };
    auto tooLong = [&](std::chrono::nanoseconds coming) {
        if (ThreadTime() - started + coming <= limit)
            return false;
        error = "The JPEG 2000 picture takes too long to decode.";
        return true;
    };

    if (wholeImage) {
        // Palette files: the library expands the indices while decoding the whole picture,
        // which is weighed as one tile.
        if (tooLong(tileWork(image->x0, image->y0, image->x1, image->y1)))
            return false;
        if (!opj_decode(codec, stream, image.get()) || !opj_end_decompress(codec, stream))
            return damaged();
        const int used = int(std::min<OPJ_UINT32>(image->numcomps, 4));
        if (!CxImageAccess::CreateUninitialized(
                out, outWidth, outHeight, used >= 3 ? 24 : 8, error))
            return false;
        if ((used == 2 || used == 4) && !CxImageAccess::CreateAlpha(out, error))
            return false;
        int fileBpp = 0;
        for (int c = 0; c < used; ++c) {
            const opj_image_comp_t& comp = image->comps[c];
            if (!comp.data || comp.w == 0 || comp.h == 0 || comp.prec == 0 || comp.prec > 31)
                return damaged();
            fileBpp += int(comp.prec);
        }
        out.SetFileBpp(fileBpp);
        for (int c = 0; c < used; ++c) {
            const opj_image_comp_t& comp = image->comps[c];
            ComponentLevels levelsOf(comp);
            for (int y = 0; y < outHeight; ++y) {
                const std::uint32_t cy
                    = std::min<std::uint32_t>(std::uint32_t(y) / comp.dy, comp.h - 1);
                std::uint8_t* row = out.GetRow(y);
                std::uint8_t* a = out.AlphaIsValid()
                    ? out.AlphaGetPointer() + std::size_t(y) * outWidth
                    : nullptr;
                for (int x = 0; x < outWidth; ++x) {
                    const std::uint32_t cx
                        = std::min<std::uint32_t>(std::uint32_t(x) / comp.dx, comp.w - 1);
                    const std::int64_t v = comp.data[std::size_t(cy) * comp.w + cx];
                    const std::uint8_t level = levelsOf.Level(v);
                    if ((used == 2 || used == 4) && c == used - 1)
                        a[x] = level;
                    else if (used >= 3)
                        row[3 * x + 2 - c] = level;
                    else
                        row[x] = level;
                }
            }
        }
        return true;
    }

    if (!CxImageAccess::CreateUninitialized(out, outWidth, outHeight, colour ? 24 : 8, error))
        return false;
    const bool alpha = components == 2 || components == 4;
    if (alpha && !CxImageAccess::CreateAlpha(out, error))
        return false;
    int fileBpp = 0;
    std::vector<ComponentLevels> levelsOf;
    for (int c = 0; c < components; ++c) {
        fileBpp += int(image->comps[c].prec);
        levelsOf.emplace_back(image->comps[c]);
    }
    out.SetFileBpp(fileBpp);

    // Tile by tile, each straight into the picture: the decode can stop between tiles, and
    // nothing of the picture is made up for a tile the stream does not deliver.
    const std::uint32_t tileCount = info->tw * info->th;
    std::vector<bool> decoded(tileCount, false);
    std::uint32_t done = 0;
    Buffer<std::uint8_t> tileData;
    for (;;) {
        OPJ_UINT32 index = 0, size = 0, count = 0;
        OPJ_INT32 tx0 = 0, ty0 = 0, tx1 = 0, ty1 = 0;
        OPJ_BOOL goOn = OPJ_FALSE;
        if (!opj_read_tile_header(
                codec, stream, &index, &size, &tx0, &ty0, &tx1, &ty1, &count, &goOn))
            return damaged();
        if (!goOn)
            break;
        if (index >= tileCount || decoded[index] || count != image->numcomps || tx0 < 0 || ty0 < 0
            || tx1 <= tx0 || ty1 <= ty0)
            return damaged();
        // Each component's window at the decoded resolution, and where its samples start.
        ComponentWindow windows[4];
        std::size_t expected = 0;
        for (OPJ_UINT32 c = 0; c < image->numcomps; ++c) {
            const opj_image_comp_t& comp = image->comps[c];
            ComponentWindow w;
            w.x0 = CeilDiv(CeilDiv(std::uint32_t(tx0), comp.dx), scale);
            w.y0 = CeilDiv(CeilDiv(std::uint32_t(ty0), comp.dy), scale);
            w.width = CeilDiv(CeilDiv(std::uint32_t(tx1), comp.dx), scale) - w.x0;
            w.height = CeilDiv(CeilDiv(std::uint32_t(ty1), comp.dy), scale) - w.y0;
            w.offset = expected;
            if (c < 4)
                windows[c] = w;
            const std::size_t bytes = comp.prec <= 8 ? 1 : comp.prec <= 16 ? 2 : 4;
            expected += std::size_t(w.width) * w.height * bytes;
        }
        if (expected != size)
            return damaged();
        if (tooLong(tileWork(
                std::uint32_t(tx0), std::uint32_t(ty0), std::uint32_t(tx1), std::uint32_t(ty1))))
            return false;
        if (!tileData.Allocate(size))
            return NotEnoughMemory(width, height, error);
        if (!opj_decode_tile_data(codec, index, tileData.data(), size, stream))
            return damaged();
        // The tile's pixels in the picture, and the sample of each component they show.
        const int px0 = int(CeilDiv(std::uint32_t(tx0), scale) - outX0);
        const int py0 = int(CeilDiv(std::uint32_t(ty0), scale) - outY0);
        const int px1 = std::min(outWidth, int(CeilDiv(std::uint32_t(tx1), scale) - outX0));
        const int py1 = std::min(outHeight, int(CeilDiv(std::uint32_t(ty1), scale) - outY0));
        for (int c = 0; c < components; ++c) {
            const opj_image_comp_t& comp = image->comps[c];
            const ComponentWindow& w = windows[c];
            // A tile can shrink to nothing at a coarse resolution; then it shows no pixel.
            if (w.width == 0 || w.height == 0) {
                if (px1 > px0 && py1 > py0)
                    return damaged();
                continue;
            }
            const std::uint8_t* samples = tileData.data() + w.offset;
            for (int y = py0; y < py1; ++y) {
                const std::uint32_t gy = (std::uint32_t(y) + outY0) / comp.dy;
                const std::size_t cy = std::min(gy - std::min(gy, w.y0), w.height - 1);
                std::uint8_t* row = out.GetRow(y);
                std::uint8_t* a
                    = alpha ? out.AlphaGetPointer() + std::size_t(y) * outWidth : nullptr;
                for (int x = px0; x < px1; ++x) {
                    const std::uint32_t gx = (std::uint32_t(x) + outX0) / comp.dx;
                    const std::size_t cx = std::min(gx - std::min(gx, w.x0), w.width - 1);
                    const std::uint8_t level
                        = levelsOf[std::size_t(c)].At(samples, cy * w.width + cx);
                    if (alpha && c == components - 1)
                        a[x] = level;
                    else if (colour)
                        row[3 * x + 2 - c] = level;
                    else
                        row[x] = level;
                }
            }
        }
        decoded[index] = true;
        ++done;
    }
    if (done != tileCount || !opj_end_decompress(codec, stream))
        return damaged();
    return true;
}

bool EncodeAny(const CxImage& picture, std::vector<std::uint8_t>& out, OPJ_CODEC_FORMAT format,
    std::string& error)
{
    const int width = picture.GetWidth(), height = picture.GetHeight();
    const bool grey = picture.IsGrayScale();
    const bool alpha = picture.AlphaIsValid();
    const int components = (grey ? 1 : 3) + (alpha ? 1 : 0);
    opj_image_cmptparm_t parameters[4];
    std::memset(parameters, 0, sizeof parameters);
    for (int c = 0; c < components; ++c) {
        parameters[c].dx = parameters[c].dy = 1;
        parameters[c].w = OPJ_UINT32(width);
        parameters[c].h = OPJ_UINT32(height);
        parameters[c].prec = 8;
        parameters[c].sgnd = 0;
    }
    std::unique_ptr<opj_image_t, ImageDeleter> image(opj_image_create(
        OPJ_UINT32(components), parameters, grey ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB));
    if (!image) {
        error = "JPEG 2000 encoder unavailable.";
        return false;
    }
    image->x0 = image->y0 = 0;
    image->x1 = OPJ_UINT32(width);
    image->y1 = OPJ_UINT32(height);
    if (alpha)
        image->comps[components - 1].alpha = 1;
    std::vector<std::uint8_t> bgr(std::size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        ComposeBgr(picture, y, bgr.data());
        for (int x = 0; x < width; ++x) {
            const std::size_t i = std::size_t(y) * width + x;
            if (grey) {
                image->comps[0].data[i] = picture.GetRow(y)[x];
            } else {
                image->comps[0].data[i] = bgr[3 * std::size_t(x) + 2];
                image->comps[1].data[i] = bgr[3 * std::size_t(x) + 1];
                image->comps[2].data[i] = bgr[3 * std::size_t(x)];
            }
            if (alpha)
                image->comps[components - 1].data[i] = picture.AlphaGetPointer()[i];
        }
    }
    opj_cparameters_t cp;
    opj_set_default_encoder_parameters(&cp);
    cp.tcp_numlayers = 1;
    cp.tcp_rates[0] = 0; // lossless
    cp.cp_disto_alloc = 1;
    cp.irreversible = 0;
    int resolutions = 1;
    while (resolutions < 6 && (std::min(width, height) >> resolutions) >= 1)
        ++resolutions;
    cp.numresolution = resolutions;

    std::unique_ptr<opj_codec_t, CodecDeleter> codec(opj_create_compress(format));
    Stream s;
    out.clear();
    s.out = &out;
    auto stream = MakeStream(s, false);
    if (!codec || !stream) {
        error = "JPEG 2000 encoder unavailable.";
        return false;
    }
    opj_set_error_handler(codec.get(), ErrorProc, &s);
    opj_set_warning_handler(codec.get(), QuietProc, &s);
    opj_set_info_handler(codec.get(), QuietProc, &s);
    if (!opj_setup_encoder(codec.get(), &cp, image.get())
        || !opj_start_compress(codec.get(), image.get(), stream.get())
        || !opj_encode(codec.get(), stream.get()) || !opj_end_compress(codec.get(), stream.get())) {
        error = "JPEG 2000 encoding failed"
            + (s.message.empty() ? std::string(".") : ": " + s.message);
        return false;
    }
    stream.reset(); // flushes the last bytes
    return true;
}

} // namespace

bool SniffJp2(Bytes data)
{
    return IsJp2(data);
}
bool SniffJpc(Bytes data)
{
    return IsCodestream(data);
}
bool ProbeJp2(Bytes data, CxImageProbe& probe, std::string& error)
{
    return ProbeAny(data, probe, error);
}
bool ProbeJpc(Bytes data, CxImageProbe& probe, std::string& error)
{
    return ProbeAny(data, probe, error);
}
bool DecodeJp2(Bytes data, CxImage& image, const DecodeRequest& request, std::string& error)
{
    return DecodeAny(data, image, request, error);
}
bool DecodeJpc(Bytes data, CxImage& image, const DecodeRequest& request, std::string& error)
{
    return DecodeAny(data, image, request, error);
}
bool EncodeJp2(
    const CxImage& image, std::vector<std::uint8_t>& out, std::string& error, std::string&)
{
    return EncodeAny(image, out, OPJ_CODEC_JP2, error);
}
bool EncodeJpc(
    const CxImage& image, std::vector<std::uint8_t>& out, std::string& error, std::string&)
{
    return EncodeAny(image, out, OPJ_CODEC_J2K, error);
}

} // namespace imagekit
