// BMP reader (1, 4, 8, 16, 24, 32 bits, RLE4, RLE8, bit fields, OS/2 and V4/V5 headers)
// and writer (8-bit palette or 24-bit), the program's in-memory exchange format.
#include "platform/imagekit/codecs/ByteReader.h"
#include "platform/imagekit/codecs/Codecs.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace imagekit {
namespace {

constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

struct BmpHeader
{
    std::uint32_t pixelOffset = 0;
    std::uint32_t headerSize = 0;
    std::int64_t width = 0;
    std::int64_t height = 0; // positive: rows stored bottom-up
    int bpp = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t colorsUsed = 0;
    std::uint32_t masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    std::size_t paletteOffset = 0;
    int paletteEntrySize = 4;
};

bool ReadHeader(Bytes data, BmpHeader& h, std::string& error)
{
    ByteReader r(data);
    if (r.u8() != 'B' || r.u8() != 'M') {
        error = "Not a BMP file.";
        return false;
    }
    r.skip(8);
    h.pixelOffset = r.le32();
    h.headerSize = r.le32();
    if (!r.ok()) {
        error = "The BMP file is truncated.";
        return false;
    }
    if (h.headerSize == 12) {
        h.width = r.le16();
        h.height = r.le16();
        r.le16(); // planes
        h.bpp = r.le16();
        h.paletteEntrySize = 3;
    } else if (h.headerSize >= 40 && h.headerSize <= 1024) {
        h.width = std::int32_t(r.le32());
        h.height = std::int32_t(r.le32());
        r.le16();
        h.bpp = r.le16();
        h.compression = r.le32();
        r.skip(12); // image size, resolution
        h.colorsUsed = r.le32();
        r.le32(); // important colours
        if (h.compression == kBitFields || h.compression == kAlphaBitFields) {
            // The masks follow the 40-byte header, inside a longer header or after it.
            const int count = (h.compression == kAlphaBitFields || h.headerSize >= 56) ? 4 : 3;
            for (int i = 0; i < count; ++i)
                h.masks[i] = r.le32();
        } else if (h.headerSize >= 56) {
            r.skip(12);
            h.masks[3] = r.le32(); // V4/V5 alpha mask also describes plain 32-bit data
        }
    } else {
        error = "Unsupported BMP header size " + std::to_string(h.headerSize) + ".";
        return false;
    }
    if (!r.ok()) {
        error = "The BMP header is truncated.";
        return false;
    }
    h.paletteOffset = 14 + std::size_t(h.headerSize);
    if (h.headerSize == 40 && (h.compression == kBitFields || h.compression == kAlphaBitFields))
        h.paletteOffset += h.compression == kAlphaBitFields ? 16 : 12;
    const bool depthOk
        = h.bpp == 1 || h.bpp == 4 || h.bpp == 8 || h.bpp == 16 || h.bpp == 24 || h.bpp == 32;
    const bool compressionOk = h.compression == kRgb || (h.compression == kRle8 && h.bpp == 8)
        || (h.compression == kRle4 && h.bpp == 4)
        || ((h.compression == kBitFields || h.compression == kAlphaBitFields)
            && (h.bpp == 16 || h.bpp == 32));
    if (!depthOk || !compressionOk) {
        error = "Unsupported BMP depth or compression (" + std::to_string(h.bpp) + " bits, method "
            + std::to_string(h.compression) + ").";
        return false;
    }
    if (h.height == INT32_MIN) {
        error = "Invalid BMP height.";
        return false;
    }
    if ((h.compression == kRle8 || h.compression == kRle4) && h.height < 0) {
        error = "A compressed BMP cannot be stored top-down.";
        return false;
    }
    return CheckDimensions(h.width, h.height < 0 ? -h.height : h.height, error);
}

// One colour component described by a bit mask, scaled to 0..255.
struct MaskField
{
    int shift = 0;
    int bits = 0;
    std::uint32_t mask = 0;

