// WBMP (type 0, one bit per pixel, 1 = white) reader and writer.
#include "platform/imagekit/codecs/ByteReader.h"
#include "platform/imagekit/codecs/Codecs.h"

#include <cstring>

namespace imagekit {
namespace {

// Multi-byte integer: 7 bits per byte, high bit set on all but the last byte.
bool ReadMultiByte(ByteReader& r, std::uint32_t& value)
{
    // Reads at most five 7-bit groups, most significant first, and rejects results above
    // 0x7FFFFFFF. For example, 0x81 0x00 gives 128. A fifth byte that still has its high bit set
    // fails the read.
    value = 0;
    for (int i = 0; i < 5; ++i) {
        const std::uint8_t b = r.u8();
        if (!r.ok())
            return false;
        value = (value << 7) | (b & 0x7F);
        if (!(b & 0x80))
            return value <= 0x7FFFFFFF;
    }
    return false;
}

void PutMultiByte(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    std::uint8_t bytes[5];
    int n = 0;
    // The do-while makes zero write one 0x00 byte. Groups are collected low-first, then emitted in
    // reverse with 0x80 on every byte except the one at index 0, which goes out last. For example,
    // 300 becomes 0x82 0x2C.
    do {
        bytes[n++] = std::uint8_t(value & 0x7F);
        value >>= 7;
    } while (value);
    while (n-- > 0)
        out.push_back(std::uint8_t(bytes[n] | (n ? 0x80 : 0)));
}

struct WbmpHeader
{
    std::uint32_t width = 0, height = 0;
    std::size_t dataOffset = 0;
};

bool ReadHeader(Bytes data, WbmpHeader& h, std::string& error)
{
    ByteReader r(data);
    std::uint32_t type = 0;
    // The type field must be 0 and the fixed header byte after it must also be 0, before width and
    // height are read. The || chain stops reading at the first failure.
    if (!ReadMultiByte(r, type) || type != 0 || r.u8() != 0 || !ReadMultiByte(r, h.width)
        || !ReadMultiByte(r, h.height)) {
        error = "Not a WBMP file.";
        return false;
    }
    h.dataOffset = r.pos();
    return CheckDimensions(h.width, h.height, error);
}

} // namespace

bool SniffWbmp(Bytes data)
{
    WbmpHeader h;
    std::string ignored;
    // The size must match exactly, with no trailing bytes. For example, width 10 and height 3 need
    // 2 bytes per row, so 6 bytes after the header.
    return ReadHeader(data, h, ignored)
        && data.size() == h.dataOffset + std::size_t((h.width + 7) / 8) * h.height;
}

bool ProbeWbmp(Bytes data, CxImageProbe& probe, std::string& error)
{
    WbmpHeader h;
    if (!ReadHeader(data, h, error))
        return false;
    probe.width = int(h.width);
    probe.height = int(h.height);
    probe.bpp = 1;
    return true;
}

bool DecodeWbmp(Bytes data, CxImage& image, const DecodeRequest&, std::string& error)
{
    WbmpHeader h;
    if (!ReadHeader(data, h, error))
        return false;
    // Each row is rounded up to whole bytes, so padding bits at the end of a row are ignored.
    const std::size_t rowBytes = (h.width + 7) / 8;
    if (data.size() - h.dataOffset < rowBytes * h.height) {
        error = "The WBMP pixel data is truncated.";
        return false;
    }
    // Each pixel becomes one 8-bit palette index (0 = black, 1 = white), while the file depth is
    // recorded as 1 bit.
    if (!CxImageAccess::CreateUninitialized(image, int(h.width), int(h.height), 8, error))
        return false;
    image.SetFileBpp(1);
    const CxRgbQuad colors[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    image.SetPalette(colors);
    for (std::uint32_t y = 0; y < h.height; ++y) {
        const std::uint8_t* in = data.data() + h.dataOffset + rowBytes * y;
        std::uint8_t* out = image.GetRow(int(y));
        for (std::uint32_t x = 0; x < h.width; ++x)
            out[x] = (in[x >> 3] >> (7 - (x & 7))) & 1;
    }
    return true;
}

bool EncodeWbmp(
    const CxImage& image, std::vector<std::uint8_t>& out, std::string&, std::string& warning)
{
    const int width = image.GetWidth(), height = image.GetHeight();
    out.clear();
    out.push_back(0);
    out.push_back(0);
    PutMultiByte(out, std::uint32_t(width));
    PutMultiByte(out, std::uint32_t(height));
    const std::size_t rowBytes = (std::size_t(width) + 7) / 8;
    bool lossy = false;
    for (int y = 0; y < height; ++y) {
        std::vector<std::uint8_t> row(rowBytes, 0);
        for (int x = 0; x < width; ++x) {
            const CxRgbQuad c = image.GetPixelColor(x, y);
            // Rounded luma. For example, (200,100,50) gives 124700/1000 = 124, which is below 128
            // and so becomes black.
            const int level = (c.red * 299 + c.green * 587 + c.blue * 114 + 500) / 1000;
            // Set once any pixel is neither pure black nor pure white.
            lossy |= !((c.red == 0 && c.green == 0 && c.blue == 0)
                || (c.red == 255 && c.green == 255 && c.blue == 255));
            if (level >= 128)
                row[std::size_t(x) >> 3] |= std::uint8_t(0x80 >> (x & 7));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    // Grey reduction only warns; the encode still succeeds.
    if (lossy)
        warning = "The picture was reduced to black and white for WBMP.";
    return true;
}

} // namespace imagekit
