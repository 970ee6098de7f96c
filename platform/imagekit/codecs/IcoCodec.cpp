// ICO and CUR reader (the largest, deepest entry; BMP or PNG entries, AND mask as alpha)
// and writer (one icon entry: a BMP entry up to 256 pixels, a PNG entry beyond).
#include "platform/imagekit/codecs/ByteReader.h"
#include "platform/imagekit/codecs/Codecs.h"

#include <cstring>

namespace imagekit {
namespace {

// One picture's directory record; a width or height byte of 0 has already been turned into 256,
// and offset and size are checked against the file before a record is kept.
struct IconEntry
{
    // bpp starts as the directory's own field and is replaced by what the picture data says
    // whenever that data can be read.
    int width = 0, height = 0, bpp = 0;
    std::uint32_t size = 0, offset = 0;
};

// Reads the 6-byte header and then a 16-byte record per picture, keeping only records whose data
// lies inside the file; it fails if the header is wrong, the directory is cut short, or no record
// survives.
bool ReadDirectory(Bytes data, std::vector<IconEntry>& entries, std::string& error)
{
    ByteReader r(data);
    const int reserved = r.le16(), type = r.le16(), count = r.le16();
    // Type 1 is an icon and type 2 a cursor; a count of 0 is refused, so a file with no directory
    // records fails here.
    if (!r.ok() || reserved != 0 || (type != 1 && type != 2) || count == 0) {
        error = "Not an ICO or CUR file.";
        return false;
    }
    for (int i = 0; i < count; ++i) {
        IconEntry e;
        e.width = r.u8();
        e.height = r.u8();
        // Skips the colour count, a reserved byte and the 2-byte field before the one read next.
        r.skip(4);
        e.bpp = r.le16(); // the cursor hot spot for CUR files; refined from the entry below
        e.size = r.le32();
        e.offset = r.le32();
        // A truncated directory fails the whole file, even when earlier records were good.
        if (!r.ok()) {
            error = "The icon directory is truncated.";
            return false;
        }
        if (e.width == 0)
            e.width = 256;
        if (e.height == 0)
            e.height = 256;
        // Entries that point outside the file are skipped.
        if (e.offset >= data.size() || e.size > data.size() - e.offset || e.size < 8)
            continue;
        // PNG entries count as 32-bit; otherwise the BMP header's bit count sits after its 4-byte
        // size, width and height and 2-byte planes, at bytes 14 and 15.
        const std::uint8_t* p = data.data() + e.offset;
        if (std::memcmp(p, "\x89PNG", 4) == 0)
            e.bpp = 32;
        else if (e.size >= 16)
            e.bpp = p[14] | (p[15] << 8);
        entries.push_back(e);
    }
    if (entries.empty()) {
        error = "The icon file has no readable picture.";
        return false;
    }
    return true;
}

// Requires a non-empty list, which ReadDirectory guarantees; for example 256x256 at 8 bits beats
// 48x48 at 32 bits, because area decides first.
const IconEntry& Best(const std::vector<IconEntry>& entries)
{
    const IconEntry* best = &entries.front();
    for (const auto& e : entries) {
        const long area = long(e.width) * e.height, bestArea = long(best->width) * best->height;
        // Strict comparisons keep the earlier entry on a full tie.
        if (area > bestArea || (area == bestArea && e.bpp > best->bpp))
            best = &e;
    }
    return *best;
}

// Turns one entry into a picture: PNG data goes straight to the PNG decoder, and a headerless BMP
// gets a file header so the BMP decoder can read it; transparency comes from the 32-bit channel or
// else from the AND mask.
bool DecodeEntry(Bytes entry, CxImage& image, std::string& error)
{
    if (entry.size() >= 8 && std::memcmp(entry.data(), "\x89PNG\r\n\x1a\n", 8) == 0)
        return DecodePng(entry, image, DecodeRequest {}, error);
    ByteReader r(entry);
    const std::uint32_t headerSize = r.le32();
    const std::int32_t width = std::int32_t(r.le32());
    const std::int32_t doubledHeight = std::int32_t(r.le32());
    r.skip(2);
    const int bpp = r.le16();
    r.skip(16);
    const std::uint32_t colorsUsed = r.le32();
    // The remaining header fields skipped above are compression, image size and the two
    // resolutions.
    if (!r.ok() || headerSize < 40 || headerSize > entry.size() || doubledHeight <= 0 || width <= 0
        || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)) {
        error = "The icon picture is damaged.";
        return false;
    }
    // The stored height covers the colour rows and the mask rows together, so 64 means 32 rows; an
    // odd value rounds down.
    const int height = doubledHeight / 2;
    if (!CheckDimensions(width, height, error))
        return false;
    // Four bytes per colour: a 4-bit entry with colorsUsed 0 has 16 colours, or 64 bytes.
    const std::uint64_t paletteBytes = bpp <= 8
        ? 4ull * (colorsUsed ? std::min<std::uint32_t>(colorsUsed, 256) : (1u << bpp))
        : 0;
    // Rows are padded to 32 bits: width 20 at 24 bits gives (480+31)/32 = 15 words, or 60 bytes a
    // row.
    const std::uint64_t xorBytes = ((std::uint64_t(width) * bpp + 31) / 32) * 4 * height;
    // One bit per pixel, also padded: width 20 takes 4 bytes.
    const std::uint64_t maskRow = ((std::uint64_t(width) + 31) / 32) * 4;
    // The entry as a BMP file: a file header in front and the real height.
    std::vector<std::uint8_t> bmp;
    bmp.reserve(14 + entry.size());
    bmp.push_back('B');
    bmp.push_back('M');
    // File size, then the reserved field.
    PutLe32(bmp, std::uint32_t(14 + entry.size()));
    PutLe32(bmp, 0);
    // Pixel data starts after this 14-byte header, the info header and the palette.
    PutLe32(
        bmp, std::uint32_t(std::min<std::uint64_t>(14 + headerSize + paletteBytes, 0xFFFFFFFF)));
    bmp.insert(bmp.end(), entry.begin(), entry.end());
    const std::uint32_t h = std::uint32_t(height);
    // Writes the real height at file offset 22, the info header's height field, so the BMP decoder
    // reads only the colour rows and not the mask.
    std::memcpy(bmp.data() + 14 + 8, &h, 4);
    if (!DecodeBmp(bmp, image, DecodeRequest {}, error))
        return false;

