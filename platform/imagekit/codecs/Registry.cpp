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
        Codec {ImageFormat::Gif, DecodeGif, EncodeGif, ProbeGif, SniffGif},
        Codec {ImageFormat::Tiff, DecodeTiff, EncodeTiff, ProbeTiff, SniffTiff},
        Codec {ImageFormat::Bmp, DecodeBmp, EncodeBmp, ProbeBmp, SniffBmp},
        Codec {ImageFormat::Psd, DecodePsd, nullptr, ProbePsd, SniffPsd},
        Codec {ImageFormat::Ras, DecodeRas, EncodeRas, ProbeRas, SniffRas},
        Codec {ImageFormat::Jp2, DecodeJp2, EncodeJp2, ProbeJp2, SniffJp2},
        Codec {ImageFormat::Jpc, DecodeJpc, EncodeJpc, ProbeJpc, SniffJpc},
        Codec {ImageFormat::Mng, DecodeMng, EncodeMng, ProbeMng, SniffMng},
        Codec {ImageFormat::Raw, DecodeRaw, nullptr, ProbeRaw, SniffRaw},
        Codec {ImageFormat::Ico, DecodeIco, EncodeIco, ProbeIco, SniffIco},
        Codec {ImageFormat::Pnm, DecodePnm, EncodePnm, ProbePnm, SniffPnm},
        Codec {ImageFormat::Pgx, DecodePgx, EncodePgx, ProbePgx, SniffPgx},
        Codec {ImageFormat::Pcx, DecodePcx, EncodePcx, ProbePcx, SniffPcx},
        // No signature: recognised only by plausible headers, so tried last.
        Codec {ImageFormat::Tga, DecodeTga, EncodeTga, ProbeTga, SniffTga},
        Codec {ImageFormat::Wbmp, DecodeWbmp, EncodeWbmp, ProbeWbmp, SniffWbmp},
        Codec {ImageFormat::Ska, DecodeSka, EncodeSka, ProbeSka, nullptr},
    };
    return kCodecs;
}

} // namespace imagekit
