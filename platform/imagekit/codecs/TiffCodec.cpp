// TIFF through libtiff, over memory: 8-bit RGB and grey strips decode straight into the
// picture (large pictures on several threads), other grey, palette and RGB strips (8 or 16
// bits per sample) row by row; every other layout goes through libtiff's RGBA reader. Either way
// the rows come as stored and the orientation tag then turns the picture upright. Written as
// LZW-compressed grey, palette or RGB(A).
#include "platform/imagekit/SwapRedBlue.h"
#include "platform/imagekit/codecs/Codecs.h"
#include "platform/imagekit/codecs/RowReducer.h"

#include <tiffio.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace imagekit {
namespace {

struct Stream
{
    const std::uint8_t* data = nullptr;
    std::vector<std::uint8_t>* out = nullptr; // set when writing
    std::uint64_t size = 0;
    std::uint64_t pos = 0;
    std::string message;
};

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t length)
{
    auto* s = static_cast<Stream*>(handle);
    const std::uint8_t* src = s->out ? s->out->data() : s->data;
    const std::uint64_t size = s->out ? s->out->size() : s->size;
    if (length < 0 || s->pos >= size)
        return 0;
    const std::uint64_t n = std::min<std::uint64_t>(std::uint64_t(length), size - s->pos);
    std::memcpy(buffer, src + s->pos, n);
    s->pos += n;
    return tmsize_t(n);
}

tmsize_t WriteProc(thandle_t handle, void* buffer, tmsize_t length)
{
    auto* s = static_cast<Stream*>(handle);
    if (!s->out || length < 0)
        return -1;
    const std::uint64_t end = s->pos + std::uint64_t(length);
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    if (s->pos == s->out->size()) {
        // Appending, as for every strip: no zero-filling first.
        s->out->insert(s->out->end(), bytes, bytes + length);
    } else {
        if (end > s->out->size())
            s->out->resize(end);
        std::memcpy(s->out->data() + s->pos, bytes, std::size_t(length));
    }
    s->pos = end;
    return length;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence)
{
    auto* s = static_cast<Stream*>(handle);
    const std::uint64_t size = s->out ? s->out->size() : s->size;
    std::uint64_t base = whence == SEEK_CUR ? s->pos : whence == SEEK_END ? size : 0;
    s->pos = base + offset;
    return s->pos;
}

int CloseProc(thandle_t)
{
    return 0;
}

toff_t SizeProc(thandle_t handle)
{
    auto* s = static_cast<Stream*>(handle);
    return s->out ? s->out->size() : s->size;
}

// Reading maps the caller's bytes directly, so strips decode without a copy; libtiff never
// writes into mapped data.
int MapProc(thandle_t handle, void** base, toff_t* size)
{
    auto* s = static_cast<Stream*>(handle);
    if (s->out || !s->data)
        return 0;
    *base = const_cast<std::uint8_t*>(s->data);
    *size = s->size;
    return 1;
}

void UnmapProc(thandle_t, void*, toff_t) { }

int ErrorProc(TIFF*, void* user, const char*, const char* fmt, va_list ap)
{
    auto* s = static_cast<Stream*>(user);
    if (s->message.empty()) {
        char text[256];
        std::vsnprintf(text, sizeof text, fmt, ap);
        s->message = text;
    }
    return 1;
}

int WarningProc(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

// Bits per pixel as the tags say; forged tags may multiply past an int.
int TagBpp(std::uint16_t bps, std::uint16_t spp)
{
    return int(std::min<std::int64_t>(std::int64_t(bps) * spp, 1 << 20));
}

struct TiffCloser
{
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

TiffPtr Open(Stream& stream, const char* mode, std::uint64_t workBytes)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, ErrorProc, &stream);
    TIFFOpenOptionsSetWarningHandlerExtR(options, WarningProc, &stream);
    // No single buffer of the library's (a strip, a tile, a tag's values) may exceed the
    // budget's working memory.
    TIFFOpenOptionsSetMaxSingleMemAlloc(
        options, tmsize_t(std::min<std::uint64_t>(workBytes, std::uint64_t(INT64_MAX))));
    TIFF* tif = TIFFClientOpenExt("memory", mode, &stream, ReadProc, WriteProc, SeekProc, CloseProc,
        SizeProc, MapProc, UnmapProc, options);
    TIFFOpenOptionsFree(options);
    return TiffPtr(tif);
}

