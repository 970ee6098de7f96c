// The little-endian uncompressed TIFF writer.
#pragma once

#include "imagefile/ImageWriter.h"

namespace ostrelin {

// Writes 8- or 16-bit samples uncompressed; Write refuses any other depth through AcceptsDepth.
class CTiffWriter final : public CImageWriter
{
public:
    CTiffWriter()
        : CImageWriter("TIFF Files (*.tiff;*.tif)")
    { }
    // Widens the base rule, which accepts only 8 bits.
    bool AcceptsDepth(int bitsPerSample) const override
    {
        return bitsPerSample == 8 || bitsPerSample == 16;
    }
    bool Write(const HdImageHeader& image) override;
};

} // namespace ostrelin