    // 32-bit entries keep their alpha in the fourth byte of each pixel.
    if (bpp == 32 && headerSize + xorBytes <= entry.size()) {
        if (!CxImageAccess::CreateAlpha(image, error))
            return false;
        std::uint8_t* alpha = image.AlphaGetPointer();
        bool any = false;
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row
                = entry.data() + headerSize + std::size_t(width) * 4 * (height - 1 - y);
            for (int x = 0; x < width; ++x) {
                alpha[std::size_t(y) * width + x] = row[4 * x + 3];
                any |= row[4 * x + 3] != 0;
            }
        }
        // An all-zero channel is dropped so the AND mask below can supply transparency instead.
        if (!any)
            image.AlphaDelete();
    }
    const std::uint64_t maskOffset = headerSize + paletteBytes + xorBytes;
    // The mask must fit completely, or it is ignored and the picture stays without alpha.
    const bool hasMask = maskOffset + maskRow * height <= entry.size();
    // A kept alpha channel takes precedence over the mask.
    if (image.AlphaIsValid() || !hasMask)
        return true;
    // AND mask rows are bottom-up; a set bit is a transparent pixel.
    if (!CxImageAccess::CreateAlpha(image, error))
        return false;
    bool anyTransparent = false;
    std::uint8_t* alpha = image.AlphaGetPointer();
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* m = entry.data() + maskOffset + maskRow * (height - 1 - y);
        for (int x = 0; x < width; ++x) {
            // Bits are most-significant first: x = 10 is byte 1, bit 5. Clear bits leave the value
            // CreateAlpha gave.
            if ((m[x >> 3] >> (7 - (x & 7))) & 1) {
                alpha[std::size_t(y) * width + x] = 0;
                anyTransparent = true;
            }
        }
    }
    if (!anyTransparent)
        image.AlphaDelete();
    return true;
}

} // namespace

// Needs the 6-byte header plus one full record; byte 9 is that record's reserved byte.
bool SniffIco(Bytes data)
{
    return data.size() >= 22 && data[0] == 0 && data[1] == 0 && (data[2] == 1 || data[2] == 2)
        && data[3] == 0 && (data[4] | data[5]) != 0 && data[9] == 0;
}

bool ProbeIco(Bytes data, CxImageProbe& probe, std::string& error)
{
    std::vector<IconEntry> entries;
    if (!ReadDirectory(data, entries, error))
        return false;
    // The probe reports the best entry's directory size and its refined bit depth without decoding
    // any pixels.
    const IconEntry& e = Best(entries);
    probe.width = e.width;
    probe.height = e.height;
    probe.bpp = e.bpp;
    return true;
}