    explicit MaskField(std::uint32_t m)
        : mask(m)
    {
        if (m) {
            shift = std::countr_zero(m);
            // The span of the mask, so a gap in it can never give more than 8 bits.
            bits = 32 - std::countl_zero(m >> shift);
        }
    }
    std::uint8_t operator()(std::uint32_t v) const
    {
        if (!mask)
            return 0;
        const std::uint32_t x = (v & mask) >> shift;
        if (bits >= 8)
            return std::uint8_t(x >> (bits - 8));
        const std::uint32_t max = (1u << bits) - 1;
        return std::uint8_t((x * 255 + max / 2) / max);
    }
};

bool DecodeRle(Bytes data, const BmpHeader& h, CxImage& image, std::string& error)
{
    const int width = int(h.width);
    const int height = int(h.height);
    // Escapes may skip pixels, which keep index 0. A row is cleared when the stream reaches
    // it (and the rows above the end-of-bitmap escape at the end), so a stream cut short
    // has filled only the rows it came to.
    ByteReader r(data);
    r.seek(h.pixelOffset);
    int x = 0, row = 0; // row counts from the bottom
    int cleared = 0; // rows below this one are cleared
    auto clearTo = [&](int end) {
        for (end = std::min(end, height); cleared < end; ++cleared)
            std::memset(image.GetRow(height - 1 - cleared), 0, image.GetEffWidth());
    };
    // Pixels past the row's end are dropped; x never grows beyond width.
    auto put = [&](std::uint8_t index) {
        if (x < width && row < height) {
            clearTo(row + 1);
            image.GetRow(height - 1 - row)[x++] = index;
        }
    };
    const bool four = h.compression == kRle4;
    while (row < height) {
        const std::uint8_t count = r.u8();
        const std::uint8_t value = r.u8();
        if (!r.ok())
            break;
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                put(four ? ((i & 1) ? (value & 0x0F) : (value >> 4)) : value);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++row;
        } else if (value == 1) { // end of bitmap
            clearTo(height);
            break;
        } else if (value == 2) { // delta
            x = std::min(width, x + r.u8());
            row += r.u8();
        } else { // absolute run, padded to a 16-bit boundary
            const int n = value;
            const std::size_t bytes = four ? (std::size_t(n) + 1) / 2 : std::size_t(n);
            const auto run = r.bytes(bytes);
            if (!r.ok())
                break;
            for (int i = 0; i < n; ++i)
                put(four ? ((i & 1) ? (run[i / 2] & 0x0F) : (run[i / 2] >> 4)) : run[i]);
            if (bytes & 1)
                r.skip(1);
        }
    }
    // A stream that ends before its end-of-bitmap escape and before its last row has lost
    // pixels: nothing is made up for them.
    if (!r.ok() && row < height) {
        error = "The BMP run-length data is truncated.";
        return false;
    }
    clearTo(height);
    return true;
}

} // namespace

bool SniffBmp(Bytes data)
{
    if (data.size() < 18 || data[0] != 'B' || data[1] != 'M')
        return false;
    const std::uint32_t size
        = data[14] | (data[15] << 8) | (data[16] << 16) | (std::uint32_t(data[17]) << 24);
    return size == 12 || (size >= 40 && size <= 1024);
}

bool ProbeBmp(Bytes data, CxImageProbe& probe, std::string& error)
{
    BmpHeader h;
    if (!ReadHeader(data, h, error))
        return false;
    probe.width = int(h.width);
    probe.height = int(h.height < 0 ? -h.height : h.height);
    probe.bpp = h.bpp;
    return true;
}