std::string Damaged(const Stream& s)
{
    return "The TIFF data is damaged" + (s.message.empty() ? std::string(".") : ": " + s.message);
}

// Decodes the strips of an 8-bit RGB or grey file with one row to a scanline straight into
// the picture's rows (a strip of several rows in one go when the rows lie back to back,
// else through a strip buffer). Strips decode independently, so a large picture is shared
// out: each thread reads through a handle of its own on the same bytes and whichever is
// free takes the next strip. The first strip that fails to decode, in file order, names
// the damage. False with error set on failure.
class StripReader
{
public:
    StripReader(Bytes data, CxImage& image, std::uint32_t rowsPerStrip, std::uint32_t strips,
        bool swap, std::uint64_t workBytes)
        : data_(data)
        , image_(image)
        , rowsPerStrip_(rowsPerStrip)
        , strips_(strips)
        , swap_(swap)
        , workBytes_(workBytes)
    { }

    bool Read(TIFF* tif, Stream& stream, std::string& error)
    {
        // Each thread should have a few megabytes to decode, or starting it costs more than
        // it saves.
        constexpr std::uint64_t kBytesPerThread = 2u << 20;
        const std::uint64_t bytes = std::uint64_t(image_.GetEffWidth()) * image_.GetHeight();
        const unsigned threads
            = unsigned(std::min<std::uint64_t>({std::max(1u, std::thread::hardware_concurrency()),
                8, strips_, std::max<std::uint64_t>(1, bytes / kBytesPerThread)}));
        std::vector<std::jthread> helpers;
        try {
            for (unsigned t = 1; t < threads; ++t)
                helpers.emplace_back([this] {
                    Stream own;
                    own.data = data_.data();
                    own.size = data_.size();
                    TiffPtr handle = Open(own, "r", workBytes_);
                    if (handle)
                        Decode(handle.get(), own);
                });
        } catch (const std::system_error&) {
            // No more threads to be had: those started and this one share the strips.
        }
        Decode(tif, stream);
        helpers.clear(); // joins
        if (failedAt_.load() == kNone)
            return true;
        error = message_;
        return false;
    }

private:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    void Decode(TIFF* tif, Stream& stream)
    {
        const int height = image_.GetHeight();
        const std::size_t rowBytes = std::size_t(TIFFScanlineSize(tif));
        const bool backToBack = rowBytes == image_.GetEffWidth();
        Buffer<std::uint8_t> strip;
        for (std::uint32_t s = next_++; s < strips_; s = next_++) {
            if (s > failedAt_.load(std::memory_order_relaxed))
                return; // an earlier strip failed: the picture is lost anyway
            const int y0 = int(std::uint64_t(s) * rowsPerStrip_);
            const int rows
                = int(std::min<std::uint64_t>(rowsPerStrip_, std::uint64_t(height - y0)));
            const bool straight = rows == 1 || backToBack;
            if (!straight && !strip.data() && !strip.Allocate(rowBytes * rowsPerStrip_)) {
                std::string message;
                NotEnoughMemory(image_.GetWidth(), height, message);
                Fail(s, std::move(message));
                return;
            }
            std::uint8_t* target = straight ? image_.GetRow(y0) : strip.data();
            if (TIFFReadEncodedStrip(tif, s, target, tmsize_t(rowBytes * std::size_t(rows))) < 0) {
                Fail(s, Damaged(stream));
                return;
            }
            for (int i = 0; i < rows; ++i) {
                std::uint8_t* row = image_.GetRow(y0 + i);
                if (!straight)
                    std::memcpy(row, strip.data() + std::size_t(i) * rowBytes, rowBytes);
                if (swap_)
                    SwapRedBlue(row, image_.GetWidth());
            }
        }
    }

    void Fail(std::uint32_t strip, std::string message)
    {
        std::lock_guard lock(mutex_);
        if (strip < failedAt_.load(std::memory_order_relaxed)) {
            failedAt_.store(strip, std::memory_order_relaxed);
            message_ = std::move(message);
        }
    }

    Bytes data_;
    CxImage& image_;
    std::uint32_t rowsPerStrip_, strips_;
    bool swap_;
    std::uint64_t workBytes_;
    std::atomic<std::uint32_t> next_ {0};
    std::atomic<std::uint32_t> failedAt_ {kNone}; // the first strip that failed; set under mutex_
    std::mutex mutex_;
    std::string message_; // guarded by mutex_
};

