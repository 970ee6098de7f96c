// PSD reader for the merged picture only (bitmap, grey, indexed, RGB, CMYK, multichannel
// and duotone; 1, 8 or 16 bits; raw or PackBits). Layers are not read.
#include "platform/imagekit/codecs/ByteReader.h"
#include "platform/imagekit/codecs/Codecs.h"

#include <cstring>

namespace imagekit {
namespace {

enum Mode
{
    // The values match the colour-mode numbers in the PSD header.
    kBitmap = 0,
    kGrey = 1,
    kIndexed = 2,
    kRgb = 3,
    kCmyk = 4,
    kMultichannel = 7,
    kDuotone = 8,
};

struct PsdHeader
{
    int channels = 0, depth = 0, mode = 0;
    std::uint32_t width = 0, height = 0;
};

bool ReadHeader(ByteReader& r, PsdHeader& h, std::string& error)
{
    // Requires the signature and version 1. Any other version is rejected.
    if (r.be32() != 0x38425053 /* 8BPS */ || r.be16() != 1) {
        error = "Not a PSD file.";
        return false;
    }
    // Six reserved bytes come before the channel count.
    r.skip(6);
    h.channels = r.be16();
    h.height = r.be32();
    h.width = r.be32();
    h.depth = r.be16();
    h.mode = r.be16();
    if (!r.ok()) {
        error = "The PSD header is truncated.";
        return false;
    }
    const bool modeOk = h.mode == kBitmap || h.mode == kGrey || h.mode == kIndexed || h.mode == kRgb
        || h.mode == kCmyk || h.mode == kMultichannel || h.mode == kDuotone;
    // Bitmap must be 1-bit. Every other mode takes 8 or 16 bits, except indexed, which takes 8
    // only.
    const bool depthOk = (h.mode == kBitmap)
        ? h.depth == 1
        : (h.depth == 8 || (h.depth == 16 && h.mode != kIndexed));
    // RGB needs at least 3 channels and CMYK 4; 56 is the largest count accepted.
    const int needed = h.mode == kRgb ? 3 : h.mode == kCmyk ? 4 : 1;
    if (!modeOk || !depthOk || h.channels < needed || h.channels > 56) {
        error = "Unsupported PSD colour mode or depth.";
        return false;
    }
    return CheckDimensions(h.width, h.height, error);
}

// PackBits into exactly out.size() bytes; false when the input runs short.
bool UnpackBits(std::span<const std::uint8_t> in, std::span<std::uint8_t> out)
{
    std::size_t i = 0, o = 0;
    while (o < out.size() && i < in.size()) {
        // A control byte 0 to 127 copies the next n + 1 bytes. A byte from -1 to -127 repeats the
        // next byte 1 - n times; for example 0xFD repeats it 4 times. -128 is skipped.
        const int n = std::int8_t(in[i++]);
        if (n >= 0) {
            // Output is clipped to the room left. The input still moves past the whole literal
            // run.
            const std::size_t count = std::min<std::size_t>(std::size_t(n) + 1, out.size() - o);
            if (in.size() - i < count)
                return false;
            std::memcpy(out.data() + o, in.data() + i, count);
            i += std::size_t(n) + 1;
            o += count;
        } else if (n != -128) {
            if (i >= in.size())
                return false;
            const std::size_t count = std::min<std::size_t>(std::size_t(1 - n), out.size() - o);
            std::memset(out.data() + o, in[i++], count);
            o += count;
        }
    }
    // Returns true only when the row is completely filled. Any input left over is ignored.
    return o == out.size();
}

} // namespace

bool SniffPsd(Bytes data)
{
    // 26 bytes is the fixed header. The test covers the signature and the version 1 bytes.
    return data.size() >= 26 && std::memcmp(data.data(), "8BPS\0\x01", 6) == 0;
}

bool ProbePsd(Bytes data, CxImageProbe& probe, std::string& error)
{
    ByteReader r(data);
    PsdHeader h;
    if (!ReadHeader(r, h, error))
        return false;
    probe.width = int(h.width);
    probe.height = int(h.height);
    // Example: 16-bit RGB gives 48 bpp and 8-bit CMYK gives 32.
    probe.bpp = h.depth * (h.mode == kRgb ? 3 : h.mode == kCmyk ? 4 : 1);
    return true;
}

bool DecodePsd(Bytes data, CxImage& image, const DecodeRequest&, std::string& error)
{
    ByteReader r(data);
    PsdHeader h;
    if (!ReadHeader(r, h, error))
        return false;
    // The colour-mode data section. Only indexed files use it, as their palette.
    const auto colorData = r.bytes(r.be32());
    r.skip(r.be32()); // image resources
    r.skip(r.be32()); // layers and masks
    const int compression = r.be16();
    // Checks all the section lengths and the compression read above at once.
    if (!r.ok()) {
        error = "The PSD file is truncated.";
        return false;
    }
    if (compression != 0 && compression != 1) {
        error = "Unsupported PSD compression.";
        return false;
    }
    const int colourChannels = h.mode == kRgb ? 3 : h.mode == kCmyk ? 4 : 1;
    // A channel beyond the colour ones is taken as alpha only for grey, RGB, CMYK and duotone.
    const bool alpha = h.channels > colourChannels && h.mode != kIndexed && h.mode != kBitmap
        && h.mode != kMultichannel;
    const int used = colourChannels + (alpha ? 1 : 0);
    // Example: a width of 10 at 1 bit needs 2 bytes per row; at 16 bits it needs 20.
    const std::size_t rowBytes = (std::size_t(h.width) * h.depth + 7) / 8;
    // The row-count table covers every channel in the file, including ones that are not decoded.
    const std::size_t rows = std::size_t(h.height) * h.channels;

    std::vector<std::uint32_t> counts;
    if (compression == 1) {
        if (r.remaining() < rows * 2) {
            error = "The PSD row table is truncated.";
            return false;
        }
        counts.resize(rows);
        for (auto& c : counts)
            c = r.be16();
    }
    // A PackBits pair expands to at most 128 bytes.
    const std::size_t needed = rowBytes * h.height * used;
    if ((compression == 0 && r.remaining() < needed)
        || (compression == 1 && needed > r.remaining() * 64)) {
        error = "The PSD pixel data is truncated.";
        return false;
    }

    // The merged picture, one 8-bit plane per used channel.
    Buffer<std::uint8_t> planes, row;
    if (!planes.Allocate(std::size_t(h.width) * h.height * used) || !row.Allocate(rowBytes))
        return NotEnoughMemory(h.width, h.height, error);
    std::size_t pos = r.pos();
    for (int c = 0; c < used; ++c) {
        for (std::uint32_t y = 0; y < h.height; ++y) {
            const std::size_t rowIndex = std::size_t(c) * h.height + y;
            if (compression == 0) {
                // Raw data stores whole channel planes one after another. The check before the
                // loop guarantees these bytes exist.
                std::memcpy(row.data(), data.data() + pos, rowBytes);
                pos += rowBytes;
            } else {
                // Rows of all channels before this one are skipped through the counts.
                const std::uint32_t count = counts[rowIndex];
                if (data.size() - pos < count
                    || !UnpackBits(data.subspan(pos, count), {row.data(), rowBytes})) {
                    error = "The PSD pixel data is damaged.";
                    return false;
                }
                pos += count;
            }
            // Planes are stored channel after channel, each width × height bytes.
            std::uint8_t* out = planes.data() + (std::size_t(c) * h.height + y) * h.width;
            for (std::uint32_t x = 0; x < h.width; ++x) {
                if (h.depth == 1)
                    out[x] = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 0 : 255; // 1 is black
                else if (h.depth == 8)
                    out[x] = row[x];
                else // big-endian 16-bit samples
                    out[x] = Scale16(
                        std::uint32_t(row[2 * std::size_t(x)] << 8) | row[2 * std::size_t(x) + 1]);
            }
        }
    }

    const bool indexed = h.mode == kIndexed;
    // Bitmap, grey, duotone and multichannel all come out as single-plane grey.
    const bool grey = !indexed && colourChannels == 1;
    if (!CxImageAccess::CreateUninitialized(
            image, int(h.width), int(h.height), indexed || grey ? 8 : 24, error))
        return false;
    image.SetFileBpp(h.depth * colourChannels);
    if (indexed) {
        std::vector<CxRgbQuad> colors(256);
        // The palette is 256 reds, then 256 greens, then 256 blues. A shorter section leaves every
        // entry at its default.
        if (colorData.size() >= 768)
            for (int i = 0; i < 256; ++i)
                colors[std::size_t(i)] = {colorData[512 + i], colorData[256 + i], colorData[i], 0};
        image.SetPalette(colors);
    }
    const std::size_t planeSize = std::size_t(h.width) * h.height;
    for (std::uint32_t y = 0; y < h.height; ++y) {
        std::uint8_t* out = image.GetRow(int(y));
        const std::size_t base = std::size_t(y) * h.width;
        for (std::uint32_t x = 0; x < h.width; ++x) {
            const std::size_t i = base + x;
            if (indexed || grey) {
                out[x] = planes[i];
            } else if (h.mode == kRgb) {
                // Output rows are blue first, so plane 2 goes first.
                out[3 * x] = planes[2 * planeSize + i];
                out[3 * x + 1] = planes[planeSize + i];
                out[3 * x + 2] = planes[i];
            } else {
                // PSD stores CMYK inverted: 255 is no ink.
                const int k = planes[3 * planeSize + i];
                // Ink bytes are stored inverted. Each colour is inverted ink times inverted black
                // over 255; for example cyan 255 with black 128 gives red 128.
                out[3 * x] = std::uint8_t(planes[2 * planeSize + i] * k / 255);
                out[3 * x + 1] = std::uint8_t(planes[planeSize + i] * k / 255);
                out[3 * x + 2] = std::uint8_t(planes[i] * k / 255);
            }
        }
    }
    if (alpha) {
        if (!CxImageAccess::CreateAlpha(image, error))
            return false;
        // The alpha plane is the channel directly after the colour planes.
        std::memcpy(image.AlphaGetPointer(),
            planes.data() + std::size_t(colourChannels) * planeSize, planeSize);
    }
    return true;
}

} // namespace imagekit
