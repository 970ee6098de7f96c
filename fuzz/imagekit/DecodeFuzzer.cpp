// libFuzzer entry for one of the imaging kit's decoders, chosen at build time by
// QM_FUZZ_FORMAT (a format id); 0 fuzzes content recognition across every decoder.
#include "platform/imagekit/CxImage.h"
#include "platform/imagekit/codecs/Codecs.h"

#include <cstddef>
#include <cstdint>
#include <span>

#ifndef QM_FUZZ_FORMAT
#error "QM_FUZZ_FORMAT must name a format id"
#endif

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Keeps each run small: no picture beyond 4 megapixels is decoded.
    CxImage::SetPixelLimit(4u << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    constexpr ImageFormatId format = QM_FUZZ_FORMAT;
    if constexpr (format == ImageFormat::Unknown) {
        CxImage image;
        image.Decode(bytes, ImageFormat::Unknown);
        CxImageProbe probe;
        CxImage::Probe(bytes, probe);
        return 0;
    }
    const imagekit::Codec* codec = imagekit::FindCodec(format);
    std::string error;
    CxImage image;
    if (codec->decode(bytes, image, imagekit::DecodeRequest {}, error) && image.IsValid()) {
        // A decoded picture must be whole: touch its last row and planes.
        const std::uint8_t* last = image.GetRow(image.GetHeight() - 1);
        volatile std::uint8_t sink = last[image.GetEffWidth() - 1];
        if (image.AlphaIsValid())
            sink = image.AlphaGetPointer()[std::size_t(image.GetWidth()) * image.GetHeight() - 1];
        (void)sink;
    }
    CxImageProbe probe;
    codec->probe(bytes, probe, error);
    return 0;
}
