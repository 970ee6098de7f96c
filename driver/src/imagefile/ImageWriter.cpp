// The base of the image file writers: a format's filter text, the next path, the write.
#include "imagefile/ImageWriter.h"

namespace ostrelin {

bool CImageWriter::HasReadableRows(const HdImageHeader& image, std::size_t rowBytes)
{
    const int channels = image.channelCount;
    if (channels != 1 && channels != 3 && channels != 4)
        return false;
    if (image.height == 0 || image.width == 0)
        return true;
    // A stride shorter than what a row is read as (a 12-bit depth walked as 16-bit
    // samples, an inconsistent header) would read past the pixel area.
    return image.pixels && image.stride >= rowBytes;
}

} // namespace ostrelin
