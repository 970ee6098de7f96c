// SKA reader and writer. No public description of the format exists; it is taken as an
// 8-bit palette picture: little-endian 16-bit width and height, a depth exponent byte
// (3 = 8 bits), four reserved bytes, 256 palette entries of red, green, blue, then rows
// top-down without padding.
#include "platform/imagekit/codecs/ByteReader.h"
#include "platform/imagekit/codecs/Codecs.h"

#include <cstring>

namespace imagekit {
namespace {

// Two size fields, the exponent byte and four reserved bytes, as ReadHeader reads them; the
// palette follows.
constexpr std::size_t kHeaderBytes = 9;
constexpr std::size_t kPaletteBytes = 256 * 3;

// Shared by probe and decode. It fails when the data ends inside the header or the exponent is not
// 3, then leaves size limits to CheckDimensions.
bool ReadHeader(Bytes data, int& width, int& height, std::string& error)
{
    ByteReader r(data);
    width = r.le16();
    height = r.le16();
    const int exponent = r.u8();
    r.skip(4);
    if (!r.ok() || exponent != 3) {
        error = "Not a supported SKA file.";
        return false;
    }
    return CheckDimensions(width, height, error);
}

} // namespace

bool ProbeSka(Bytes data, CxImageProbe& probe, std::string& error)
{
    if (!ReadHeader(data, probe.width, probe.height, error))
        return false;
    probe.bpp = 8;
    return true;
}

bool DecodeSka(Bytes data, CxImage& image, const DecodeRequest&, std::string& error)
{
    int width = 0, height = 0;
    if (!ReadHeader(data, width, height, error))
        return false;
    // Header, 768 palette bytes and width x height pixel bytes must all be present; bytes past
    // them are ignored.
    if (data.size() < kHeaderBytes + kPaletteBytes + std::size_t(width) * height) {
        error = "The SKA file is truncated.";
        return false;
    }
    if (!CxImageAccess::CreateUninitialized(image, width, height, 8, error))
        return false;
    std::vector<CxRgbQuad> colors(256);
    const std::uint8_t* p = data.data() + kHeaderBytes;
    for (int i = 0; i < 256; ++i)
        colors[std::size_t(i)] = {p[3 * i + 2], p[3 * i + 1], p[3 * i], 0};
    image.SetPalette(colors);
    const std::uint8_t* pixels = p + kPaletteBytes;
    for (int y = 0; y < height; ++y)
        std::memcpy(image.GetRow(y), pixels + std::size_t(y) * width, std::size_t(width));
    return true;
}

bool EncodeSka(
    const CxImage& image, std::vector<std::uint8_t>& out, std::string& error, std::string& warning)
{
    CxImage indexed;
    // indexed becomes an 8-bit palette picture, or the save fails with error set.
    if (!IndexedForSave(image, "SKA", indexed, error, warning))
        return false;
    out.clear();
    PutLe16(out, std::uint32_t(indexed.GetWidth()));
    PutLe16(out, std::uint32_t(indexed.GetHeight()));
    // Depth exponent 3, then the four reserved bytes as a zero 32-bit value.
    out.push_back(3);
    PutLe32(out, 0);
    // Each entry is written red, green, blue, the order DecodeSka reads back.
    for (const auto& c : indexed.GetPalette()) {
        out.push_back(c.red);
        out.push_back(c.green);
        out.push_back(c.blue);
    }
    for (int y = 0; y < indexed.GetHeight(); ++y)
        out.insert(out.end(), indexed.GetRow(y), indexed.GetRow(y) + indexed.GetWidth());
    return true;
}

} // namespace imagekit
