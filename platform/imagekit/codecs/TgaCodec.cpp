// TGA reader (colour-mapped, true-colour and grey, plain or run-length encoded, any
// origin) and writer (uncompressed, bottom-left origin).
#include "platform/imagekit/codecs/ByteReader.h"
#include "platform/imagekit/codecs/Codecs.h"

#include <cstring>

namespace imagekit {
namespace {

struct TgaHeader
{
    int idLength = 0, colorMapType = 0, imageType = 0;
    int mapFirst = 0, mapLength = 0, mapEntryBits = 0;
    int width = 0, height = 0, depth = 0, descriptor = 0;
};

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
    if (!typeOk || !depthOk || !mapOk || (base == 1 && h.colorMapType != 1)) {
        error = "Not a supported TGA file.";
        return false;
    }
    return CheckDimensions(h.width, h.height, error);
}

// A 15/16-bit A1R5G5B5 value as BGRA.
void Unpack555(std::uint32_t v, std::uint8_t* bgra)
{
    bgra[0] = std::uint8_t(((v & 0x1F) * 255 + 15) / 31);
    bgra[1] = std::uint8_t((((v >> 5) & 0x1F) * 255 + 15) / 31);
    bgra[2] = std::uint8_t((((v >> 10) & 0x1F) * 255 + 15) / 31);
    bgra[3] = 255;
}

} // namespace

bool SniffTga(Bytes data)
{
    TgaHeader h;
    std::string ignored;
    if (!ReadHeader(data, h, ignored))
        return false;
    // No signature: insist that the uncompressed data fits exactly or the footer is there.
    static constexpr char kFooter[] = "TRUEVISION-XFILE.";
    if (data.size() >= 26 && std::memcmp(data.data() + data.size() - 18, kFooter, 17) == 0)
        return true;
    const std::size_t pixels = std::size_t(h.width) * h.height * ((h.depth + 7) / 8);
    const std::size_t map
        = h.colorMapType ? std::size_t(h.mapLength) * ((h.mapEntryBits + 7) / 8) : 0;
    return (h.imageType & 8) == 0 && data.size() == 18 + h.idLength + map + pixels;
}

bool ProbeTga(Bytes data, CxImageProbe& probe, std::string& error)
{
    TgaHeader h;
    if (!ReadHeader(data, h, error))
        return false;
    probe.width = h.width;
    probe.height = h.height;
    probe.bpp = h.depth;
    return true;
}

