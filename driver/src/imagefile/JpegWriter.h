// The JPEG writer (libjpeg, quality 95, baseline).
#pragma once

#include "imagefile/ImageWriter.h"

namespace ostrelin {

class CJpegWriter final : public CImageWriter
{
public:
    CJpegWriter()
        : CImageWriter("JPEG files (*.jpeg;*.jpg;*.jpe)")
    { }
    // 8-bit only is what the writer promises; deeper samples are written as their high byte.
    bool Write(const HdImageHeader& image) override;
};

} // namespace ostrelin
