// The Windows bitmap writer.
#pragma once

#include "imagefile/ImageWriter.h"

namespace ostrelin {

class CBmpWriter final : public CImageWriter
{
public:
    CBmpWriter()
        : CImageWriter("Windows bitmap (*.bmp;*.dib)")
    { }
    // 8-bit only is what the writer promises; deeper samples are written as their high byte.
    bool Write(const HdImageHeader& image) override;
};

} // namespace ostrelin