bool DecodeTga(Bytes data, CxImage& image, const DecodeRequest&, std::string& error)
{
    TgaHeader h;
    if (!ReadHeader(data, h, error))
        return false;
    ByteReader r(data);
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
    // A run packet of 1 + pixelBytes bytes gives at most 128 pixels.
    const std::size_t needed = rle ? (count + 127) / 128 * (1 + pixelBytes) : count * pixelBytes;
    if (r.remaining() < needed) {
        error = "The TGA pixel data is truncated.";
        return false;
    }
    std::vector<std::uint8_t> raw(count * pixelBytes);
    if (!rle) {
        std::memcpy(raw.data(), r.bytes(raw.size()).data(), raw.size());
    } else {
        std::size_t done = 0;
        while (done < count) {
            const std::uint8_t packet = r.u8();
            const std::size_t n = std::min<std::size_t>((packet & 0x7F) + 1, count - done);
            if (packet & 0x80) {
                const auto value = r.bytes(std::size_t(pixelBytes));
                if (!r.ok())
                    break;
                for (std::size_t i = 0; i < n; ++i)
                    std::memcpy(raw.data() + (done + i) * pixelBytes, value.data(),
                        std::size_t(pixelBytes));
            } else {
                const auto values = r.bytes(n * pixelBytes);
                if (!r.ok())
                    break;
                std::memcpy(raw.data() + done * pixelBytes, values.data(), values.size());
            }
            done += n;
        }
        if (done < count) {
            error = "The TGA run-length data is truncated.";
            return false;
        }
    }

    const bool indexed = base == 1 && h.depth == 8 && h.mapFirst + h.mapLength <= 256;
    const bool grey = base == 3 && h.depth == 8;
    if (!CxImageAccess::CreateUninitialized(
            image, h.width, h.height, indexed || grey ? 8 : 24, error))
        return false;
    image.SetFileBpp(h.depth);
    std::vector<std::uint8_t> alpha;
    const bool wantsAlpha = (h.descriptor & 0x0F) != 0 || (base == 3 && h.depth == 16);
    if (!indexed && !grey && wantsAlpha)
        alpha.resize(count);
    bool anyAlpha = false;
    if (indexed) {
        std::vector<CxRgbQuad> colors(256);
        for (int i = 0; i < h.mapLength; ++i) {
            const std::uint8_t* c = map.data() + std::size_t(i) * 4;
            colors[std::size_t(h.mapFirst + i)] = {c[0], c[1], c[2], 0};
        }
        image.SetPalette(colors);
    }

    const bool rightToLeft = (h.descriptor & 0x10) != 0;
    const bool topDown = (h.descriptor & 0x20) != 0;
    for (int fy = 0; fy < h.height; ++fy) {
        const int y = topDown ? fy : h.height - 1 - fy;
        std::uint8_t* out = image.GetRow(y);
        for (int fx = 0; fx < h.width; ++fx) {
            const int x = rightToLeft ? h.width - 1 - fx : fx;
            const std::uint8_t* p = raw.data() + (std::size_t(fy) * h.width + fx) * pixelBytes;
            if (indexed || grey) {
                out[x] = p[0];
                continue;
            }
            std::uint8_t bgra[4] = {0, 0, 0, 255};
            if (base == 1) {
                const int index = (pixelBytes == 2 ? (p[0] | (p[1] << 8)) : p[0]) - h.mapFirst;
                if (index >= 0 && index < h.mapLength)
                    std::memcpy(bgra, map.data() + std::size_t(index) * 4, 4);
            } else if (base == 3) {
                bgra[0] = bgra[1] = bgra[2] = p[0];
                bgra[3] = p[1];
            } else if (pixelBytes == 2) {
                Unpack555(p[0] | (p[1] << 8), bgra);
            } else {
                std::memcpy(bgra, p, std::size_t(pixelBytes));
            }
            std::memcpy(out + 3 * x, bgra, 3);
            if (!alpha.empty()) {
                alpha[std::size_t(y) * h.width + x] = bgra[3];
                anyAlpha |= bgra[3] != 0;
            }
        }
    }
    // Many writers leave the alpha bytes 0 although they declare them.
    if (anyAlpha) {
        image.AlphaCreate();
        std::memcpy(image.AlphaGetPointer(), alpha.data(), alpha.size());
    }
    return true;
}

bool EncodeTga(
    const CxImage& image, std::vector<std::uint8_t>& out, std::string& error, std::string&)
{
    const int width = image.GetWidth(), height = image.GetHeight();
    if (width > 0xFFFF || height > 0xFFFF) {
        error = "The picture is too large for a TGA file.";
        return false;
    }
    const bool grey = image.IsGrayScale() && !image.AlphaIsValid();
    const bool indexed = image.GetBpp() == 8 && !grey && !image.AlphaIsValid();
    const bool alpha = image.AlphaIsValid();
    const int depth = grey || indexed ? 8 : (alpha ? 32 : 24);
    out.clear();
    out.push_back(0);
    out.push_back(indexed ? 1 : 0);
    out.push_back(indexed ? 1 : (grey ? 3 : 2));
    PutLe16(out, 0);
    PutLe16(out, indexed ? 256 : 0);
    out.push_back(indexed ? 24 : 0);
    PutLe32(out, 0);
    PutLe16(out, std::uint32_t(width));
    PutLe16(out, std::uint32_t(height));
    out.push_back(std::uint8_t(depth));
    out.push_back(alpha ? 8 : 0); // bottom-left origin
    if (indexed) {
        for (const auto& c : image.GetPalette()) {
            out.push_back(c.blue);
            out.push_back(c.green);
            out.push_back(c.red);
        }
    }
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
