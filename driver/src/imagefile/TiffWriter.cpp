// The little-endian uncompressed TIFF writer.
#include "imagefile/TiffWriter.h"

#include "imagefile/BufferedFile.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace ostrelin {

namespace {

// TIFF field types: SHORT is 16-bit and LONG is 32-bit.
enum : uint16_t
{
    kShort = 3,
    kLong = 4
};

// Each directory entry is 12 bytes. value holds the data itself when it fits in four bytes, else
// its file offset. Being little-endian, a single SHORT lands in the first two bytes, where readers
// look for it.
void WriteIfdEntry(CBufferedFile& file, uint16_t tag, uint16_t type, uint32_t count, uint32_t value)
{
    file.WriteU16(tag);
    file.WriteU16(type);
    file.WriteU32(count);
    file.WriteU32(value);
}

} // namespace

bool CTiffWriter::Write(const HdImageHeader& image)
{
    if (!AcceptsDepth(image.bitsPerSample))
        return false;
    // s is the bytes per sample: 1 or 2, since AcceptsDepth passed only 8 or 16.
    const int s = image.bitsPerSample / 8;
    const int channels = image.channelCount;
    const int width = image.width;
    const int height = image.height;
    const std::size_t rowBytes = std::size_t(s) * width * channels;
    if (!HasReadableRows(image, rowBytes))
        return false;
    // A file needs a strip, and strip byte counts are 16-bit values.
    if (width == 0 || height == 0 || rowBytes > std::numeric_limits<uint16_t>::max())
        return false;

    // Aims for strips of about 8192 bytes. Example: width 640, 3 channels, 8 bits gives rowBytes
    // 1920 and 8192/1920 = 4 rows per strip. Any row over 8192 bytes gets 1 row per strip, and the
    // clamp also caps the rows at height.
    const int rowsPerStrip = std::clamp(static_cast<int>(8192 / rowBytes), 1, height);
    // Ceiling division: height 480 with 4 rows gives 120 strips, and 481 gives 121, the last
    // holding one row.
    const int strips = (height + rowsPerStrip - 1) / rowsPerStrip;
    // Every offset in the file is 32-bit.
    const uint64_t fileSize
        = 8 + uint64_t {rowBytes} * height + 6ull * strips + 2ull * channels + 114;
    // The sum is the 8-byte header, the pixels, 4 offset and 2 count bytes per strip, 2
    // bits-per-sample bytes per channel, and 114 for the directory (2 + 9×12 + 4). It bounds the
    // file, so every offset below fits 32 bits.
    if (fileSize > std::numeric_limits<uint32_t>::max())
        return false;

    CBufferedFile file;
    if (!file.Open(Path()))
        return false;
    // The little-endian byte-order mark and 42, the TIFF identifier.
    file.WriteByte(0x49);
    file.WriteByte(0x49);
    file.WriteByte(0x2A);
    file.WriteByte(0x00);
    file.WriteU32(0); // the directory's offset, known at the end

    std::vector<uint32_t> offsets(strips);
    std::vector<uint16_t> counts(strips);
    std::vector<uint8_t> reordered(rowBytes);
    for (int k = 0; k < strips; ++k) {
        offsets[k] = static_cast<uint32_t>(file.Tell());
        // The last strip may be shorter than rowsPerStrip.
        const int end = std::min(height, (k + 1) * rowsPerStrip);
        for (int y = k * rowsPerStrip; y < end; ++y) {
            // Row 0 is the picture's top row, the first TIFF row.
            const uint8_t* source = Row(image, y);
            if (channels == 1) {
                file.Write(source, rowBytes);
                continue;
            }
            // Blue-green-red samples become red-green-blue; a fourth stays in place.
            const std::size_t pixelBytes = std::size_t(s) * channels;
            // Copying the whole row first keeps the bytes not swapped below (green and any fourth
            // sample) in place.
            std::copy_n(source, rowBytes, reordered.data());
            uint8_t* to = reordered.data();
            if (s == 1) {
                for (int x = 0; x < width; ++x, source += pixelBytes, to += pixelBytes) {
                    to[0] = source[2];
                    to[2] = source[0];
                }
            } else {
                // At 16 bits the byte pairs of samples 0 and 2 swap, each pair kept in its own
                // byte order.
                for (int x = 0; x < width; ++x, source += pixelBytes, to += pixelBytes) {
                    to[0] = source[4];
                    to[1] = source[5];
                    to[4] = source[0];
                    to[5] = source[1];
                }
            }
            file.Write(reordered.data(), rowBytes);
        }
        // This fits 16 bits: rows up to 8192 bytes give strips of at most 8192 bytes, and a longer
        // row is one strip of at most 65535 bytes.
        counts[k] = static_cast<uint16_t>(file.Tell() - offsets[k]);
    }

    uint32_t offsetsAt = 0;
    uint32_t countsAt = 0;
    uint32_t bitsAt = 0;
    // A single LONG offset fits in its entry; two or more need an array outside the directory.
    if (strips >= 2) {
        offsetsAt = static_cast<uint32_t>(file.Tell());
        for (uint32_t offset : offsets)
            file.WriteU32(offset);
    }
    // Two SHORT counts fit the 4-byte field and are packed into it below, so the array is needed
    // only from three strips on.
    if (strips > 2) {
        countsAt = static_cast<uint32_t>(file.Tell());
        for (uint16_t count : counts)
            file.WriteU16(count);
    }
    // Three or four SHORTs take 6 or 8 bytes, more than an entry holds, so they go in an array;
    // one channel stores its value in place.
    if (channels > 1) {
        bitsAt = static_cast<uint32_t>(file.Tell());
        for (int c = 0; c < channels; ++c)
            file.WriteU16(static_cast<uint16_t>(8 * s));
    }

    // The directory follows all the data, and its offset is patched into bytes 4 to 7 at the end.
    const auto directory = static_cast<uint32_t>(file.Tell());
    const auto n = static_cast<uint32_t>(strips);
    // Nine entries in ascending tag order: width, length, bits per sample, compression,
    // photometric, strip offsets, samples per pixel, rows per strip and strip byte counts.
    file.WriteU16(9);
    WriteIfdEntry(file, 256, kLong, 1, static_cast<uint32_t>(width));
    WriteIfdEntry(file, 257, kLong, 1, static_cast<uint32_t>(height));
    WriteIfdEntry(file, 258, kShort, static_cast<uint32_t>(channels),
        channels == 1 ? static_cast<uint32_t>(8 * s) : bitsAt);
    // Compression 1 means uncompressed.
    WriteIfdEntry(file, 259, kLong, 1, 1);
    // Photometric 1 is grey with black at zero; 2 is RGB.
    WriteIfdEntry(file, 262, kShort, 1, channels == 1 ? 1 : 2);
    WriteIfdEntry(file, 273, kLong, n, strips == 1 ? offsets[0] : offsetsAt);
    WriteIfdEntry(file, 277, kShort, 1, static_cast<uint32_t>(channels));
    WriteIfdEntry(file, 278, kLong, 1, static_cast<uint32_t>(rowsPerStrip));
    // With two strips, the first count is in the low half, which comes first in little-endian
    // order.
    if (strips == 1)
        WriteIfdEntry(file, 279, kLong, 1, counts[0]);
    else if (strips == 2)
        WriteIfdEntry(file, 279, kShort, 2, counts[0] | uint32_t {counts[1]} << 16);
    else
        WriteIfdEntry(file, 279, kShort, n, countsAt);
    // A zero next-directory offset ends the file's directory chain.
    file.WriteU32(0);
    file.WriteU32At(4, directory);
    return file.Close();
}

} // namespace ostrelin
