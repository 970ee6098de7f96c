// TGA reader (colour-mapped, true-colour and grey, plain or run-length encoded, any
// origin) and writer (uncompressed, bottom-left origin).
#include "platform/imagekit/codecs/ByteReader.h"
#include "platform/imagekit/codecs/Codecs.h"

#include <algorithm>
#include <cstring>

namespace imagekit {
namespace {

// Header fields in file order. Image types with bit 8 set are run-length encoded.
struct TgaHeader
{
    int idLength = 0, colorMapType = 0, imageType = 0;
    int mapFirst = 0, mapLength = 0, mapEntryBits = 0;
    int width = 0, height = 0, depth = 0, descriptor = 0;
};

// Reads the 18-byte header, skipping the four origin bytes. It accepts types 1, 2, 3 and their
// run-length forms 9, 10, 11 only with depths that fit the type. A colour map, when present, needs
// 15, 16, 24 or 32-bit entries. For example, type 10 with depth 24 passes as run-length true
// colour.
bool ReadHeader(Bytes data, TgaHeader& h, std::string& error)
{
    ByteReader r(data);
    h.idLength = r.u8();
    h.colorMapType = r.u8();
    h.imageType = r.u8();
    h.mapFirst = r.le16();
    h.mapLength = r.le16();
    h.mapEntryBits = r.u8();
    r.skip(4);
    h.width = r.le16();
    h.height = r.le16();
    h.depth = r.u8();
    h.descriptor = r.u8();
    if (!r.ok()) {
        error = "The TGA header is truncated.";
        return false;
    }
    // Dropping the run-length bit makes 9 into 1, 10 into 2 and 11 into 3.
    const int base = h.imageType & ~8;
    const bool typeOk = (h.imageType == 1 || h.imageType == 2 || h.imageType == 3
        || h.imageType == 9 || h.imageType == 10 || h.imageType == 11);
    const bool depthOk = (base == 1 && (h.depth == 8 || h.depth == 16))
        || (base == 2 && (h.depth == 15 || h.depth == 16 || h.depth == 24 || h.depth == 32))
        || (base == 3 && (h.depth == 8 || h.depth == 16));
    const bool mapOk = h.colorMapType == 0
        || (h.colorMapType == 1
            && (h.mapEntryBits == 15 || h.mapEntryBits == 16 || h.mapEntryBits == 24
                || h.mapEntryBits == 32));
    // A colour-mapped type without a colour map is refused.
    if (!typeOk || !depthOk || !mapOk || (base == 1 && h.colorMapType != 1)) {
        error = "Not a supported TGA file.";
        return false;
    }
    return CheckDimensions(h.width, h.height, error);
}

// A 15/16-bit A1R5G5B5 value as BGRA.
void Unpack555(std::uint32_t v, std::uint8_t* bgra)
{
    // Scales 5 bits to 8, rounded: 31 gives 255, 16 gives (4080 + 15) / 31 = 132. The top bit is
    // ignored and alpha is always 255.
    bgra[0] = std::uint8_t(((v & 0x1F) * 255 + 15) / 31);
    bgra[1] = std::uint8_t((((v >> 5) & 0x1F) * 255 + 15) / 31);
    bgra[2] = std::uint8_t((((v >> 10) & 0x1F) * 255 + 15) / 31);
    bgra[3] = 255;
}

// Walks the run-length packets of count pixels from pos without writing them; the position
// after the last packet, or 0 when the data ends first.
std::size_t SkipPackets(Bytes data, std::size_t pos, std::size_t count, int pixelBytes)
{
    // A packet byte's low seven bits plus one give the pixel count. With the high bit set, one
    // pixel value follows and is repeated; otherwise n values follow. For example, 0x83 is a run
    // of 4 pixels stored once. Returning 0 cannot be mistaken for a real end, since any packet
    // puts pos past 0.
    std::size_t done = 0;
    while (done < count) {
        if (pos >= data.size())
            return 0;
        const std::uint8_t packet = data[pos++];
        const std::size_t n = (packet & 0x7Fu) + 1;
        const std::size_t bytes = (packet & 0x80) ? std::size_t(pixelBytes) : n * pixelBytes;
        // Compared against the bytes left, so pos + bytes cannot wrap.
        if (bytes > data.size() - pos)
            return 0;
        pos += bytes;
        done += n;
    }
    return pos;
}

// Turns file rows of pixels into picture rows: the colour map, 15/16-bit colours, grey with
// alpha and right-to-left rows go pixel by pixel; plain 8, 24 and 32-bit rows are copied.
class RowWriter
{
public:
    // pixelBytes_ rounds 15 bits up to 2. direct_ holds for 8-bit pictures, where file bytes are
    // already palette indices or grey levels.
    RowWriter(const TgaHeader& h, const std::vector<std::uint8_t>& map, CxImage& image)
        : h_(h)
        , map_(map)
        , image_(image)
        , base_(h.imageType & ~8)
        , pixelBytes_((h.depth + 7) / 8)
        , direct_(image.GetBpp() == 8)
    { }

