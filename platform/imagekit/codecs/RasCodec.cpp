// Sun raster reader (1, 8, 24 and 32 bits; standard, old, byte-encoded and RGB types;
// RGB colour maps) and writer (standard type, 8-bit with colour map or 24-bit).
#include "platform/imagekit/codecs/ByteReader.h"
#include "platform/imagekit/codecs/Codecs.h"

#include <algorithm>
#include <cstring>

namespace imagekit {
namespace {

// Read as the first big-endian word of the file.
constexpr std::uint32_t kMagic = 0x59A66A95;
// The file type field. Only byte-encoded and RGB change how the decoder reads the data.
constexpr std::uint32_t kOld = 0, kStandard = 1, kByteEncoded = 2, kRgb = 3;

struct RasHeader
{
    std::uint32_t width = 0, height = 0, depth = 0, length = 0, type = 0, mapType = 0,
                  mapLength = 0;
};

// The header is eight big-endian 32-bit words, 32 bytes in all.
bool ReadHeader(Bytes data, RasHeader& h, std::string& error)
{
    ByteReader r(data);
    if (r.be32() != kMagic) {
        error = "Not a Sun raster file.";
        return false;
    }
    h.width = r.be32();
    h.height = r.be32();
    h.depth = r.be32();
    h.length = r.be32();
    h.type = r.be32();
    h.mapType = r.be32();
    h.mapLength = r.be32();
    if (!r.ok()) {
        error = "The Sun raster header is truncated.";
        return false;
    }
    // A colour map must be a whole number of RGB triples, at most 256 of them (768 bytes).
    if ((h.depth != 1 && h.depth != 8 && h.depth != 24 && h.depth != 32) || h.type > kRgb
        || h.mapType > 1 || (h.mapType == 1 && (h.mapLength % 3 != 0 || h.mapLength > 768))) {
        error = "Unsupported Sun raster layout.";
        return false;
    }
    return CheckDimensions(h.width, h.height, error);
}

} // namespace

bool SniffRas(Bytes data)
{
    // Tests the same four magic bytes as kMagic, plus room for the 32-byte header.
    return data.size() >= 32 && data[0] == 0x59 && data[1] == 0xA6 && data[2] == 0x6A
        && data[3] == 0x95;
}

bool ProbeRas(Bytes data, CxImageProbe& probe, std::string& error)
{
    RasHeader h;
    if (!ReadHeader(data, h, error))
        return false;
    probe.width = int(h.width);
    probe.height = int(h.height);
    probe.bpp = int(h.depth);
    return true;
}

bool DecodeRas(Bytes data, CxImage& image, const DecodeRequest&, std::string& error)
{
    RasHeader h;
    if (!ReadHeader(data, h, error))
        return false;
    ByteReader r(data);
    // The colour map follows the header directly.
    r.seek(32);
    const auto map = r.bytes(h.mapType ? h.mapLength : 0);
    if (!r.ok()) {
        error = "The Sun raster colour map is truncated.";
        return false;
    }
    // Rows are padded to 16 bits.
    const std::size_t rowBytes = ((std::size_t(h.width) * h.depth + 15) / 16) * 2;
    const std::size_t total = rowBytes * h.height;
    Buffer<std::uint8_t> expanded;
    const std::uint8_t* pixels = nullptr;
    if (h.type == kByteEncoded) {
        // An escape of three bytes expands to at most 256 bytes.
        if (total > r.remaining() * 86) {
            error = "The Sun raster pixel data is truncated.";
            return false;
        }
        if (!expanded.Allocate(total))
            return NotEnoughMemory(h.width, h.height, error);
        std::size_t done = 0;
        while (done < total) {
            // 0x80 is the escape. 0x80 0x00 stands for one literal 0x80, and 0x80 n v stands for n
            // + 1 copies of v; for example 0x80 0x04 0x7F gives five 0x7F.
            const std::uint8_t b = r.u8();
            // Running out of input ends the loop; the check after the loop reports it.
            if (!r.ok())
                break;
            if (b != 0x80) {
                expanded[done++] = b;
                continue;
            }
            const std::uint8_t n = r.u8();
            if (n == 0) {
                expanded[done++] = 0x80;
                continue;
            }
            const std::uint8_t v = r.u8();
            const std::size_t count = std::min<std::size_t>(std::size_t(n) + 1, total - done);
            std::memset(expanded.data() + done, v, count);
            done += count;
        }
        if (done < total || !r.ok()) {
            error = "The Sun raster pixel data is truncated.";
            return false;
        }
        pixels = expanded.data();
    } else {
        if (r.remaining() < total) {
            error = "The Sun raster pixel data is truncated.";
            return false;
        }
        // Uncompressed pixels are read in place from the file bytes.
        pixels = data.data() + r.pos();
    }

    const bool indexed = h.depth <= 8;
    if (!CxImageAccess::CreateUninitialized(
            image, int(h.width), int(h.height), indexed ? 8 : 24, error))
        return false;
    image.SetFileBpp(int(h.depth));
    if (indexed) {
        std::vector<CxRgbQuad> colors(256);
        // The map is stored as all reds, then all greens, then all blues, n of each.
        const std::size_t n = map.size() / 3;
        if (n > 0) {
            for (std::size_t i = 0; i < n; ++i)
                colors[i] = {map[2 * n + i], map[n + i], map[i], 0};
        } else if (h.depth == 1) {
            // Only index 0 is set, to white; index 1 keeps the vector's default entry.
            colors[0] = {255, 255, 255, 0}; // without a map, 1 is black
        } else {
            // With no map, 8-bit indices become a grey ramp.
            for (int i = 0; i < 256; ++i)
                colors[std::size_t(i)] = {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0};
        }
        image.SetPalette(colors);
    }
    // 32-bit pixels carry their alpha first; a file whose alpha bytes are all 0 only pads.
    if (h.depth == 32 && !CxImageAccess::CreateAlpha(image, error))
        return false;
    bool anyAlpha = false;
    // Three bytes per pixel, or four when alpha leads.
    const std::size_t pixelBytes = h.depth / 8;
    const bool redFirst = h.type == kRgb;
    for (std::uint32_t y = 0; y < h.height; ++y) {
        const std::uint8_t* in = pixels + rowBytes * y;
        std::uint8_t* out = image.GetRow(int(y));
        std::uint8_t* alpha
            = h.depth == 32 ? image.AlphaGetPointer() + std::size_t(y) * h.width : nullptr;
        if (h.depth == 1) {
            for (std::uint32_t x = 0; x < h.width; ++x)
                out[x] = (in[x >> 3] >> (7 - (x & 7))) & 1;
        } else if (h.depth == 8) {
            std::memcpy(out, in, h.width);
        } else {
            // Standard files store blue first, RGB-type files red first.
            for (std::uint32_t x = 0; x < h.width; ++x) {
                const std::uint8_t* p = in + x * pixelBytes;
                if (alpha) {
                    // The leading byte is alpha. Any non-zero alpha byte keeps the alpha plane.
                    alpha[x] = p[0];
                    anyAlpha |= p[0] != 0;
                    ++p;
                }
                out[3 * x] = redFirst ? p[2] : p[0];
                out[3 * x + 1] = p[1];
                out[3 * x + 2] = redFirst ? p[0] : p[2];
            }
        }
    }
    // An all-zero alpha channel is treated as padding and dropped.
    if (!anyAlpha)
        image.AlphaDelete();
    (void)kOld;
    (void)kStandard;
    return true;
}

bool EncodeRas(const CxImage& image, std::vector<std::uint8_t>& out, std::string&, std::string&)
{
    const std::uint32_t width = std::uint32_t(image.GetWidth()),
                        height = std::uint32_t(image.GetHeight());
    const bool indexed = image.GetBpp() == 8;
    const std::uint32_t depth = indexed ? 8 : 24;
    // Uses the same 16-bit row padding as the reader.
    const std::size_t rowBytes = ((std::size_t(width) * depth + 15) / 16) * 2;
    out.clear();
    PutBe32(out, kMagic);
    PutBe32(out, width);
    PutBe32(out, height);
    PutBe32(out, depth);
    // The length field is the padded pixel data size.
    PutBe32(out, std::uint32_t(rowBytes * height));
    PutBe32(out, kStandard);
    PutBe32(out, indexed ? 1 : 0);
    // An 8-bit image always writes a full 768-byte map.
    PutBe32(out, indexed ? 768 : 0);
    if (indexed) {
        const auto pal = image.GetPalette();
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 256; ++i)
                out.push_back(c == 0 ? pal[i].red : c == 1 ? pal[i].green : pal[i].blue);
    }
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = image.GetRow(int(y));
        // 24-bit rows are copied in the image's own byte order, which the standard type reads blue
        // first.
        const std::size_t used = std::size_t(width) * depth / 8;
        out.insert(out.end(), row, row + used);
        // Each row is padded with zero bytes to rowBytes.
        out.resize(out.size() + rowBytes - used, 0);
    }
    return true;
}

} // namespace imagekit
