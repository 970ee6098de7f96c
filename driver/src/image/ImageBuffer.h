// The image buffer header's derived fields, buffer sizes and the library's own images.
#pragma once

#include "Ostrelin.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace ostrelin {

inline constexpr char kImageMagic[4] = {'V', 'l', 'E', 'Z'};
// One statistics block: a 256-bin histogram, then the smallest and largest non-empty bin.
inline constexpr int kStatisticsBlockValues = 258;
inline constexpr std::size_t kStatisticsBlockBytes = kStatisticsBlockValues * sizeof(int32_t);

bool HasImageMagic(const HdImageHeader& header);

// Bytes per row, or -1 when a dimension is negative or the row does not fit the
// header's 16-bit stride field.
int64_t ImageStride(int width, int channels, int bits);

// Size of the statistics area behind the pixels of a decoded image: one block for a
// grey image, four for a colour one (combined histogram first).
std::size_t StatisticsAreaSize(int channels);

// What a host must allocate for a decoded image: head, pixel area and statistics area.
// 0 when the size cannot be described by a header.
std::size_t DecodedImageBufferSize(int width, int height, int channels, int bits, int headLength);

// Writes the magic, the size fields, the pixel address and the derived stride and
// statistics address. Leaves bayerCode, the device-information bytes and the channel
// means alone. Returns false, writing nothing, when a value does not fit its field.
bool InitImageHeader(HdImageHeader& header, int width, int height, int channels, int bits,
    int headLength, uint8_t* pixels, int resolutionIndex, int decodedFlag);

// An image the library allocates for itself: the header and a separate pixel area of
// exactly stride x height bytes, with no statistics area.
class OwnedImage
{
    struct Key
    {
        explicit Key() = default;
    };

public:
    explicit OwnedImage(Key) { }
    OwnedImage(const OwnedImage&) = delete;
    OwnedImage& operator=(const OwnedImage&) = delete;

    HdImageHeader* Header() { return &header_; }
    const HdImageHeader* Header() const { return &header_; }

private:
    friend std::unique_ptr<OwnedImage> CreateImage(
        int width, int height, int bits, int channels, int headLength, int resolutionIndex);

    HdImageHeader header_ {};
    std::unique_ptr<uint8_t[]> pixels_;
};

using ImageHandle = std::unique_ptr<OwnedImage>;

// Null when the size cannot be described by a header or an allocation fails.
ImageHandle CreateImage(
    int width, int height, int bits, int channels, int headLength, int resolutionIndex);

// Copies the channel means and bayerCode, then (when the destination has a pixel area)
// the source's stride x height pixel bytes. The destination must have the source's size.
void CopyImagePixels(HdImageHeader* destination, const HdImageHeader* source);

} // namespace ostrelin