    // Writes file row fy (0 = first stored).
    void Put(int fy, const std::uint8_t* in)
    {
        // With descriptor bit 0x20 rows are stored top-down. Otherwise the first stored row is the
        // bottom one: fy 0 goes to height - 1.
        const int y = (h_.descriptor & 0x20) ? fy : h_.height - 1 - fy;
        std::uint8_t* out = image_.GetRow(y);
        std::uint8_t* alpha = image_.AlphaIsValid()
            ? image_.AlphaGetPointer() + std::size_t(y) * h_.width
            : nullptr;
        const int width = h_.width;
        // Right-to-left rows: file pixel fx lands at width - 1 - fx, so each pixel goes through
        // PutPixel.
        if (h_.descriptor & 0x10) {
            for (int fx = 0; fx < width; ++fx)
                PutPixel(in + std::size_t(fx) * pixelBytes_, out, alpha, width - 1 - fx);
        } else if (direct_) {
            std::memcpy(out, in, std::size_t(width));
        } else if (base_ == 2 && pixelBytes_ == 3) {
            // The file's blue, green, red bytes are already in the picture's 24-bit order.
            std::memcpy(out, in, std::size_t(width) * 3);
        } else if (base_ == 2 && pixelBytes_ == 4) {
            // 32-bit pixels lose their fourth byte here. It goes to the alpha plane only when one
            // was created.
            for (int x = 0; x < width; ++x) {
                out[3 * x] = in[4 * x];
                out[3 * x + 1] = in[4 * x + 1];
                out[3 * x + 2] = in[4 * x + 2];
            }
            for (int x = 0; alpha && x < width; ++x)
                alpha[x] = in[4 * x + 3];
        } else {
            for (int x = 0; x < width; ++x)
                PutPixel(in + std::size_t(x) * pixelBytes_, out, alpha, x);
        }
    }

private:
    void PutPixel(const std::uint8_t* p, std::uint8_t* out, std::uint8_t* alpha, int x) const
    {
        if (direct_) {
            out[x] = p[0];
            return;
        }
        std::uint8_t bgra[4] = {0, 0, 0, 255};
        if (base_ == 1) {
            // The 8 or 16-bit value is offset by mapFirst. An index outside the map leaves the
            // pixel opaque black.
            const int index = (pixelBytes_ == 2 ? (p[0] | (p[1] << 8)) : p[0]) - h_.mapFirst;
            if (index >= 0 && index < h_.mapLength)
                std::memcpy(bgra, map_.data() + std::size_t(index) * 4, 4);
        } else if (base_ == 3) {
            // Only 16-bit grey reaches here, since 8-bit grey is direct_: first byte grey, second
            // alpha.
            bgra[0] = bgra[1] = bgra[2] = p[0];
            bgra[3] = p[1];
        } else if (pixelBytes_ == 2) {
            Unpack555(p[0] | (p[1] << 8), bgra);
        } else {
            // 24 or 32-bit blue, green, red (and alpha). A 24-bit pixel keeps alpha 255.
            std::memcpy(bgra, p, std::size_t(pixelBytes_));
        }
        std::memcpy(out + 3 * x, bgra, 3);
        if (alpha)
            alpha[x] = bgra[3];
    }

