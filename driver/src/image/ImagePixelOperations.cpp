// Per-sample operations on an image's pixels: bit shift and flat-field division.
#include "image/ImagePixelOperations.h"

#include "image/Samples.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace ostrelin {

int ShiftImageBits(HdImageHeader& image, int bits)
{
    if (bits < -8 || bits > 8)
        return HD_BAD_ARGUMENT;
    // Other depths would be walked as 16-bit samples and run past the pixel area.
    if (image.bitsPerSample != 8 && image.bitsPerSample != 16)
        return HD_BAD_ARGUMENT;
    if (bits == 0 || !image.pixels)
        return HD_OK;

    const std::size_t samples = std::size_t {image.channelCount} * image.height * image.width;
    if (image.bitsPerSample == 8) {
        std::array<uint8_t, 256> table;
        for (int v = 0; v < 256; ++v)
            table[v] = static_cast<uint8_t>(bits > 0 ? std::min(v << bits, 255) : v >> -bits);
        for (std::size_t i = 0; i < samples; ++i)
            image.pixels[i] = table[image.pixels[i]];
    } else {
        for (std::size_t i = 0; i < samples; ++i) {
            const int v = LoadU16(image.pixels + 2 * i);
            const int shifted = bits > 0 ? std::min(v << bits, 65535) : v >> -bits;
            StoreU16(image.pixels + 2 * i, static_cast<uint16_t>(shifted));
        }
    }
    return HD_OK;
}

void ApplyFlatFieldDivide(HdImageHeader& image, const HdImageHeader& reference)
{
    if (!image.pixels || !reference.pixels || image.bitsPerSample != 8
        || reference.bitsPerSample != 8 || reference.width != image.width
        || reference.height != image.height || reference.channelCount != image.channelCount)
        return;
    const int channels = image.channelCount;
    const std::size_t pixels = std::size_t {image.width} * image.height;
    // A grey image scales by the reference's mean 1 (all three are equal for grey).
    std::array<int, 3> means {
        reference.channelMeans[0], reference.channelMeans[1], reference.channelMeans[2]};
    if (channels == 1)
        means[0] = reference.channelMeans[1];
    uint8_t* sample = image.pixels;
    const uint8_t* divisor = reference.pixels;
    for (std::size_t i = 0; i < pixels; ++i) {
        for (int k = 0; k < channels; ++k, ++sample, ++divisor) {
            const int mean = k < 3 ? means[k] : 0;
            // The reference never holds 0 (its zeros were raised to 1); a broken one
            // must still not divide by zero.
            const int r = std::max<int>(*divisor, 1);
            *sample = static_cast<uint8_t>(std::min(255, mean * *sample / r));
        }
    }
}

} // namespace ostrelin
