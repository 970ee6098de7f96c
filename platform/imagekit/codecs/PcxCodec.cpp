// PCX reader (1, 2, 4 and 8 bits per plane; 1, 3 or 4 planes; run-length encoded or plain)
// and writer (8-bit palette or 24-bit in three planes, run-length encoded).
#include "platform/imagekit/codecs/ByteReader.h"
#include "platform/imagekit/codecs/Codecs.h"

#include <cstring>

namespace imagekit {
namespace {

struct PcxHeader
{
    int version = 0, encoding = 0, bitsPerPlane = 0;
    int width = 0, height = 0, planes = 0, bytesPerLine = 0;
    std::uint8_t egaPalette[48] = {};
};

bool ReadHeader(Bytes data, PcxHeader& h, std::string& error)
{
    ByteReader r(data);
    if (r.u8() != 0x0A) {
        error = "Not a PCX file.";
        return false;
    }
    h.version = r.u8();
    h.encoding = r.u8();
    h.bitsPerPlane = r.u8();
    const int xMin = r.le16(), yMin = r.le16(), xMax = r.le16(), yMax = r.le16();
    r.skip(4);
    const auto palette = r.bytes(48);
    r.skip(1);
    h.planes = r.u8();
    h.bytesPerLine = r.le16();
    // The size test also guarantees that the pixel data offset of 128 lies inside the file, so
    // DecodePcx can subtract 128 from the size without wrapping.
    if (!r.ok() || data.size() < 128) {
        error = "The PCX header is truncated.";
        return false;
    }
    std::memcpy(h.egaPalette, palette.data(), 48);
    // The window corners are inclusive, so xMin 0 and xMax 639 give a width of 640.
    h.width = xMax - xMin + 1;
    h.height = yMax - yMin + 1;
    const int bits = h.bitsPerPlane * h.planes;
    const bool layoutOk = (h.planes == 1
                              && (h.bitsPerPlane == 1 || h.bitsPerPlane == 2 || h.bitsPerPlane == 4
                                  || h.bitsPerPlane == 8))
        || (h.bitsPerPlane == 1 && (h.planes == 2 || h.planes == 3 || h.planes == 4))
        || (h.bitsPerPlane == 8 && (h.planes == 3 || h.planes == 4));
    // Together with layoutOk, the accepted total depths are 1, 2, 4 and 8 with one plane; 2, 3 and
    // 4 with one bit in several planes; and 24 and 32 with 8-bit planes.
    if ((h.version > 5 || h.encoding > 1) || !layoutOk || bits > 32) {
        error = "Unsupported PCX layout.";
        return false;
    }
    if (!CheckDimensions(h.width, h.height, error))
        return false;
    // Worked example: width 641 at 1 bit per plane needs (641 + 7) / 8 = 81 bytes, so a
    // bytesPerLine from 81 to 97 is accepted.
    const int needed = (h.width * h.bitsPerPlane + 7) / 8;
    // Writers pad lines to an even length; anything far longer is a forged header.
    if (h.bytesPerLine < needed || h.bytesPerLine > needed + 16) {
        error = "The PCX line length does not match the picture width.";
        return false;
    }
    return true;
}

} // namespace

// The cheap size and magic tests come first, and a positive answer still needs the full header
// validation.
bool SniffPcx(Bytes data)
{
    PcxHeader h;
    std::string ignored;
    return data.size() >= 128 && data[0] == 0x0A && ReadHeader(data, h, ignored);
}

bool ProbePcx(Bytes data, CxImageProbe& probe, std::string& error)
{
    PcxHeader h;
    if (!ReadHeader(data, h, error))
        return false;
    probe.width = h.width;
    probe.height = h.height;
    // This is the file's total depth, for example 8 bits in 3 planes gives 24.
    probe.bpp = h.bitsPerPlane * h.planes;
    return true;
}

bool DecodePcx(Bytes data, CxImage& image, const DecodeRequest&, std::string& error)
{
    PcxHeader h;
    if (!ReadHeader(data, h, error))
        return false;
    // Each scan line holds all of its planes one after another, each bytesPerLine long, so plane p
    // of row y starts at y * lineBytes + p * bytesPerLine.
    const std::size_t lineBytes = std::size_t(h.bytesPerLine) * h.planes;
    const std::size_t total = lineBytes * h.height;
    // A run (2 bytes) expands to at most 63 bytes.
    const std::size_t payload = data.size() - 128;
    // This check rejects a payload that cannot possibly fill total before any allocation happens.
    // Two run bytes give at most 63, so each payload byte yields under 32, and plain data yields
    // exactly one byte per byte.
    if ((h.encoding == 1 && total > payload * 32) || (h.encoding == 0 && total > payload)) {
        error = "The PCX pixel data is truncated.";
        return false;
    }
    // Plain files are read where they lie; run-length data is expanded first.
    Buffer<std::uint8_t> expanded;
    const std::uint8_t* planes = data.data() + 128;
    if (h.encoding == 1) {
        if (!expanded.Allocate(total))
            return NotEnoughMemory(h.width, h.height, error);
        ByteReader r(data);
        r.seek(128);
        // A byte with both top bits set is a count in its low six bits followed by the value, and
        // any other byte is a literal. Runs may cross lines and planes, so the whole picture is
        // expanded as one stream.
        std::size_t done = 0;
        while (done < total) {
            std::uint8_t b = r.u8();
            std::size_t n = 1;
            if ((b & 0xC0) == 0xC0) {
                n = b & 0x3F;
                b = r.u8();
            }
            // If the reader fails in the middle of a run, that run is dropped, which leaves done
            // short so the check below reports truncation.
            if (!r.ok())
                break;
            // A run that overshoots the end is cut, so an overlong final run is accepted.
            n = std::min(n, total - done);
            std::memset(expanded.data() + done, b, n);
            done += n;
        }
        if (done < total) {
            error = "The PCX run-length data is truncated.";
            return false;
        }
        planes = expanded.data();
    }

    // Only three or four 8-bit planes make a 24-bit picture; every other layout becomes an 8-bit
    // indexed picture.
    const bool colour = h.bitsPerPlane == 8 && h.planes >= 3;
    if (!CxImageAccess::CreateUninitialized(image, h.width, h.height, colour ? 24 : 8, error))
        return false;
    image.SetFileBpp(h.bitsPerPlane * h.planes);
    if (!colour) {
        std::vector<CxRgbQuad> colors(256);
        const int bits = h.bitsPerPlane * h.planes;
        if (bits == 8) {
            // The 256-colour palette follows a 0x0C marker at the end of the file.
            if (data.size() >= 128 + 769 && data[data.size() - 769] == 0x0C) {
                const std::uint8_t* p = data.data() + data.size() - 768;
                for (int i = 0; i < 256; ++i)
                    colors[std::size_t(i)] = {p[3 * i + 2], p[3 * i + 1], p[3 * i], 0};
            } else {
                for (int i = 0; i < 256; ++i)
                    colors[std::size_t(i)] = {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0};
            }
        } else if (bits == 1) {
            // With two colours, index 0 keeps the entry the vector was built with and index 1
            // becomes white.
            colors[1] = {255, 255, 255, 0};
        } else {
            // Totals of 2 to 4 bits take their colours from the 16 entries held in the header.
            for (int i = 0; i < 16; ++i)
                colors[std::size_t(i)]
                    = {h.egaPalette[3 * i + 2], h.egaPalette[3 * i + 1], h.egaPalette[3 * i], 0};
        }
        image.SetPalette(colors);
    }
    // A fourth 8-bit plane is alpha; AlphaGetPointer is then non-null and receives width bytes per
    // row.
    if (colour && h.planes == 4 && !CxImageAccess::CreateAlpha(image, error))
        return false;
    std::uint8_t* alpha = image.AlphaGetPointer();
    for (int y = 0; y < h.height; ++y) {
        const std::uint8_t* line = planes + std::size_t(y) * lineBytes;
        std::uint8_t* out = image.GetRow(y);
        for (int x = 0; x < h.width; ++x) {
            if (colour) {
                // The file's planes are red, green, blue and alpha, while the picture row stores
                // blue first.
                out[3 * x + 2] = line[x];
                out[3 * x + 1] = line[h.bytesPerLine + x];
                out[3 * x] = line[2 * h.bytesPerLine + x];
                if (alpha)
                    alpha[std::size_t(y) * h.width + x] = line[3 * h.bytesPerLine + x];
                continue;
            }
            // Pixels are packed most significant bits first. With 4 bits per plane and x = 3, bit
            // is 12, so byte 1 is shifted by 8 - 4 - 4 = 0 and its low nibble is taken. With one
            // bit in four planes, plane p supplies bit p of the index.
            int index = 0;
            for (int p = 0; p < h.planes; ++p) {
                const std::uint8_t* plane = line + std::size_t(p) * h.bytesPerLine;
                const std::size_t bit = std::size_t(x) * h.bitsPerPlane;
                const int value = (plane[bit >> 3] >> (8 - h.bitsPerPlane - (bit & 7)))
                    & ((1 << h.bitsPerPlane) - 1);
                index |= value << (p * h.bitsPerPlane);
            }
            out[x] = std::uint8_t(index);
        }
    }
    return true;
}

bool EncodePcx(
    const CxImage& image, std::vector<std::uint8_t>& out, std::string& error, std::string&)
{
    const int width = image.GetWidth(), height = image.GetHeight();
    // The header stores width - 1 and height - 1 in 16-bit fields.
    if (width > 0xFFFF || height > 0xFFFF) {
        error = "The picture is too large for a PCX file.";
        return false;
    }
    // Any depth other than 8 is written as three 8-bit planes taken from 3-byte pixels.
    const bool indexed = image.GetBpp() == 8;
    const int planes = indexed ? 1 : 3;
    // Lines are padded to an even length, so a width of 5 gives 6.
    const int bytesPerLine = (width + 1) & ~1;
    // The header holds version 5, encoding 1 (run-length) and 8 bits per plane, and leaves the
    // window origin at zero.
    out.assign(128, 0);
    out[0] = 0x0A;
    out[1] = 5;
    out[2] = 1;
    out[3] = 8;
    auto put16 = [&](std::size_t at, int v) {
        out[at] = std::uint8_t(v);
        out[at + 1] = std::uint8_t(v >> 8);
    };
    put16(8, width - 1);
    put16(10, height - 1);
    // These are the two 16-bit fields that ReadHeader skips.
    put16(12, 72);
    put16(14, 72);
    out[65] = std::uint8_t(planes);
    put16(66, bytesPerLine);
    put16(68, 1);

    std::vector<std::uint8_t> line(std::size_t(bytesPerLine) * planes);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = image.GetRow(y);
        // The line is cleared for every row, so padding past the width is always zero.
        std::fill(line.begin(), line.end(), 0);
        for (int x = 0; x < width; ++x) {
            if (indexed) {
                line[std::size_t(x)] = in[x];
            } else {
                line[std::size_t(x)] = in[3 * x + 2];
                line[std::size_t(bytesPerLine + x)] = in[3 * x + 1];
                line[std::size_t(2 * bytesPerLine + x)] = in[3 * x];
            }
        }
        // Runs never cross a plane's line; a byte of 0xC0 or more is always a run.
        for (int p = 0; p < planes; ++p) {
            const std::uint8_t* s = line.data() + std::size_t(p) * bytesPerLine;
            // Worked example: bytes 7, 7, 7, 200 become C3 07 C1 C8, a run of three sevens and
            // then 200 as a one-byte run, because a literal of 0xC0 or more would be read as a
            // count.
            for (int i = 0; i < bytesPerLine;) {
                int n = 1;
                while (i + n < bytesPerLine && n < 63 && s[i + n] == s[i])
                    ++n;
                if (n > 1 || (s[i] & 0xC0) == 0xC0)
                    out.push_back(std::uint8_t(0xC0 | n));
                out.push_back(s[i]);
                i += n;
            }
        }
    }
    if (indexed) {
        // The palette is written as red, green, blue bytes after the marker, which is where
        // DecodePcx looks for it, 769 bytes before the end.
        out.push_back(0x0C);
        for (const auto& c : image.GetPalette()) {
            out.push_back(c.red);
            out.push_back(c.green);
            out.push_back(c.blue);
        }
    }
    return true;
}

} // namespace imagekit