    const TgaHeader& h_;
    const std::vector<std::uint8_t>& map_;
    CxImage& image_;
    int base_;
    int pixelBytes_;
    bool direct_; // indexed or grey: the file's bytes are the picture's
};

} // namespace

bool SniffTga(Bytes data)
{
    TgaHeader h;
    std::string ignored;
    if (!ReadHeader(data, h, ignored))
        return false;
    // No signature: the footer, or data that is exactly one picture's worth after the colour
    // map (the plain pixels, or run-length packets that cover every pixel and end the file).
    static constexpr char kFooter[] = "TRUEVISION-XFILE.";
    // Only the 17 characters before the file's last byte are compared.
    if (data.size() >= 26 && std::memcmp(data.data() + data.size() - 18, kFooter, 17) == 0)
        return true;
    const int pixelBytes = (h.depth + 7) / 8;
    const std::size_t pixels = std::size_t(h.width) * h.height;
    const std::size_t map
        = h.colorMapType ? std::size_t(h.mapLength) * ((h.mapEntryBits + 7) / 8) : 0;
    // The pixels start after the header, the id field and the colour map. For example, 256 entries
    // of 24 bits give 18 + 0 + 768 = 786.
    const std::size_t start = 18 + h.idLength + map;
    if ((h.imageType & 8) == 0)
        return data.size() == start + pixels * pixelBytes;
    // start < size keeps SkipPackets' 0 failure from matching an empty end.
    return start < data.size() && SkipPackets(data, start, pixels, pixelBytes) == data.size();
}

bool ProbeTga(Bytes data, CxImageProbe& probe, std::string& error)
{
    TgaHeader h;
    if (!ReadHeader(data, h, error))
        return false;
    probe.width = h.width;
    probe.height = h.height;
    // This is the file's depth, such as 15 or 16, not the bpp of the decoded picture.
    probe.bpp = h.depth;
    return true;
}

bool DecodeTga(Bytes data, CxImage& image, const DecodeRequest&, std::string& error)
{
    TgaHeader h;
    if (!ReadHeader(data, h, error))
        return false;
    ByteReader r(data);
    // The reader is placed past the header and the id field, at the colour map.
    r.seek(18);
    r.skip(std::size_t(h.idLength));

    // The colour map, as BGRA, indexed from mapFirst.
    std::vector<std::uint8_t> map;
    if (h.colorMapType == 1) {
        const int entryBytes = (h.mapEntryBits + 7) / 8;
        const auto raw = r.bytes(std::size_t(h.mapLength) * entryBytes);
        if (!r.ok()) {
            error = "The TGA colour map is truncated.";
            return false;
        }
        // The map is kept as 4 bytes per entry, blue, green, red, alpha, whatever the file's entry
        // size.
        map.resize(std::size_t(h.mapLength) * 4);
        for (int i = 0; i < h.mapLength; ++i) {
            const std::uint8_t* p = raw.data() + std::size_t(i) * entryBytes;
            std::uint8_t* o = map.data() + std::size_t(i) * 4;
            if (entryBytes == 2)
                Unpack555(p[0] | (p[1] << 8), o);
            else {
                o[0] = p[0];
                o[1] = p[1];
                o[2] = p[2];
                o[3] = entryBytes == 4 ? p[3] : 255;
            }
        }
    }

    const int base = h.imageType & ~8;
    const bool rle = (h.imageType & 8) != 0;
    const int pixelBytes = (h.depth + 7) / 8;
    const std::size_t count = std::size_t(h.width) * h.height;
    const std::size_t rowBytes = std::size_t(h.width) * pixelBytes;
    // A run packet of 1 + pixelBytes bytes gives at most 128 pixels.
    const std::size_t needed = rle ? (count + 127) / 128 * (1 + pixelBytes) : count * pixelBytes;
    if (r.remaining() < needed) {
        error = "The TGA pixel data is truncated.";
        return false;
    }

    // A palette picture only when every mapped index fits 0..255. mapFirst 10 with mapLength 250
    // reaches 260, so the map is expanded to 24-bit instead.
    const bool indexed = base == 1 && h.depth == 8 && h.mapFirst + h.mapLength <= 256;
    const bool grey = base == 3 && h.depth == 8;
    if (!CxImageAccess::CreateUninitialized(
            image, h.width, h.height, indexed || grey ? 8 : 24, error))
        return false;
    image.SetFileBpp(h.depth);
    // The descriptor's low four bits count alpha bits, and 16-bit grey carries alpha. Pictures
    // decoded to 8 bits get no alpha plane.
    const bool wantsAlpha = (h.descriptor & 0x0F) != 0 || (base == 3 && h.depth == 16);
    if (!indexed && !grey && wantsAlpha && !CxImageAccess::CreateAlpha(image, error))
        return false;
    if (indexed) {
        // Palette slots outside mapFirst..mapFirst + mapLength keep their default value.
        std::vector<CxRgbQuad> colors(256);
        for (int i = 0; i < h.mapLength; ++i) {
            const std::uint8_t* c = map.data() + std::size_t(i) * 4;
            colors[std::size_t(h.mapFirst + i)] = {c[0], c[1], c[2], 0};
        }
        image.SetPalette(colors);
    }

    RowWriter writer(h, map, image);
    if (!rle) {
        // The needed check above ensures every row lies within data.
        const std::uint8_t* pixels = data.data() + r.pos();
        for (int fy = 0; fy < h.height; ++fy)
            writer.Put(fy, pixels + std::size_t(fy) * rowBytes);
    } else {
        // Packets may run on from one row into the next, so they fill a row buffer that is
        // written out whenever it is full.
        Buffer<std::uint8_t> row;
        if (!row.Allocate(rowBytes))
            return NotEnoughMemory(h.width, h.height, error);
        std::size_t filled = 0; // bytes of the current row
        int fy = 0;
        while (fy < h.height) {
            // A packet cut short by the end of data stops the loop; the row count then reports
            // truncation.
            const std::uint8_t packet = r.u8();
            std::size_t n = (packet & 0x7Fu) + 1;
            const bool run = (packet & 0x80) != 0;
            const auto values = r.bytes(run ? std::size_t(pixelBytes) : n * pixelBytes);
            if (!r.ok())
                break;
            const std::uint8_t* in = values.data();
            // Packet pixels beyond the last row are dropped.
            while (n > 0 && fy < h.height) {
                // Pixels of this packet that fit the rest of the row. With rowBytes 30, filled 24
                // and n 5, 2 are taken and 3 carry into the next row.
                const std::size_t take = std::min(n, (rowBytes - filled) / pixelBytes);
                if (run) {
                    for (std::size_t i = 0; i < take; ++i, filled += pixelBytes)
                        std::memcpy(row.data() + filled, in, std::size_t(pixelBytes));
                } else {
                    std::memcpy(row.data() + filled, in, take * pixelBytes);
                    filled += take * pixelBytes;
                    in += take * pixelBytes;
                }
                n -= take;
                if (filled == rowBytes) {
                    writer.Put(fy++, row.data());
                    filled = 0;
                }
            }
        }
        if (fy < h.height) {
            error = "The TGA run-length data is truncated.";
            return false;
        }
    }
    // Many writers leave the alpha bytes 0 although they declare them.
    if (image.AlphaIsValid()) {
        const std::uint8_t* a = image.AlphaGetPointer();
        // count covers the whole alpha plane; when it is all zero the picture is kept opaque
        // instead.
        if (std::all_of(a, a + count, [](std::uint8_t v) { return v == 0; }))
            image.AlphaDelete();
    }
    return true;
}

bool EncodeTga(
    const CxImage& image, std::vector<std::uint8_t>& out, std::string& error, std::string&)
{
    const int width = image.GetWidth(), height = image.GetHeight();
    // The header stores width and height in 16 bits.
    if (width > 0xFFFF || height > 0xFFFF) {
        error = "The picture is too large for a TGA file.";
        return false;
    }
    // Grey with alpha is saved as 32-bit colour, not as type 3.
    const bool grey = image.IsGrayScale() && !image.AlphaIsValid();
    // An 8-bit colour picture without alpha is saved colour-mapped (type 1); one with alpha is
    // saved as 32-bit.
    const bool indexed = image.GetBpp() == 8 && !grey && !image.AlphaIsValid();
    const bool alpha = image.AlphaIsValid();
    const int depth = grey || indexed ? 8 : (alpha ? 32 : 24);
    out.clear();
    out.push_back(0);
    // id length 0, then colour map type and image type.
    out.push_back(indexed ? 1 : 0);
    out.push_back(indexed ? 1 : (grey ? 3 : 2));
    PutLe16(out, 0);
    // The map starts at 0 with 256 entries of 24 bits, followed by four zero origin bytes.
    PutLe16(out, indexed ? 256 : 0);
    out.push_back(indexed ? 24 : 0);
    PutLe32(out, 0);
    PutLe16(out, std::uint32_t(width));
    PutLe16(out, std::uint32_t(height));
    out.push_back(std::uint8_t(depth));
    // 8 alpha bits. Bit 0x20 stays clear, so rows are stored bottom-up, hence the loop from the
    // last row.
    out.push_back(alpha ? 8 : 0); // bottom-left origin
    if (indexed) {
        // Blue, green, red per entry, 3 bytes to match the 24-bit entry size in the header.
        for (const auto& c : image.GetPalette()) {
            out.push_back(c.blue);
            out.push_back(c.green);
            out.push_back(c.red);
        }
    }
    // Sized for 4 bytes per pixel; 24-bit rows use only the first width x 3.
    std::vector<std::uint8_t> row(std::size_t(width) * 4);
    for (int y = height - 1; y >= 0; --y) {
        if (depth == 8) {
            out.insert(out.end(), image.GetRow(y), image.GetRow(y) + width);
        } else if (depth == 24) {
            ComposeBgr(image, y, row.data());
            out.insert(out.end(), row.begin(), row.begin() + std::ptrdiff_t(width) * 3);
        } else {
            ComposeBgra(image, y, row.data());
            out.insert(out.end(), row.begin(), row.begin() + std::ptrdiff_t(width) * 4);
        }
    }
    return true;
}

} // namespace imagekit
