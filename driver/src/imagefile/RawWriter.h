// The RAW writer: a dump of the head and the pixel area as they are.
#pragma once

#include "imagefile/ImageWriter.h"

namespace ostrelin {

class CRawWriter final : public CImageWriter
{
public:
    CRawWriter()
        : CImageWriter("(*.raw)")
    { }

    bool Write(const HdImageHeader& image) override;
};

} // namespace ostrelin