// Where decoded rows go, in the order the file stores them: straight into the picture, or
// through a reducer when a thumbnail is wanted.
class RowSink
{
public:
    // A picture of width x height (bpp 8 or 24, alpha when asked), or reduced by factor.
    bool Begin(CxImage& image, int width, int height, int bpp, bool alpha, bool firstPixel,
        int factor, std::string& error)
    {
        image_ = &image;
        width_ = width;
        channels_ = bpp / 8;
        if (factor > 1) {
            reduced_ = true;
            if (!reducer_.Begin(image, width, height, factor, bpp, alpha, firstPixel, error))
                return false;
            if (!row_.Allocate(std::size_t(width) * channels_)
                || (alpha && !alphaRow_.Allocate(std::size_t(width))))
                return NotEnoughMemory(width, height, error);
            return true;
        }
        return CxImageAccess::CreateUninitialized(image, width, height, bpp, error)
            && (!alpha || CxImageAccess::CreateAlpha(image, error));
    }
    // Where stored row y goes (at least a row of the picture's width).
    std::uint8_t* Row(int y) { return reduced_ ? row_.data() : image_->GetRow(y); }
    std::uint8_t* Alpha(int y)
    {
        if (reduced_)
            return alphaRow_.data();
        return image_->AlphaIsValid() ? image_->AlphaGetPointer() + std::size_t(y) * width_
                                      : nullptr;
    }
    // Row y is complete.
    void Done()
    {
        if (reduced_)
            reducer_.AddRow(row_.data(), alphaRow_.data());
    }
    void Finish()
    {
        if (reduced_)
            reducer_.Finish();
    }

private:
    CxImage* image_ = nullptr;
    int width_ = 0, channels_ = 1;
    bool reduced_ = false;
    RowReducer reducer_;
    Buffer<std::uint8_t> row_, alphaRow_;
};

// Reads the first directory's layout through libtiff's RGBA reader in bands of whole strips
// or tiles, rows in the order the file stores them: libtiff only flips and never transposes,
// so the turn to upright is left to TurnUpright for every layout alike.
bool ReadThroughRgba(TIFF* tif, Stream& stream, RowSink& sink, int width, int height,
    std::uint16_t orientation, bool keepAlpha, std::uint64_t workBytes, std::string& error)
{
    TIFFRGBAImage reader {};
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tif, message) || !TIFFRGBAImageBegin(&reader, tif, 1, message)) {
        error = "The TIFF data is damaged: " + std::string(message);
        return false;
    }
    std::unique_ptr<TIFFRGBAImage, void (*)(TIFFRGBAImage*)> end(&reader, TIFFRGBAImageEnd);
    reader.req_orientation = orientation;
    std::uint32_t unit = 0;
    if (TIFFIsTiled(tif))
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &unit);
    else
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &unit);
    const int band = int(std::clamp<std::uint32_t>(unit, 1, std::uint32_t(height)));
    const std::uint64_t bandBytes = std::uint64_t(width) * band * 4;
    Buffer<std::uint32_t> rgba;
    if (bandBytes > workBytes || !rgba.Allocate(std::size_t(width) * band))
        return NotEnoughMemory(width, height, error);
    for (int y0 = 0; y0 < height; y0 += band) {
        const int rows = std::min(band, height - y0);
        reader.row_offset = y0;
        if (!TIFFRGBAImageGet(&reader, rgba.data(), std::uint32_t(width), std::uint32_t(rows))) {
            error = Damaged(stream);
            return false;
        }
        for (int r = 0; r < rows; ++r) {
            std::uint8_t* out = sink.Row(y0 + r);
            std::uint8_t* a = keepAlpha ? sink.Alpha(y0 + r) : nullptr;
            const std::uint32_t* in = rgba.data() + std::size_t(r) * width;
            for (int x = 0; x < width; ++x) {
                out[3 * x] = std::uint8_t(TIFFGetB(in[x]));
                out[3 * x + 1] = std::uint8_t(TIFFGetG(in[x]));
                out[3 * x + 2] = std::uint8_t(TIFFGetR(in[x]));
                if (a)
                    a[x] = std::uint8_t(TIFFGetA(in[x]));
            }
            sink.Done();
        }
    }
    return true;
}

