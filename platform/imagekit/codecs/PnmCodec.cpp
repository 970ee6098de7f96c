// PNM family reader (P1 to P6, plain and raw, any maximum value) and writer (P5 grey or
// P6 colour, maximum 255).
#include "platform/imagekit/TableLookup.h"
#include "platform/imagekit/codecs/ByteReader.h"
#include "platform/imagekit/codecs/Codecs.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace imagekit {
namespace {

// Reads the header's decimal fields, skipping white space and '#' comments.
class Tokens
{
public:
    // Starts reading at pos; the header and the plain pixel text of one file are read through a
    // single instance, so pos_ carries over from one call to the next.
    explicit Tokens(Bytes data, std::size_t pos)
        : data_(data)
        , pos_(pos)
    { }

    // Accumulates decimal digits after skipping white space and comments. It fails on no digits,
    // or on a tenth digit, so a value accepted is at most 999999999 and fits in 32 bits. A sign or
    // any other non-digit simply ends the number.
    bool Number(std::uint32_t& value)
    {
        SkipSpace();
        std::size_t digits = 0;
        std::uint64_t v = 0;
        while (pos_ < data_.size() && std::isdigit(data_[pos_])) {
            v = v * 10 + (data_[pos_++] - '0');
            if (++digits > 9)
                return false;
        }
        value = std::uint32_t(v);
        return digits > 0;
    }
    // One bit of a plain P1 file: '0' or '1', spaces optional.
    bool Bit(int& bit)
    {
        // Plain P1 bits may be written with no separator, so "0110" gives four bits, one per call.
        SkipSpace();
        if (pos_ >= data_.size() || (data_[pos_] != '0' && data_[pos_] != '1'))
            return false;
        bit = data_[pos_++] - '0';
        return true;
    }
    // A '#' comment runs to the end of its line. The newline that ends it is then taken as
    // ordinary white space on the next turn of the loop.
    void SkipSpace()
    {
        while (pos_ < data_.size()) {
            if (data_[pos_] == '#') {
                while (pos_ < data_.size() && data_[pos_] != '\n' && data_[pos_] != '\r')
                    ++pos_;
            } else if (std::isspace(data_[pos_])) {
                ++pos_;
            } else {
                break;
            }
        }
    }
    std::size_t pos() const { return pos_; }
    void Advance(std::size_t n) { pos_ += n; }

private:
    // The whole file; pos_ indexes into it and may reach data_.size() but is only read below that.
    Bytes data_;
    std::size_t pos_;
};

struct PnmHeader
{
    // Taken from the digit after 'P'. Kinds 1 and 4 are bitmaps, 2 and 5 grey, 3 and 6 colour; 1
    // to 3 are plain text and 4 to 6 raw bytes.
    int kind = 0; // 1..6
    // maxValue stays 1 for bitmaps, whose header has no maximum field.
    std::uint32_t width = 0, height = 0, maxValue = 1;
    // Index of the first pixel byte or character in the file.
    std::size_t dataOffset = 0;
};

bool ReadHeader(Bytes data, PnmHeader& h, std::string& error)
{
    if (data.size() < 3 || data[0] != 'P' || data[1] < '1' || data[1] > '6'
        || !std::isspace(data[2])) {
        error = "Not a PNM file.";
        return false;
    }
    h.kind = data[1] - '0';
    // Tokens starts on the white-space character after the magic, which SkipSpace consumes.
    Tokens t(data, 2);
    const bool bitmap = h.kind == 1 || h.kind == 4;
    // Bitmaps stop after width and height; the others also need a maximum value.
    if (!t.Number(h.width) || !t.Number(h.height) || (!bitmap && !t.Number(h.maxValue))) {
        error = "The PNM header is damaged.";
        return false;
    }
    // Accepted maximums are 1 to 65535. Zero would make the level scaling divide by nothing.
    if (h.maxValue == 0 || h.maxValue > 65535) {
        error = "Unsupported PNM maximum value.";
        return false;
    }
    // Raw data starts after exactly one white-space character.
    h.dataOffset = t.pos() + (h.kind >= 4 ? 1 : 0);
    // The single separator added for raw kinds may lie past a header that ends the file. This test
    // keeps the later data.size() - dataOffset from wrapping.
    if (h.dataOffset > data.size()) {
        error = "The PNM file is truncated.";
        return false;
    }
    return CheckDimensions(h.width, h.height, error);
}

} // namespace

