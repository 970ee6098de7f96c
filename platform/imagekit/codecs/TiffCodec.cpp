// TIFF through libtiff, over memory: grey, palette and RGB strips (8 or 16 bits per
// sample) are read row by row into the picture; every other layout goes through
// libtiff's RGBA reader. Either way the rows come as stored and the orientation tag then
// turns the picture upright. Written as LZW-compressed grey, palette or RGB(A).
#include "platform/imagekit/codecs/Codecs.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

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

TiffPtr Open(Stream& stream, const char* mode)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, ErrorProc, &stream);
    TIFFOpenOptionsSetWarningHandlerExtR(options, WarningProc, &stream);
    // No single allocation may exceed what the largest allowed picture needs.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(CxImage::PixelLimit() * 8 + (1 << 20)));
    TIFF* tif = TIFFClientOpenExt("memory", mode, &stream, ReadProc, WriteProc, SeekProc, CloseProc,
        SizeProc, MapProc, UnmapProc, options);
    TIFFOpenOptionsFree(options);
    return TiffPtr(tif);
}

std::string Damaged(const Stream& s)
{
    return "The TIFF data is damaged" + (s.message.empty() ? std::string(".") : ": " + s.message);
}

// Reads the first directory's layout into image through TIFFReadRGBAImageOriented, rows in
// the order the file stores them: libtiff only flips and never transposes, so the turn to
// upright is left to TurnUpright for every layout alike.
bool ReadThroughRgba(TIFF* tif, Stream& stream, CxImage& image, int width, int height,
    std::uint16_t orientation, bool keepAlpha, std::string& error)
{
    std::vector<std::uint32_t> rgba(std::size_t(width) * height);
    if (!TIFFReadRGBAImageOriented(
            tif, std::uint32_t(width), std::uint32_t(height), rgba.data(), orientation, 0)) {
        error = Damaged(stream);
        return false;
    }
    if (keepAlpha)
        image.AlphaCreate();
    std::uint8_t* a = image.AlphaGetPointer();
    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = image.GetRow(y);
        const std::uint32_t* in = rgba.data() + std::size_t(y) * width;
        for (int x = 0; x < width; ++x) {
            out[3 * x] = std::uint8_t(TIFFGetB(in[x]));
            out[3 * x + 1] = std::uint8_t(TIFFGetG(in[x]));
            out[3 * x + 2] = std::uint8_t(TIFFGetR(in[x]));
            if (a)
                *a++ = std::uint8_t(TIFFGetA(in[x]));
        }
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
    TiffPtr tif = Open(stream, "rm");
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

bool DecodeTiff(Bytes data, CxImage& image, const DecodeRequest&, std::string& error)
{
    if (!SniffTiff(data)) {
        error = "Not a TIFF file.";
        return false;
    }
    Stream stream;
    stream.data = data.data();
    stream.size = data.size();
    TiffPtr tif = Open(stream, "r");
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
    if (!CheckDataFor(width, height, data.size(), 1 << 16, error))
        return false;
    const int w = int(width), h = int(height);
    const bool alphaTagged = extraCount > 0 && extraTypes
        && (extraTypes[0] == EXTRASAMPLE_ASSOCALPHA || extraTypes[0] == EXTRASAMPLE_UNASSALPHA);

    const bool stripped = !TIFFIsTiled(tif.get()) && planar == PLANARCONFIG_CONTIG
        && compression != COMPRESSION_OJPEG && compression != COMPRESSION_JPEG;
    const bool greyLayout
        = (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE)
        && spp == 1 && (bps == 1 || bps == 2 || bps == 4 || bps == 8 || bps == 16);
    const bool paletteLayout = photometric == PHOTOMETRIC_PALETTE && spp == 1
        && (bps == 1 || bps == 2 || bps == 4 || bps == 8);
    const bool rgbLayout = photometric == PHOTOMETRIC_RGB && (bps == 8 || bps == 16)
        && (spp == 3 || (spp == 4 && alphaTagged));
    // Alpha comes only from a fourth sample; an alpha tag on three samples names none.
    const bool rgbAlpha = rgbLayout && spp == 4;

    if (!stripped || !(greyLayout || paletteLayout || rgbLayout)) {
        if (!CxImageAccess::CreateUninitialized(image, w, h, 24, error))
            return false;
        image.SetFileBpp(TagBpp(bps, spp));
        return ReadThroughRgba(
                   tif.get(), stream, image, w, h, orientation, alphaTagged || spp == 4, error)
            && TurnUpright(image, orientation, error);
    }

    if (!CxImageAccess::CreateUninitialized(image, w, h, rgbLayout ? 24 : 8, error))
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
        const int shift = eightBit ? 0 : 8;
        for (int i = 0; i < count; ++i)
            colors[std::size_t(i)] = {std::uint8_t(blue[i] >> shift),
                std::uint8_t(green[i] >> shift), std::uint8_t(red[i] >> shift), 0};
        image.SetPalette(colors);
    }

    const tmsize_t lineSize = TIFFScanlineSize(tif.get());
    if (lineSize <= 0) {
        error = Damaged(stream);
        return false;
    }
    if (std::uint64_t(lineSize) > image.GetEffWidth() && (rgbLayout || greyLayout) && bps == 8
        && spp <= 3) {
        error = Damaged(stream);
        return false;
    }
    std::vector<std::uint8_t> line(std::size_t(lineSize) + 16);
    if (rgbAlpha)
        image.AlphaCreate();
    std::uint8_t* alpha = image.AlphaGetPointer();
    const int maxValue = (1 << std::min<int>(bps, 8)) - 1;
    // 8-bit RGB and 8-bit grey rows decode straight into the picture's rows (each at least
    // a scanline long); everything else goes through the line buffer.
    const bool direct = (rgbLayout && bps == 8 && spp == 3)
        || (greyLayout && bps == 8 && photometric == PHOTOMETRIC_MINISBLACK);
    for (int y = 0; y < h; ++y) {
        // A strip that fails to decode leaves the rest of the picture black, as other
        // readers show a damaged file; an error in the first row fails the load.
        std::uint8_t* target = direct ? image.GetRow(y) : line.data();
        if (TIFFReadScanline(tif.get(), target, std::uint32_t(y), 0) < 0) {
            if (y == 0) {
                error = Damaged(stream);
                return false;
            }
            for (int rest = y; rest < h; ++rest)
                std::memset(image.GetRow(rest), 0, image.GetEffWidth());
            break;
        }
        if (direct) {
            if (rgbLayout) {
                std::uint8_t* p = target;
                for (int x = 0; x < w; ++x, p += 3)
                    std::swap(p[0], p[2]);
            }
            continue;
        }
        std::uint8_t* out = image.GetRow(y);
        const std::uint8_t* in = line.data();
        if (rgbLayout) {
            const int n = spp;
            for (int x = 0; x < w; ++x) {
                std::uint8_t s[4];
                for (int c = 0; c < n; ++c) {
                    if (bps == 8)
                        s[c] = in[std::size_t(x) * n + c];
                    else {
                        std::uint16_t v;
                        std::memcpy(&v, in + (std::size_t(x) * n + c) * 2, 2);
                        s[c] = std::uint8_t(v >> 8);
                    }
                }
                out[3 * x] = s[2];
                out[3 * x + 1] = s[1];
                out[3 * x + 2] = s[0];
                if (alpha)
                    alpha[std::size_t(y) * w + x] = s[3];
            }
            continue;
        }
        for (int x = 0; x < w; ++x) {
            int v;
            switch (bps) {
            case 16: {
                std::uint16_t s;
                std::memcpy(&s, in + std::size_t(x) * 2, 2);
                v = s >> 8;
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
    }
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
        TiffPtr tif = Open(stream, "w");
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