// Uncompressed strips or tiles must lie whole in the file: its size decides before anything
// is allocated for them.
bool RawDataInFile(TIFF* tif, std::uint64_t fileSize)
{
    const bool tiled = TIFFIsTiled(tif);
    const std::uint32_t count = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    std::uint32_t height = 0, rowsPerStrip = 0;
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    // Counted in 64 bits: a damaged height near 2^32 would wrap the rounding up to a zero
    // divisor below.
    const std::uint64_t stripsDown = rowsPerStrip
        ? std::max<std::uint64_t>(1, (std::uint64_t(height) + rowsPerStrip - 1) / rowsPerStrip)
        : 1;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint64_t expected = tiled ? std::uint64_t(TIFFTileSize64(tif)) : 0;
        if (!tiled) {
            // The last strip of each plane may be shorter.
            const std::uint64_t first = (i % stripsDown) * rowsPerStrip;
            const auto left = std::uint32_t(height - std::min<std::uint64_t>(first, height));
            expected = std::uint64_t(TIFFVStripSize64(tif, std::min(rowsPerStrip, left)));
        }
        int failed = 0;
        const std::uint64_t offset = TIFFGetStrileOffsetWithErr(tif, i, &failed);
        if (failed || offset > fileSize || expected > fileSize - offset)
            return false;
    }
    return true;
}

// Turns a picture decoded in stored row order upright. The rotations make a fresh picture
// and may fail for want of memory; flips and mirrors work in place.
bool TurnUpright(CxImage& image, std::uint16_t orientation, std::string& error)
{
    bool done = true;
    switch (orientation) {
    case ORIENTATION_TOPRIGHT:
        done = image.Mirror(true, true);
        break;
    case ORIENTATION_BOTRIGHT:
        done = image.Mirror(true, true) && image.Flip(true, true);
        break;
    case ORIENTATION_BOTLEFT:
        done = image.Flip(true, true);
        break;
    case ORIENTATION_LEFTTOP: // stored rows are the columns, top to bottom
        done = image.RotateRight() && image.Mirror(true, true);
        break;
    case ORIENTATION_RIGHTTOP:
        done = image.RotateRight();
        break;
    case ORIENTATION_RIGHTBOT:
        done = image.RotateRight() && image.Flip(true, true);
        break;
    case ORIENTATION_LEFTBOT:
        done = image.RotateLeft();
        break;
    default: // top-left, and values no writer defines, stay as stored
        break;
    }
    if (!done)
        error = image.GetLastError();
    return done;
}

} // namespace

bool SniffTiff(Bytes data)
{
    return data.size() >= 4
        && ((data[0] == 'I' && data[1] == 'I' && (data[2] == 42 || data[2] == 43) && data[3] == 0)
            || (data[0] == 'M' && data[1] == 'M' && data[2] == 0
                && (data[3] == 42 || data[3] == 43)));
}

bool ProbeTiff(Bytes data, CxImageProbe& probe, std::string& error)
{
    if (!SniffTiff(data)) {
        error = "Not a TIFF file.";
        return false;
    }
    Stream stream;
    stream.data = data.data();
    stream.size = data.size();
    TiffPtr tif = Open(stream, "rm", CxImage::DecodeBudget().workBytes);
    if (!tif) {
        error = Damaged(stream);
        return false;
    }
    std::uint32_t width = 0, height = 0;
    std::uint16_t bps = 1, spp = 1, orientation = ORIENTATION_TOPLEFT;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ORIENTATION, &orientation);
    // The size the picture shows at once turned upright.
    if (orientation >= ORIENTATION_LEFTTOP && orientation <= ORIENTATION_LEFTBOT)
        std::swap(width, height);
    probe.width = int(std::min<std::uint32_t>(width, 0x7FFFFFFF));
    probe.height = int(std::min<std::uint32_t>(height, 0x7FFFFFFF));
    probe.bpp = TagBpp(bps, spp);
    return true;
}