bool DecodeBmp(Bytes data, CxImage& image, const DecodeRequest&, std::string& error)
{
    BmpHeader h;
    if (!ReadHeader(data, h, error))
        return false;
    const int width = int(h.width);
    const bool topDown = h.height < 0;
    const int height = int(topDown ? -h.height : h.height);
    if (h.pixelOffset >= data.size()) {
        error = "The BMP file has no pixel data.";
        return false;
    }

    // Uncompressed rows must all be in the file (the last may lack its padding); a
    // run-length stream can skip pixels and end early, so only its decoding can tell.
    const bool rle = h.compression == kRle8 || h.compression == kRle4;
    const std::size_t rowBytes = ((std::size_t(width) * h.bpp + 31) / 32) * 4;
    const std::size_t usedBytes = (std::size_t(width) * h.bpp + 7) / 8;
    if (!rle && data.size() - h.pixelOffset < rowBytes * (height - 1) + usedBytes) {
        error = "The BMP pixel data is truncated.";
        return false;
    }
    const bool indexed = h.bpp <= 8;
    if (!CxImageAccess::CreateUninitialized(image, width, height, indexed ? 8 : 24, error))
        return false;
    image.SetFileBpp(h.bpp);

    if (indexed) {
        const std::uint32_t maxColors = 1u << h.bpp;
        std::uint32_t colors = h.colorsUsed == 0 ? maxColors : std::min(h.colorsUsed, maxColors);
        ByteReader r(data);
        r.seek(h.paletteOffset);
        // A palette cut short by the pixel data keeps the entries that are really there.
        const std::size_t available = h.pixelOffset > h.paletteOffset
            ? (h.pixelOffset - h.paletteOffset) / h.paletteEntrySize
            : 0;
        colors = std::uint32_t(std::min<std::size_t>(colors, available));
        std::vector<CxRgbQuad> palette(colors);
        for (auto& c : palette) {
            c.blue = r.u8();
            c.green = r.u8();
            c.red = r.u8();
            if (h.paletteEntrySize == 4)
                r.u8();
        }
        if (!r.ok()) {
            error = "The BMP palette is truncated.";
            return false;
        }
        if (colors == 0 && h.bpp == 1)
            palette = {{0, 0, 0, 0}, {255, 255, 255, 0}};
        if (colors == 0 && h.bpp > 1) {
            image.SetGrayPalette();
        } else {
            image.SetPalette(palette);
        }
        // Indices past the palette show black: the stored palette always has 256 entries.
    }

    if (rle)
        return DecodeRle(data, h, image, error);

    const std::uint8_t* pixels = data.data() + h.pixelOffset;

    const bool hasMasks = h.compression == kBitFields || h.compression == kAlphaBitFields;
    std::uint32_t masks[4] = {h.masks[0], h.masks[1], h.masks[2], h.masks[3]};
    if (!hasMasks && h.bpp == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    }
    if (!hasMasks && h.bpp == 32) {
        masks[0] = 0x00FF0000;
        masks[1] = 0x0000FF00;
        masks[2] = 0x000000FF;
    }
    const MaskField red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
    if (masks[3] && h.bpp >= 16 && !CxImageAccess::CreateAlpha(image, error))
        return false;
    bool anyAlpha = false;

    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = pixels + rowBytes * std::size_t(topDown ? y : height - 1 - y);
        std::uint8_t* out = image.GetRow(y);
        switch (h.bpp) {
        case 1:
            for (int x = 0; x < width; ++x)
                out[x] = (in[x >> 3] >> (7 - (x & 7))) & 1;
            break;
        case 4:
            for (int x = 0; x < width; ++x)
                out[x] = (x & 1) ? (in[x >> 1] & 0x0F) : (in[x >> 1] >> 4);
            break;
        case 8:
            std::memcpy(out, in, std::size_t(width));
            break;
        case 24:
            std::memcpy(out, in, std::size_t(width) * 3);
            break;
        default: {
            const int bytes = h.bpp / 8;
            std::uint8_t* a
                = image.AlphaIsValid() ? image.AlphaGetPointer() + std::size_t(y) * width : nullptr;
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = in + std::size_t(x) * bytes;
                const std::uint32_t v = bytes == 2 ? std::uint32_t(p[0] | (p[1] << 8))
                                                   : std::uint32_t(p[0] | (p[1] << 8) | (p[2] << 16)
                                                       | (std::uint32_t(p[3]) << 24));
                out[3 * x] = blue(v);
                out[3 * x + 1] = green(v);
                out[3 * x + 2] = red(v);
                if (a) {
                    a[x] = alpha(v);
                    anyAlpha |= a[x] != 0;
                }
            }
        }
        }
    }
    // A 32-bit file whose alpha bytes are all 0 carries no transparency, only padding.
    if (!anyAlpha)
        image.AlphaDelete();
    return true;
}

bool EncodeBmp(
    const CxImage& image, std::vector<std::uint8_t>& out, std::string& error, std::string&)
{
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    const int bpp = image.GetBpp();
    if (bpp != 8 && bpp != 24) {
        error = "Unsupported pixel depth.";
        return false;
    }
    const std::uint32_t stride = image.GetEffWidth();
    const std::uint32_t paletteBytes = bpp == 8 ? 256 * 4 : 0;
    const std::uint32_t offset = 14 + 40 + paletteBytes;
    const std::uint64_t imageBytes = std::uint64_t(stride) * height;
    if (offset + imageBytes > 0xFFFFFFFFull) {
        error = "The picture is too large for a BMP file.";
        return false;
    }
    out.clear();
    out.reserve(offset + imageBytes);
    out.push_back('B');
    out.push_back('M');
    PutLe32(out, std::uint32_t(offset + imageBytes));
    PutLe32(out, 0);
    PutLe32(out, offset);
    PutLe32(out, 40);
    PutLe32(out, std::uint32_t(width));
    PutLe32(out, std::uint32_t(height));
    PutLe16(out, 1);
    PutLe16(out, std::uint32_t(bpp));
    PutLe32(out, kRgb);
    PutLe32(out, std::uint32_t(imageBytes));
    PutLe32(out, 0);
    PutLe32(out, 0);
    PutLe32(out, bpp == 8 ? 256 : 0);
    PutLe32(out, 0);
    if (bpp == 8) {
        for (const auto& c : image.GetPalette()) {
            out.push_back(c.blue);
            out.push_back(c.green);
            out.push_back(c.red);
            out.push_back(0);
        }
    }
    // Our rows have the BMP's own padding, so each row is one copy.
    const std::size_t start = out.size();
    out.resize(start + imageBytes);
    for (int y = 0; y < height; ++y)
        std::memcpy(
            out.data() + start + std::size_t(height - 1 - y) * stride, image.GetRow(y), stride);
    return true;
}

} // namespace imagekit
