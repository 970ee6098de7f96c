// PGX (the JPEG 2000 test format: one grey component, 1 to 16 bits, signed or unsigned,
// either byte order) reader and writer (8-bit unsigned, big-endian).
#include "platform/imagekit/codecs/Codecs.h"

#include <cctype>
#include <cstring>

namespace imagekit {
namespace {

// Holds the result of parsing the text header; dataOffset is the first sample byte, just past the
// newline.
struct PgxHeader
{
    bool bigEndian = true, isSigned = false;
    int depth = 0;
    std::uint32_t width = 0, height = 0;
    std::size_t dataOffset = 0;
};

// Both lambdas advance the shared pos through the header, and error is set on every false return.
bool ReadHeader(Bytes data, PgxHeader& h, std::string& error)
{
    // "PG ML + 8 640 480\n": byte order, optional sign, depth, width, height.
    std::size_t pos = 0;
    auto space = [&] {
        while (pos < data.size() && (data[pos] == ' ' || data[pos] == '\t'))
            ++pos;
    };
    // At most nine digits are read, so v stays below 10^9 and cannot overflow 32 bits. A tenth
    // digit makes the parse fail rather than stop early.
    auto number = [&](std::uint32_t& v) {
        space();
        std::size_t digits = 0;
        v = 0;
        while (pos < data.size() && std::isdigit(data[pos]) && digits < 9) {
            v = v * 10 + (data[pos++] - '0');
            ++digits;
        }
        return digits > 0 && (pos >= data.size() || !std::isdigit(data[pos]));
    };
    if (data.size() < 6 || data[0] != 'P' || data[1] != 'G') {
        error = "Not a PGX file.";
        return false;
    }
    pos = 2;
    space();
    // ML means big-endian samples and LM means little-endian.
    if (pos + 2 > data.size()
        || !((data[pos] == 'M' && data[pos + 1] == 'L')
            || (data[pos] == 'L' && data[pos + 1] == 'M'))) {
        error = "Not a PGX file.";
        return false;
    }
    h.bigEndian = data[pos] == 'M';
    pos += 2;
    space();
    // A missing sign means the samples are unsigned.
    if (pos < data.size() && (data[pos] == '+' || data[pos] == '-')) {
        h.isSigned = data[pos] == '-';
        ++pos;
    }
    std::uint32_t depth = 0;
    if (!number(depth) || !number(h.width) || !number(h.height)) {
        error = "The PGX header is damaged.";
        return false;
    }
    space();
    // A carriage return before the newline is tolerated.
    if (pos < data.size() && data[pos] == '\r')
        ++pos;
    if (pos >= data.size() || data[pos] != '\n' || depth < 1 || depth > 16) {
        error = "Unsupported PGX header.";
        return false;
    }
    h.depth = int(depth);
    h.dataOffset = pos + 1;
    return CheckDimensions(h.width, h.height, error);
}

} // namespace

// Only the magic and a following blank are checked here; ProbePgx and DecodePgx validate the full
// header.
bool SniffPgx(Bytes data)
{
    return data.size() >= 6 && data[0] == 'P' && data[1] == 'G'
        && (data[2] == ' ' || data[2] == '\t');
}

bool ProbePgx(Bytes data, CxImageProbe& probe, std::string& error)
{
    PgxHeader h;
    if (!ReadHeader(data, h, error))
        return false;
    probe.width = int(h.width);
    probe.height = int(h.height);
    probe.bpp = h.depth;
    return true;
}

bool DecodePgx(Bytes data, CxImage& image, const DecodeRequest&, std::string& error)
{
    PgxHeader h;
    if (!ReadHeader(data, h, error))
        return false;
    // Depths of 9 to 16 bits take two bytes per sample.
    const int bytes = h.depth > 8 ? 2 : 1;
    // dataOffset never exceeds the size, because ReadHeader succeeds only when a newline sits at
    // pos.
    if (data.size() - h.dataOffset < std::size_t(h.width) * h.height * bytes) {
        error = "The PGX pixel data is truncated.";
        return false;
    }
    if (!CxImageAccess::CreateUninitialized(image, int(h.width), int(h.height), 8, error))
        return false;
    image.SetFileBpp(h.depth);
    // For depth 12 the mask is 0xFFF, which clears any bits above the depth and is also the
    // largest sample handed to ScaleToByte.
    const std::uint32_t mask = (1u << h.depth) - 1;
    const std::uint8_t* p = data.data() + h.dataOffset;
    for (std::uint32_t y = 0; y < h.height; ++y) {
        std::uint8_t* out = image.GetRow(int(y));
        for (std::uint32_t x = 0; x < h.width; ++x, p += bytes) {
            std::uint32_t v
                = bytes == 1 ? p[0] : (h.bigEndian ? (p[0] << 8) | p[1] : (p[1] << 8) | p[0]);
            v &= mask;
            // Signed samples are shifted so the most negative value becomes 0.
            if (h.isSigned)
                v = (v ^ (1u << (h.depth - 1))) & mask;
            // Signed example at depth 8: 0x80 (-128) becomes 0 and 0x7F (127) becomes 0xFF before
            // scaling.
            out[x] = ScaleToByte(v, mask);
        }
    }
    return true;
}

bool EncodePgx(
    const CxImage& image, std::vector<std::uint8_t>& out, std::string&, std::string& warning)
{
    const int width = image.GetWidth(), height = image.GetHeight();
    // The writer always declares unsigned 8-bit big-endian samples.
    const std::string header
        = "PG ML + 8 " + std::to_string(width) + " " + std::to_string(height) + "\n";
    out.assign(header.begin(), header.end());
    const bool grey = image.IsGrayScale();
    if (!grey)
        warning = "The picture was saved as grey levels for PGX.";
    for (int y = 0; y < height; ++y) {
        if (grey) {
            // A grey picture holds one level per byte, so its rows are copied as they stand.
            out.insert(out.end(), image.GetRow(y), image.GetRow(y) + width);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const CxRgbQuad c = image.GetPixelColor(x, y);
            // The weights are 299, 587 and 114 per thousand, with 500 added to round. Pure red 255
            // gives (76245 + 500) / 1000 = 76.
            out.push_back(std::uint8_t((c.red * 299 + c.green * 587 + c.blue * 114 + 500) / 1000));
        }
    }
    return true;
}

} // namespace imagekit