bool DecodeTiff(Bytes data, CxImage& image, const DecodeRequest& request, std::string& error)
{
    if (!SniffTiff(data)) {
        error = "Not a TIFF file.";
        return false;
    }
    Stream stream;
    stream.data = data.data();
    stream.size = data.size();
    TiffPtr tif = Open(stream, "r", request.budget.workBytes);
    if (!tif) {
        error = Damaged(stream);
        return false;
    }
    std::uint32_t width = 0, height = 0;
    std::uint16_t bps = 1, spp = 1, photometric = PHOTOMETRIC_MINISBLACK,
                  planar = PLANARCONFIG_CONTIG;
    std::uint16_t orientation = ORIENTATION_TOPLEFT, extraCount = 0, compression = COMPRESSION_NONE;
    std::uint16_t* extraTypes = nullptr;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ORIENTATION, &orientation);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
    if (!TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric))
        photometric = spp >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    if (!CheckDimensions(width, height, error))
        return false;
    if (compression == COMPRESSION_NONE && !RawDataInFile(tif.get(), data.size())) {
        error = "The TIFF pixel data is truncated.";
        return false;
    }
    const int w = int(width), h = int(height);
    const bool alphaTagged = extraCount > 0 && extraTypes
        && (extraTypes[0] == EXTRASAMPLE_ASSOCALPHA || extraTypes[0] == EXTRASAMPLE_UNASSALPHA);
    // Alpha is a tagged extra sample, or the fourth of an RGB file that tags none; the
    // fourth sample of CMYK is black ink.
    const bool hasAlpha
        = alphaTagged || (photometric == PHOTOMETRIC_RGB && spp == 4 && extraCount == 0);

    // Strips or tiles of contiguous samples are read by us; JPEG-compressed and planar files
    // and other layouts through libtiff's RGBA reader.
    const bool tiled = TIFFIsTiled(tif.get());
    const bool contiguous = planar == PLANARCONFIG_CONTIG && compression != COMPRESSION_OJPEG
        && compression != COMPRESSION_JPEG;
    const bool greyLayout
        = (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE)
        && spp == 1 && (bps == 1 || bps == 2 || bps == 4 || bps == 8 || bps == 16);
    const bool paletteLayout = photometric == PHOTOMETRIC_PALETTE && spp == 1
        && (bps == 1 || bps == 2 || bps == 4 || bps == 8);
    const bool rgbLayout = photometric == PHOTOMETRIC_RGB && (bps == 8 || bps == 16)
        && (spp == 3 || (spp == 4 && alphaTagged));
    // Alpha comes only from a fourth sample; an alpha tag on three samples names none.
    const bool rgbAlpha = rgbLayout && spp == 4;

    // A thumbnail is reduced by the factor the upright picture allows.
    const bool transposed
        = orientation >= ORIENTATION_LEFTTOP && orientation <= ORIENTATION_LEFTBOT;
    const int factor = CellReduction(transposed ? h : w, transposed ? w : h, request, 4095);
    RowSink sink;
    if (!contiguous || !(greyLayout || paletteLayout || rgbLayout)) {
        if (!sink.Begin(image, w, h, 24, hasAlpha, false, factor, error))
            return false;
        image.SetFileBpp(TagBpp(bps, spp));
        if (!ReadThroughRgba(tif.get(), stream, sink, w, h, orientation, hasAlpha,
                request.budget.workBytes, error))
            return false;
        sink.Finish();
        return TurnUpright(image, orientation, error);
    }

    if (!sink.Begin(image, w, h, rgbLayout ? 24 : 8, rgbAlpha, paletteLayout, factor, error))
        return false;
    image.SetFileBpp(TagBpp(bps, spp));
    if (paletteLayout) {
        std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (!TIFFGetField(tif.get(), TIFFTAG_COLORMAP, &red, &green, &blue)) {
            error = "The TIFF palette is missing.";
            return false;
        }
        // libtiff sizes the colour map by the bit depth: 1 << bps entries.
        const int count = 1 << bps;
        std::vector<CxRgbQuad> colors(static_cast<std::size_t>(count));
        // Some writers store 8-bit colour maps; they show as all entries below 256.
        bool eightBit = true;
        for (int i = 0; i < count; ++i)
            eightBit &= red[i] < 256 && green[i] < 256 && blue[i] < 256;
        auto level = [&](std::uint16_t v) { return eightBit ? std::uint8_t(v) : Scale16(v); };
        for (int i = 0; i < count; ++i)
            colors[std::size_t(i)] = {level(blue[i]), level(green[i]), level(red[i]), 0};
        image.SetPalette(colors);
    }

    const tmsize_t lineSize = TIFFScanlineSize(tif.get());
    if (lineSize <= 0) {
        error = Damaged(stream);
        return false;
    }
    if (std::uint64_t(lineSize) > std::uint64_t(w) * (rgbLayout ? 3 : 1)
        && (rgbLayout || greyLayout) && bps == 8 && spp <= 3) {
        error = Damaged(stream);
        return false;
    }
    Buffer<std::uint8_t> line;
    if (!line.Allocate(std::size_t(lineSize) + 16))
        return NotEnoughMemory(w, h, error);
    // Tiles are read a row of tiles at a time, and each scanline gathered from them.
    std::uint32_t tileWidth = 0, tileLength = 0;
    Buffer<std::uint8_t> tileRow;
    tmsize_t tileBytes = 0, tileRowBytes = 0;
    if (tiled) {
        TIFFGetField(tif.get(), TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(tif.get(), TIFFTAG_TILELENGTH, &tileLength);
        tileBytes = TIFFTileSize(tif.get());
        tileRowBytes = TIFFTileRowSize(tif.get());
        const std::uint64_t across = tileWidth ? (std::uint64_t(w) + tileWidth - 1) / tileWidth : 0;
        if (tileWidth == 0 || tileLength == 0 || tileBytes <= 0 || tileRowBytes <= 0
            || std::uint64_t(tileBytes) * across > request.budget.workBytes) {
            error = Damaged(stream);
            return false;
        }
        if (!tileRow.Allocate(std::size_t(tileBytes) * across))
            return NotEnoughMemory(w, h, error);
    }
    const std::uint64_t pixelBits = std::uint64_t(bps) * spp;
    auto readLine = [&](int y, std::uint8_t* target) {
        if (!tiled)
            return TIFFReadScanline(tif.get(), target, std::uint32_t(y), 0) >= 0;
        const std::uint32_t across = (std::uint32_t(w) + tileWidth - 1) / tileWidth;
        if (std::uint32_t(y) % tileLength == 0) {
            for (std::uint32_t t = 0; t < across; ++t) {
                if (TIFFReadTile(tif.get(), tileRow.data() + std::size_t(t) * tileBytes,
                        t * tileWidth, std::uint32_t(y), 0, 0)
                    < 0)
                    return false;
            }
        }
        const std::size_t inTile = std::size_t(std::uint32_t(y) % tileLength) * tileRowBytes;
        for (std::uint32_t t = 0; t < across; ++t) {
            const std::uint64_t x0 = std::uint64_t(t) * tileWidth;
            const std::uint64_t pixels = std::min<std::uint64_t>(tileWidth, std::uint64_t(w) - x0);
            std::memcpy(target + x0 * pixelBits / 8,
                tileRow.data() + std::size_t(t) * tileBytes + inTile, (pixels * pixelBits + 7) / 8);
        }
        return true;
    };
    const int maxValue = (1 << std::min<int>(bps, 8)) - 1;
    // 8-bit RGB and 8-bit grey rows decode straight into the picture's rows (each at least
    // a scanline long); everything else goes through the line buffer.
    const bool direct = factor == 1
        && ((rgbLayout && bps == 8 && spp == 3)
            || (greyLayout && bps == 8 && photometric == PHOTOMETRIC_MINISBLACK));
    if (direct && !tiled && std::uint64_t(lineSize) == std::uint64_t(w) * (rgbLayout ? 3 : 1)) {
        std::uint32_t rowsPerStrip = 0;
        TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
        rowsPerStrip = std::clamp<std::uint32_t>(rowsPerStrip, 1, height);
        const std::uint32_t strips = (height + rowsPerStrip - 1) / rowsPerStrip;
        // A strip buffer (needed when rows are padded) must stay within the working memory.
        if (strips == TIFFNumberOfStrips(tif.get())
            && std::uint64_t(lineSize) * rowsPerStrip <= request.budget.workBytes) {
            StripReader reader(
                data, image, rowsPerStrip, strips, rgbLayout, request.budget.workBytes);
            if (!reader.Read(tif.get(), stream, error))
                return false;
            return TurnUpright(image, orientation, error);
        }
    }
    for (int y = 0; y < h; ++y) {
        // A strip that fails to decode (its data cut short or damaged) ends the load: the
        // rows it should have given are not made up.
        std::uint8_t* out = sink.Row(y);
        std::uint8_t* target = direct ? out : line.data();
        if (!readLine(y, target)) {
            error = Damaged(stream);
            return false;
        }
        if (direct) {
            if (rgbLayout)
                imagekit::SwapRedBlue(target, w);
            sink.Done();
            continue;
        }
        const std::uint8_t* in = line.data();
        if (rgbLayout) {
            std::uint8_t* alpha = rgbAlpha ? sink.Alpha(y) : nullptr;
            const int n = spp;
            for (int x = 0; x < w; ++x) {
                std::uint8_t s[4];
                for (int c = 0; c < n; ++c) {
                    if (bps == 8)
                        s[c] = in[std::size_t(x) * n + c];
                    else {
                        std::uint16_t v;
                        std::memcpy(&v, in + (std::size_t(x) * n + c) * 2, 2);
                        s[c] = Scale16(v);
                    }
                }
                out[3 * x] = s[2];
                out[3 * x + 1] = s[1];
                out[3 * x + 2] = s[0];
                if (alpha)
                    alpha[x] = s[3];
            }
            sink.Done();
            continue;
        }
        for (int x = 0; x < w; ++x) {
            int v;
            switch (bps) {
            case 16: {
                std::uint16_t s;
                std::memcpy(&s, in + std::size_t(x) * 2, 2);
                v = Scale16(s);
                break;
            }
            case 8:
                v = in[x];
                break;
            default: {
                const std::size_t bit = std::size_t(x) * bps;
                v = (in[bit >> 3] >> (8 - bps - (bit & 7))) & maxValue;
            }
            }
            if (greyLayout) {
                if (bps < 8)
                    v = v * 255 / maxValue;
                if (photometric == PHOTOMETRIC_MINISWHITE)
                    v = 255 - v;
            }
            out[x] = std::uint8_t(v);
        }
        sink.Done();
    }
    sink.Finish();
    return TurnUpright(image, orientation, error);
}

