// Byte-level builders of PNG, MNG and JPEG 2000 files for the decode budget's tests.
#include "ForgedFiles.h"

#include <zlib.h>

#include <fstream>
#include <iterator>

namespace imagekit_test {
namespace {

// Writes the low 16 bits of v, high byte first. Any higher bits are dropped, so callers must pass
// values that already fit.
void Be16(Bytes& b, std::uint32_t v)
{
    b.push_back(std::uint8_t(v >> 8));
    b.push_back(std::uint8_t(v));
}

// Writes a big-endian 32-bit value as two 16-bit halves: 0x0102A0B0 becomes the bytes 01 02 A0 B0.
void Be32(Bytes& b, std::uint32_t v)
{
    Be16(b, v >> 16);
    Be16(b, v & 0xFFFF);
}

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

} // namespace

// Lays out a chunk as its length, its four-byte type, its body and a CRC. The CRC is zlib's crc32
// over the type and body only, because start marks the offset just past the length field, as the
// PNG format requires. type must point to at least four characters, and no terminator is read.
void PutChunk(Bytes& out, const char* type, const Bytes& body)
{
    Be32(out, std::uint32_t(body.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    Be32(out, std::uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

Bytes MakePng(std::uint32_t width, std::uint32_t height, int bitDepth, int colorType,
    const std::function<void(std::uint32_t y, std::uint8_t* bytes)>& row, int rows)
{
    // Samples per pixel by PNG colour type: 2 (RGB) gives 3, 4 (grey with alpha) gives 2 and 6
    // (RGBA) gives 4. Grey and palette types fall through to 1.
    const int channels = colorType == 2 ? 3 : colorType == 4 ? 2 : colorType == 6 ? 4 : 1;
    // The packed row size is rounded up to whole bytes. For example, width 10 at 1 bit of grey
    // gives (10 + 7) / 8 = 2 bytes.
    const std::size_t rowBytes = (std::size_t(width) * channels * bitDepth + 7) / 8;
    Bytes out(std::begin(kPngSignature), std::end(kPngSignature));
    Bytes header;
    Be32(header, width);
    Be32(header, height);
    // The compression, filter and interlace methods are all 0, so rows are stored in order without
    // interlacing.
    header.insert(header.end(), {std::uint8_t(bitDepth), std::uint8_t(colorType), 0, 0, 0});
    PutChunk(out, "IHDR", header);

    // Rows stream through deflate one at a time, so a picture of gigabytes costs a row.
    z_stream z {};
    deflateInit(&z, 9);
    // line holds the filter byte plus the packed samples. chunk is a fixed 64 KiB output window
    // that is drained into compressed.
    Bytes line(rowBytes + 1), compressed;
    Bytes chunk(1 << 16);
    // A negative rows means every row of height is written. Otherwise only that many rows are
    // compressed, while the header still states height.
    const std::uint32_t count = rows < 0 ? height : std::uint32_t(rows);
    // The loop makes one extra pass (y == count) with no input and Z_FINISH, so deflate flushes
    // its buffered data and the stream trailer.
    for (std::uint32_t y = 0; y <= count; ++y) {
        const bool last = y == count;
        if (!last) {
            line[0] = 0; // no filter
            row(y, line.data() + 1);
        }
        z.next_in = last ? nullptr : line.data();
        z.avail_in = last ? 0 : uInt(line.size());
        // A completely filled window (avail_out == 0) means deflate may still hold pending output,
        // so the window is drained until a call leaves room.
        do {
            z.next_out = chunk.data();
            z.avail_out = uInt(chunk.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            compressed.insert(compressed.end(), chunk.data(), z.next_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    // All the compressed data goes into one IDAT chunk, whose length is written as 32 bits.
    PutChunk(out, "IDAT", compressed);
    PutChunk(out, "IEND", {});
    return out;
}

Bytes WrapInMng(
    const Bytes& png, std::uint32_t width, std::uint32_t height, const Bytes& extraChunks)
{
    Bytes out = {0x8A, 'M', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes header;
    Be32(header, width);
    Be32(header, height);
    for (std::uint32_t v : {1u, 1u, 1u, 0u, 1u}) // ticks, layers, frames, time, simplicity
        Be32(header, v);
    PutChunk(out, "MHDR", header);
    // extraChunks are copied byte for byte, so each one must already be a complete chunk, such as
    // one built with PutChunk.
    out.insert(out.end(), extraChunks.begin(), extraChunks.end());
    // Skips the 8-byte PNG signature, so the picture's chunks, from IHDR through IEND, follow
    // directly after the MNG header and any extra chunks.
    out.insert(out.end(), png.begin() + 8, png.end());
    PutChunk(out, "MEND", {});
    return out;
}

Bytes MakeEmptyCodestream(std::uint32_t width, std::uint32_t height, std::uint32_t tileWidth,
    std::uint32_t tileHeight, int levels, int layers)
{
    Bytes b;
    Be16(b, 0xFF4F); // start of code stream
    Be16(b, 0xFF51); // image and tile size: one unsigned 8-bit component
    Be16(b, 41);
    Be16(b, 0);
    for (std::uint32_t v : {width, height, 0u, 0u, tileWidth, tileHeight, 0u, 0u})
        Be32(b, v);
    Be16(b, 1);
    b.insert(b.end(), {7, 1, 1});
    Be16(b, 0xFF52); // coding style: 64 x 64 code-blocks, reversible wavelet
    Be16(b, 12);
    b.insert(b.end(), {0, 0});
    Be16(b, std::uint32_t(layers));
    b.insert(b.end(), {0, std::uint8_t(levels), 4, 4, 0, 1});
    Be16(b, 0xFF5C); // quantisation: none, exponents by sub-band gain
    // The segment length counts itself, the style byte and one exponent byte per sub-band: one for
    // the lowest band plus three per level. With 5 levels it is 3 + 15 + 1 = 19.
    Be16(b, std::uint32_t(3 + 3 * levels + 1));
    b.insert(b.end(), {0x40, 8 << 3});
    for (int l = 0; l < levels; ++l)
        b.insert(b.end(), {9 << 3, 9 << 3, 10 << 3});
    // The tile count rounds up in each direction. For example, 1000 x 600 in 256 x 256 tiles gives
    // 4 x 3 = 12 tiles.
    const std::uint32_t tiles
        = ((width + tileWidth - 1) / tileWidth) * ((height + tileHeight - 1) / tileHeight);
    for (std::uint32_t t = 0; t < tiles; ++t) {
        // One tile-part each: every packet (a layer of a resolution) is empty, a single zero
        // byte.
        const std::size_t packets = std::size_t(layers) * std::size_t(levels + 1);
        Be16(b, 0xFF90);
        Be16(b, 10);
        Be16(b, t);
        // The tile-part length covers the 12-byte tile-part header, the 2-byte data marker and one
        // byte per packet.
        Be32(b, std::uint32_t(12 + 2 + packets));
        // Tile-part index 0, out of one tile-part for this tile.
        b.insert(b.end(), {0, 1});
        Be16(b, 0xFF93);
        b.insert(b.end(), packets, 0);
    }
    Be16(b, 0xFFD9);
    return b;
}

Bytes WrapInJp2(const Bytes& codestream, std::uint32_t width, std::uint32_t height)
{
    Bytes b = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    // Each box is its 32-bit total length (the 8 bytes of length and type plus the body), then its
    // type, then its body.
    auto box = [&](const char* type, const Bytes& body) {
        Be32(b, std::uint32_t(8 + body.size()));
        b.insert(b.end(), type, type + 4);
        b.insert(b.end(), body.begin(), body.end());
    };
    box("ftyp", {'j', 'p', '2', ' ', 0, 0, 0, 0, 'j', 'p', '2', ' '});
    Bytes ihdr;
    // The image header box gives the height before the width.
    Be32(ihdr, height);
    Be32(ihdr, width);
    Be16(ihdr, 1); // components
    ihdr.insert(ihdr.end(), {7, 7, 0, 0}); // 8 bits, wavelet coded, colour space known
    Bytes colour = {1, 0, 0};
    Be32(colour, 17); // grey
    Bytes header;
    // jp2h is a box that holds further boxes, so ihdr and colr are laid out by hand inside header,
    // in the same form the lambda uses.
    Be32(header, std::uint32_t(8 + ihdr.size()));
    header.insert(header.end(), {'i', 'h', 'd', 'r'});
    header.insert(header.end(), ihdr.begin(), ihdr.end());
    Be32(header, std::uint32_t(8 + colour.size()));
    header.insert(header.end(), {'c', 'o', 'l', 'r'});
    header.insert(header.end(), colour.begin(), colour.end());
    box("jp2h", header);
    box("jp2c", codestream);
    return b;
}

Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first argument make this a variable construction rather
    // than a function declaration. A file that cannot be opened reads as an empty vector.
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace imagekit_test
