// The table of codecs: which format ids can be read and written, and the order in which
// content recognition tries them.
#include "platform/imagekit/codecs/Codecs.h"

#include <array>

namespace imagekit {

std::span<const Codec> AllCodecs()
{
    // Formats with a distinctive signature come first.
    static const std::array kCodecs = {
        Codec {ImageFormat::Png, DecodePng, EncodePng, ProbePng, SniffPng},
        Codec {ImageFormat::Jpeg, DecodeJpeg, EncodeJpeg, ProbeJpeg, SniffJpeg},
        Codec {ImageFormat::Tiff, DecodeTiff, EncodeTiff, ProbeTiff, SniffTiff},
        Codec {ImageFormat::Bmp, DecodeBmp, EncodeBmp, ProbeBmp, SniffBmp},
    };
    return kCodecs;
}

} // namespace imagekit
