// The PNG writer (libpng, Sub filter, fast Huffman-only compression).
#pragma once

#include "imagefile/ImageWriter.h"

namespace ostrelin {

class CPngWriter final : public CImageWriter
{
public:
    CPngWriter()
        : CImageWriter("Portable Network Graphics files (*.png)")
    { }
    bool AcceptsDepth(int bitsPerSample) const override
    {
        return bitsPerSample == 8 || bitsPerSample == 16;
    }
    bool Write(const HdImageHeader& image) override;
};

} // namespace ostrelin