bool EncodeTiff(
    const CxImage& image, std::vector<std::uint8_t>& out, std::string& error, std::string&)
{
    out.clear();
    out.reserve(image.GetSize() + image.GetSize() / 4 + 4096);
    Stream stream;
    stream.out = &out;
    {
        TiffPtr tif = Open(stream, "w", CxImage::DecodeBudget().workBytes);
        if (!tif) {
            error = "TIFF encoder unavailable.";
            return false;
        }
        TIFF* t = tif.get();
        const int width = image.GetWidth();
        const int height = image.GetHeight();
        const bool grey = image.IsGrayScale();
        const bool indexed = image.GetBpp() == 8 && !grey;
        const bool alpha = image.AlphaIsValid() && !indexed && !grey;
        const int spp = (indexed || grey) ? 1 : (alpha ? 4 : 3);
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, std::uint32_t(width));
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, std::uint32_t(height));
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, spp);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC,
            grey          ? PHOTOMETRIC_MINISBLACK
                : indexed ? PHOTOMETRIC_PALETTE
                          : PHOTOMETRIC_RGB);
        if (alpha) {
            const std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
        }
        std::vector<std::uint16_t> map(3 * 256);
        if (indexed) {
            const auto pal = image.GetPalette();
            for (int i = 0; i < 256; ++i) {
                map[std::size_t(i)] = std::uint16_t(pal[i].red * 257);
                map[std::size_t(256 + i)] = std::uint16_t(pal[i].green * 257);
                map[std::size_t(512 + i)] = std::uint16_t(pal[i].blue * 257);
            }
            TIFFSetField(t, TIFFTAG_COLORMAP, map.data(), map.data() + 256, map.data() + 512);
        }
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
        std::vector<std::uint8_t> line(std::size_t(width) * spp);
        const std::uint8_t* a = image.AlphaGetPointer();
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* in = image.GetRow(y);
            if (spp == 1) {
                std::memcpy(line.data(), in, std::size_t(width));
            } else {
                for (int x = 0; x < width; ++x) {
                    std::uint8_t* o = line.data() + std::size_t(x) * spp;
                    o[0] = in[3 * x + 2];
                    o[1] = in[3 * x + 1];
                    o[2] = in[3 * x];
                    if (alpha)
                        o[3] = a[std::size_t(y) * width + x];
                }
            }
            if (TIFFWriteScanline(t, line.data(), std::uint32_t(y), 0) < 0) {
                error = "TIFF encoding failed: " + stream.message;
                return false;
            }
        }
    }
    if (!stream.message.empty()) {
        error = "TIFF encoding failed: " + stream.message;
        return false;
    }
    return true;
}

} // namespace imagekit
