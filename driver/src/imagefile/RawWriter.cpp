// The RAW writer: a dump of the head and the pixel area as they are.
#include "imagefile/RawWriter.h"

#include "imagefile/BufferedFile.h"

#include <algorithm>
#include <cstdint>

namespace ostrelin {

bool CRawWriter::Write(const HdImageHeader& image)
{
    const std::size_t pixelBytes = std::size_t {image.stride} * image.height;
    if (!image.pixels && pixelBytes > 0)
        return false;
    CBufferedFile file;
    if (!file.Open(Path()))
        return false;

    // A host buffer holds its head in one block before the pixels, and the file repeats
    // that block. The library's own images keep header and pixels apart: the header is
    // written, and the rest of the head as zeros.
    const auto* start = reinterpret_cast<const uint8_t*>(&image);
    const std::size_t head = image.headLength;
    if (reinterpret_cast<uintptr_t>(image.pixels) == reinterpret_cast<uintptr_t>(start) + head) {
        file.Write(start, head);
    } else {
        const std::size_t header = std::min(head, sizeof(HdImageHeader));
        file.Write(start, header);
        for (std::size_t i = header; i < head; ++i)
            file.WriteByte(0);
    }
    if (pixelBytes > 0)
        file.Write(image.pixels, pixelBytes);
    return file.Close();
}

} // namespace ostrelin
