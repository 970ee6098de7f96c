// The image buffer header's derived fields, buffer sizes and the library's own images.
#include "image/ImageBuffer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace ostrelin {

bool HasImageMagic(const HdImageHeader& header)
{
    // All four magic bytes are compared; no other header field plays a part.
    return std::memcmp(header.magic, kImageMagic, sizeof kImageMagic) == 0;
}

int64_t ImageStride(int width, int channels, int bits)
{
    // Negative sizes are refused here so the product below cannot turn a bad input into a
    // plausible stride.
    if (width < 0 || channels < 0 || bits < 0)
        return -1;
    // Bits per row rounded down to whole bytes, in 64 bits so the product cannot overflow int.
    // Width 1000 with 3 channels at 8 bits gives 3000; width 5 with 1 channel at 12 bits gives 60
    // / 8 = 7.
    const int64_t stride = int64_t {width} * channels * bits / 8;
    // The header holds the stride in 16 bits, so 22000 x 3 x 8 / 8 = 66000 gives -1.
    return stride <= std::numeric_limits<uint16_t>::max() ? stride : -1;
}

std::size_t StatisticsAreaSize(int channels)
{
    // Only exactly 3 channels gets four blocks; every other count, 4 included, gets one.
    return channels == 3 ? 4 * kStatisticsBlockBytes : kStatisticsBlockBytes;
}

std::size_t DecodedImageBufferSize(int width, int height, int channels, int bits, int headLength)
{
    const int64_t stride = ImageStride(width, channels, bits);
    if (stride < 0 || height < 0 || height > std::numeric_limits<uint16_t>::max() || headLength < 0)
        return 0;
    // A success is never 0, because the statistics area alone is at least one block. For example,
    // 640 x 480 grey 8-bit with head 0 gives 307200 + 1032 = 308232.
    return static_cast<std::size_t>(headLength) + static_cast<std::size_t>(stride) * height
        + StatisticsAreaSize(channels);
}

bool InitImageHeader(HdImageHeader& header, int width, int height, int channels, int bits,
    int headLength, uint8_t* pixels, int resolutionIndex, int decodedFlag)
{
    constexpr int kMax16 = std::numeric_limits<uint16_t>::max();
    constexpr int kMax8 = std::numeric_limits<uint8_t>::max();
    const int64_t stride = ImageStride(width, channels, bits);
    // Every check runs before any write, so false leaves the header untouched. Width is bounded on
    // its own because a zero bit depth gives stride 0 for any width.
    if (stride < 0 || width > kMax16 || height < 0 || height > kMax16 || channels > kMax8
        || bits > kMax8 || headLength < 0 || headLength > kMax16 || resolutionIndex < 0
        || resolutionIndex > kMax8)
        return false;

    std::memcpy(header.magic, kImageMagic, sizeof kImageMagic);
    header.width = static_cast<uint16_t>(width);
    header.height = static_cast<uint16_t>(height);
    header.bitsPerSample = static_cast<uint8_t>(bits);
    header.channelCount = static_cast<uint8_t>(channels);
    header.resolutionIndex = static_cast<uint8_t>(resolutionIndex);
    header.headLength = static_cast<uint16_t>(headLength);
    header.stride = static_cast<uint16_t>(stride);
    header.pixels = pixels;
    // No pixel area means no statistics area either; avoid arithmetic on a null pointer.
    header.statistics = pixels ? pixels + stride * height : nullptr;
    // Any nonzero flag is stored as 1.
    header.decodedFlag = static_cast<uint8_t>(decodedFlag != 0);
    return true;
}

ImageHandle CreateImage(
    int width, int height, int bits, int channels, int headLength, int resolutionIndex)
{
    const int64_t stride = ImageStride(width, channels, bits);
    // A bad size fails before any allocation. If InitImageHeader still refuses a field, the handle
    // frees what was allocated.
    if (stride < 0 || height < 0)
        return nullptr;
    ImageHandle image;
    try {
        image = std::make_unique<OwnedImage>(OwnedImage::Key {});
        const auto size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
        // At least one byte is allocated, so a zero-height image still gets a non-null pixel
        // address. The bytes are left uninitialised.
        image->pixels_ = std::make_unique_for_overwrite<uint8_t[]>(size > 0 ? size : 1);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (!InitImageHeader(image->header_, width, height, channels, bits, headLength,
            image->pixels_.get(), resolutionIndex, 0))
        return nullptr;
    return image;
}

void CopyImagePixels(HdImageHeader* destination, const HdImageHeader* source)
{
    if (!destination || !source)
        return;
    // Means and bayerCode are copied even when either pixel area is missing; only the pixel copy
    // needs both.
    std::memcpy(destination->channelMeans, source->channelMeans, sizeof source->channelMeans);
    destination->bayerCode = source->bayerCode;
    if (!destination->pixels || !source->pixels)
        return;
    // The sizes match by contract; a header that says otherwise must not overrun either area.
    const std::size_t sourceBytes = std::size_t {source->stride} * source->height;
    const std::size_t destinationBytes = std::size_t {destination->stride} * destination->height;
    // A 300-byte stride x 10 rows source into a 200-byte stride x 10 rows destination copies 2000
    // bytes as one block, with no per-row adjustment.
    std::memcpy(destination->pixels, source->pixels, std::min(sourceBytes, destinationBytes));
}

} // namespace ostrelin