bool DecodeIco(Bytes data, CxImage& image, const DecodeRequest&, std::string& error)
{
    std::vector<IconEntry> entries;
    if (!ReadDirectory(data, entries, error))
        return false;
    const IconEntry& e = Best(entries);
    // The bounds were checked in ReadDirectory, so this subspan stays inside data.
    return DecodeEntry(data.subspan(e.offset, e.size), image, error);
}

// Writes a single-entry icon file: the directory, then at offset 22 either a PNG or a BMP entry
// with a doubled height and an AND mask.
bool EncodeIco(
    const CxImage& image, std::vector<std::uint8_t>& out, std::string& error, std::string& warning)
{
    const int width = image.GetWidth(), height = image.GetHeight();
    std::vector<std::uint8_t> entry;
    int bpp = 32;
    // Larger pictures go in as PNG, and the directory keeps 32 bits for them.
    if (width > 256 || height > 256) {
        if (!EncodePng(image, entry, error, warning))
            return false;
    } else {
        const bool indexed = image.GetBpp() == 8;
        const bool alpha = image.AlphaIsValid();
        // 8-bit pictures stay indexed, pictures with alpha get 32 bits, and all others get 24.
        bpp = indexed ? 8 : (alpha ? 32 : 24);
        const std::uint32_t stride = ((std::uint32_t(width) * bpp + 31) / 32) * 4;
        const std::uint32_t maskRow = ((std::uint32_t(width) + 31) / 32) * 4;
        PutLe32(entry, 40);
        PutLe32(entry, std::uint32_t(width));
        PutLe32(entry, std::uint32_t(height * 2));
        PutLe16(entry, 1);
        PutLe16(entry, std::uint32_t(bpp));
        PutLe32(entry, 0);
        // Image size covers colour and mask rows: 16x16 at 24 bits gives (48 + 4) x 16 = 832.
        PutLe32(entry, (stride + maskRow) * std::uint32_t(height));
        PutLe32(entry, 0);
        PutLe32(entry, 0);
        // Colours used is 256 for indexed pictures; every other field here is 0.
        PutLe32(entry, indexed ? 256 : 0);
        PutLe32(entry, 0);
        if (indexed) {
            for (const auto& c : image.GetPalette()) {
                entry.push_back(c.blue);
                entry.push_back(c.green);
                entry.push_back(c.red);
                entry.push_back(0);
            }
        }
        std::vector<std::uint8_t> row(std::size_t(width) * 4);
        // Rows are written bottom-up, as the BMP layout requires.
        for (int y = height - 1; y >= 0; --y) {
            const std::size_t start = entry.size();
            if (indexed) {
                entry.insert(entry.end(), image.GetRow(y), image.GetRow(y) + width);
            } else if (bpp == 24) {
                entry.insert(
                    entry.end(), image.GetRow(y), image.GetRow(y) + std::ptrdiff_t(width) * 3);
            } else {
                ComposeBgra(image, y, row.data());
                entry.insert(entry.end(), row.begin(), row.end());
            }
            // Pads each row with zeros up to the 32-bit stride.
            entry.resize(start + stride, 0);
        }
        // The mask rows are also bottom-up; a set bit marks alpha below 128. Without alpha every
        // bit is clear, so every pixel is opaque.
        for (int y = height - 1; y >= 0; --y) {
            std::vector<std::uint8_t> mask(maskRow, 0);
            if (alpha) {
                const std::uint8_t* a = image.AlphaGetPointer() + std::size_t(y) * width;
                for (int x = 0; x < width; ++x)
                    if (a[x] < 128)
                        mask[std::size_t(x) >> 3] |= std::uint8_t(0x80 >> (x & 7));
            }
            entry.insert(entry.end(), mask.begin(), mask.end());
        }
    }
    out.clear();
    PutLe16(out, 0);
    PutLe16(out, 1);
    PutLe16(out, 1);
    // A size byte of 0 stands for 256 or more.
    out.push_back(std::uint8_t(width >= 256 ? 0 : width));
    out.push_back(std::uint8_t(height >= 256 ? 0 : height));
    out.push_back(0);
    out.push_back(0);
    PutLe16(out, 1);
    PutLe16(out, std::uint32_t(bpp));
    PutLe32(out, std::uint32_t(entry.size()));
    // The picture data follows the 6-byte header and the single 16-byte record.
    PutLe32(out, 22);
    out.insert(out.end(), entry.begin(), entry.end());
    return true;
}

} // namespace imagekit
