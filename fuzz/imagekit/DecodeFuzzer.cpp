// libFuzzer entry for one of the imaging kit's decoders, chosen at build time by
// QM_FUZZ_FORMAT (a format id); 0 fuzzes content recognition across every decoder.
#include "platform/imagekit/CxImage.h"
#include "platform/imagekit/codecs/Codecs.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#ifndef QM_FUZZ_FORMAT
#error "QM_FUZZ_FORMAT must name a format id"
#endif

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Keeps each run small: no picture beyond 4 megapixels is decoded, no decoding library
    // keeps more than 256 MB, and a JPEG 2000 decode stops after 100 ms. A run decodes
    // twice, at full size and for a thumbnail, and under the sanitizers the library's
    // header and clean-up cost about twice what the decoder weighs them at, so that is what
    // fits the two seconds a run may take on a busy machine.
    CxImage::SetDecodeBudget({4u << 20, 256u << 20, 100, 0});
    return 0;
}

namespace {

// PNG-style chunk streams carry a CRC per chunk, which random mutations nearly always
// break; a crafted file has right CRCs, so they are recomputed here to let the fuzzer reach
// the decoders behind the CRC check.
[[maybe_unused]] std::vector<std::uint8_t> WithChunkCrcsFixed(
    const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> bytes(data, data + size);
    std::size_t pos = 8;
    while (pos + 12 <= bytes.size()) {
        const std::size_t length = (std::size_t(bytes[pos]) << 24) | (bytes[pos + 1] << 16)
            | (bytes[pos + 2] << 8) | bytes[pos + 3];
        if (length > bytes.size() - pos - 12)
            break;
        const std::uint32_t crc = std::uint32_t(crc32(0, bytes.data() + pos + 4, uInt(length + 4)));
        std::uint8_t* out = bytes.data() + pos + 8 + length;
        out[0] = std::uint8_t(crc >> 24);
        out[1] = std::uint8_t(crc >> 16);
        out[2] = std::uint8_t(crc >> 8);
        out[3] = std::uint8_t(crc);
        pos += length + 12;
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr ImageFormatId format = QM_FUZZ_FORMAT;
    std::vector<std::uint8_t> fixed;
    if constexpr (format == ImageFormat::Mng || format == ImageFormat::Png) {
        fixed = WithChunkCrcsFixed(data, size);
        data = fixed.data();
    }
    const std::span<const std::uint8_t> bytes(data, size);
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
    const bool decoded = codec->decode(bytes, image, imagekit::DecodeRequest {}, error);
    if (decoded && image.IsValid()) {
        // A decoded picture must be whole: touch its last row and planes.
        const std::uint8_t* last = image.GetRow(image.GetHeight() - 1);
        volatile std::uint8_t sink = last[image.GetEffWidth() - 1];
        if (image.AlphaIsValid())
            sink = image.AlphaGetPointer()[std::size_t(image.GetWidth()) * image.GetHeight() - 1];
        (void)sink;
    }
    // The thumbnail path of a picture that decodes: reduced where the format allows.
    if (decoded
        && (format == ImageFormat::Jpeg || format == ImageFormat::Png || format == ImageFormat::Tiff
            || format == ImageFormat::Jp2 || format == ImageFormat::Jpc)) {
        CxImage thumb;
        codec->decode(bytes, thumb, imagekit::DecodeRequest {16, 12}, error);
    }
    CxImageProbe probe;
    codec->probe(bytes, probe, error);
    return 0;
}