bool SniffPnm(Bytes data)
{
    // Makes the same magic test as ReadHeader without parsing any fields.
    return data.size() >= 3 && data[0] == 'P' && data[1] >= '1' && data[1] <= '6'
        && std::isspace(data[2]);
}

bool ProbePnm(Bytes data, CxImageProbe& probe, std::string& error)
{
    PnmHeader h;
    if (!ReadHeader(data, h, error))
        return false;
    probe.width = int(h.width);
    probe.height = int(h.height);
    // Example: P6 with maximum 65535 gives 48 bpp, P5 with 255 gives 8, and P1 or P4 gives 1.
    const int sampleBits = h.maxValue > 255 ? 16 : 8;
    probe.bpp = (h.kind == 1 || h.kind == 4)
        ? 1
        : ((h.kind == 3 || h.kind == 6) ? 3 * sampleBits : sampleBits);
    return true;
}

bool DecodePnm(Bytes data, CxImage& image, const DecodeRequest&, std::string& error)
{
    PnmHeader h;
    if (!ReadHeader(data, h, error))
        return false;
    const int channels = (h.kind == 3 || h.kind == 6) ? 3 : 1;
    const std::size_t samples = std::size_t(h.width) * h.height * channels;
    // Cannot wrap, because ReadHeader guarantees that dataOffset <= data.size().
    const std::size_t remaining = data.size() - h.dataOffset;
    const int sampleBytes = h.maxValue > 255 ? 2 : 1;
    std::size_t needed = 0;
    switch (h.kind) {
    case 1:
        needed = samples;
        break; // one character per pixel at least
    case 2:
    case 3:
        // A plain file needs at least one digit per sample and a separator between samples.
        // Example: three samples need five bytes, as in "1 2 3".
        needed = samples * 2 - 1;
        break; // digit and separator
    case 4:
        // P4 rows are padded to whole bytes; a width of 10 takes 2 bytes per row.
        needed = (std::size_t(h.width) + 7) / 8 * h.height;
        break;
    default:
        // Raw P5 and P6 samples take 1 byte, or 2 when the maximum is above 255.
        needed = samples * sampleBytes;
    }
    if (remaining < needed) {
        error = "The PNM pixel data is truncated.";
        return false;
    }
    if (!CxImageAccess::CreateUninitialized(
            image, int(h.width), int(h.height), channels == 3 ? 24 : 8, error))
        return false;
    image.SetFileBpp(h.kind == 1 || h.kind == 4 ? 1 : channels * sampleBytes * 8);

    // Every level of the file as a byte, looked up rather than divided for each sample (and
    // at least every byte value, so 8-bit samples need no clamping).
    std::vector<std::uint8_t> level(std::max<std::size_t>(std::size_t(h.maxValue) + 1, 256));
    // Example: with maximum 15, entries 0 to 15 are scaled to 0..255. The table still has 256
    // entries, so the LookUp path can index it with any raw byte.
    for (std::uint32_t v = 0; v < level.size(); ++v)
        level[v] = ScaleToByte(v, h.maxValue);
    const std::size_t rowSamples = std::size_t(h.width) * channels;
    const std::uint8_t* raw = data.data() + h.dataOffset;
    Tokens t(data, h.dataOffset);
    for (std::uint32_t y = 0; y < h.height; ++y) {
        std::uint8_t* out = image.GetRow(int(y));
        switch (h.kind) {
        case 4: { // 1 is black
            // Each P4 row starts at a whole-byte stride. The most significant bit is the leftmost
            // pixel.
            const std::uint8_t* in = raw + (std::size_t(h.width) + 7) / 8 * y;
            for (std::uint32_t x = 0; x < h.width; ++x)
                out[x] = (in[x >> 3] >> (7 - (x & 7))) & 1 ? 0 : 255;
            break;
        }
        case 5:
        case 6: {
            const std::uint8_t* in = raw + rowSamples * sampleBytes * y;
            // Colour samples come red first; our rows are blue first.
            if (sampleBytes == 1 && h.maxValue == 255 && channels == 1) {
                // Samples that are already 0..255 grey bytes are copied unchanged.
                std::memcpy(out, in, rowSamples);
            } else if (sampleBytes == 1 && h.maxValue == 255) {
                // Red and blue swapped through OpenCV's vector code, a row at a time.
                const cv::Mat from(1, int(h.width), CV_8UC3, const_cast<std::uint8_t*>(in));
                cv::Mat to(1, int(h.width), CV_8UC3, out);
                cv::cvtColor(from, to, cv::COLOR_RGB2BGR);
            } else if (sampleBytes == 1 && channels == 1) {
                // Single-byte grey with another maximum maps each byte through the table. A byte
                // above the maximum lands on an entry beyond it instead of being clamped.
                LookUp(in, out, rowSamples, level.data());
            } else {
                for (std::size_t i = 0; i < rowSamples; ++i) {
                    const std::uint32_t v
                        = sampleBytes == 1 ? in[i] : std::uint32_t(in[2 * i] << 8) | in[2 * i + 1];
                    // Reverses each colour triple: i = 0 goes to 2, 2 to 0 and 1 stays; for the
                    // next pixel, i = 3 goes to 5.
                    const std::size_t at = channels == 3 ? i - i % 3 + (2 - i % 3) : i;
                    // Values above the maximum are clamped before the lookup.
                    out[at] = level[std::min(v, h.maxValue)];
                }
            }
            break;
        }
        default: // plain text, one number (or bit) at a time
            for (std::size_t i = 0; i < rowSamples; ++i) {
                std::uint32_t v = 0;
                int bit = 0;
                // Reads characters in order across rows from the shared position, and stops at the
                // first sample that is missing or not a number.
                if (h.kind == 1 ? !t.Bit(bit) : !t.Number(v)) {
                    error = "The PNM pixel data is damaged.";
                    return false;
                }
                const std::size_t at = channels == 3 ? i - i % 3 + (2 - i % 3) : i;
                out[at] = h.kind == 1 ? (bit ? 0 : 255) : level[std::min(v, h.maxValue)];
            }
        }
    }
    return true;
}

bool EncodePnm(const CxImage& image, std::vector<std::uint8_t>& out, std::string&, std::string&)
{
    const int width = image.GetWidth(), height = image.GetHeight();
    const bool grey = image.IsGrayScale();
    // The header is "P5" or "P6", then width and height, then maximum 255, each on its own line.
    const std::string header = std::string(grey ? "P5" : "P6") + "\n" + std::to_string(width) + " "
        + std::to_string(height) + "\n255\n";
    out.assign(header.begin(), header.end());
    std::vector<std::uint8_t> row(std::size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        if (grey) {
            // Grey rows are written as width bytes each, unchanged.
            out.insert(out.end(), image.GetRow(y), image.GetRow(y) + width);
            continue;
        }
        // ComposeBgr fills three bytes per pixel. Swapping the first and third byte of each pixel
        // gives the red-first order that P6 stores.
        ComposeBgr(image, y, row.data());
        for (int x = 0; x < width; ++x)
            std::swap(row[3 * std::size_t(x)], row[3 * std::size_t(x) + 2]);
        out.insert(out.end(), row.begin(), row.end());
    }
    return true;
}

} // namespace imagekit
