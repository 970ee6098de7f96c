// The Windows bitmap writer.
#include "imagefile/BmpWriter.h"

#include "imagefile/BufferedFile.h"

#include <cstring>
#include <limits>
#include <vector>

namespace ostrelin {

bool CBmpWriter::Write(const HdImageHeader& image)
{
    const int channels = image.channelCount;
    const int width = image.width;
    const int height = image.height;
    // Deeper samples are written as their high byte (the byte at offset 1 of a sample).
    const bool wide = image.bitsPerSample != 8;
    // The output has one byte per channel, padded to a multiple of four: a colour row 5 pixels
    // wide is 15 bytes, padded to 16.
    const std::size_t rowBytes = std::size_t(channels) * width;
    const std::size_t paddedRow = (rowBytes + 3) & ~std::size_t {3};
    // A wide source row holds two bytes per sample, so twice the output row must be readable.
    if (!HasReadableRows(image, wide ? 2 * rowBytes : rowBytes))
        return false;
    // 54 is the 14-byte file header plus the 40-byte info header; grey images add 256 palette
    // entries of 4 bytes, giving 1078.
    const uint32_t dataOffset = channels == 1 ? 1078 : 54;
    const uint64_t fileSize = uint64_t {paddedRow} * height + dataOffset;
    // The size field is 32 bits, so a larger image is refused before any file is opened.
    if (fileSize > std::numeric_limits<uint32_t>::max())
        return false;

    CBufferedFile file;
    if (!file.Open(Path()))
        return false;
    file.WriteByte('B');
    file.WriteByte('M');
    file.WriteU32(static_cast<uint32_t>(fileSize));
    file.WriteU32(0);
    file.WriteU32(dataOffset);
    file.WriteU32(40);
    file.WriteU32(static_cast<uint32_t>(width));
    file.WriteU32(static_cast<uint32_t>(height));
    file.WriteU16(1);
    file.WriteU16(static_cast<uint16_t>(8 * channels));
    // Zero compression (uncompressed), image size, both resolutions and both colour counts.
    for (int i = 0; i < 6; ++i)
        file.WriteU32(0);
    if (channels == 1) {
        // Palette entry i is grey i, stored as blue, green, red and a zero byte.
        for (int i = 0; i < 256; ++i) {
            const auto grey = static_cast<uint8_t>(i);
            const uint8_t entry[4] = {grey, grey, grey, 0};
            file.Write(entry, sizeof entry);
        }
    }

    // A positive height stores the bottom row first: the pixel area's last row.
    std::vector<uint8_t> row(paddedRow, 0);
    for (int i = height - 1; i >= 0; --i) {
        const uint8_t* source = Row(image, i);
        if (wide) {
            for (std::size_t s = 0; s < rowBytes; ++s)
                row[s] = source[2 * s + 1];
        } else {
            std::memcpy(row.data(), source, rowBytes);
        }
        // Padding bytes stay zero: only the first rowBytes of the row are ever overwritten.
        file.Write(row.data(), paddedRow);
    }
    return file.Close();
}

} // namespace ostrelin
