// Flip, crop and bilinear resize of images described by an HdImageHeader.
#include "image/ImageGeometry.h"

#include "image/ImageBuffer.h"
#include "image/Samples.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace ostrelin {

void FlipImage(HdImageHeader& image, int flags)
{
    if (!image.pixels)
        return;
    const std::size_t stride = image.stride;
    const int height = image.height;
    if (!(flags & kFlipKeepRows)) {
        std::vector<uint8_t> row(stride);
        for (int i = 0; i < height / 2; ++i) {
            uint8_t* top = image.pixels + stride * i;
            uint8_t* bottom = image.pixels + stride * (height - 1 - i);
            std::memcpy(row.data(), top, stride);
            std::memcpy(top, bottom, stride);
            std::memcpy(bottom, row.data(), stride);
        }
    }
    if (flags & kFlipMirror) {
        const std::size_t pixelBytes = std::size_t {image.channelCount} * image.bitsPerSample / 8;
        const int width = image.width;
        if (pixelBytes == 0)
            return;
        for (int i = 0; i < height; ++i) {
            uint8_t* row = image.pixels + stride * i;
            for (int j = 0; j < width / 2; ++j)
                std::swap_ranges(row + pixelBytes * j, row + pixelBytes * (j + 1),
                    row + pixelBytes * (width - 1 - j));
        }
    }
}

void CropImage(HdImageHeader& image, int x, int y, int w, int h)
{
    if (w == image.width && h == image.height)
        return;
    if (!image.pixels || x < 0 || y < 0 || w < 0 || h < 0 || x + w > image.width
        || y + h > image.height)
        return;
    const std::size_t pixelBytes = std::size_t {image.channelCount} * image.bitsPerSample / 8;
    const std::size_t rowBytes = pixelBytes * w;
    uint8_t* to = image.pixels;
    for (int i = 0; i < h; ++i) {
        const uint8_t* from = image.pixels + std::size_t {image.stride} * (y + i) + pixelBytes * x;
        // The first packed row may overlap its own source.
        std::memmove(to, from, rowBytes);
        to += rowBytes;
    }
    InitImageHeader(image, w, h, image.channelCount, image.bitsPerSample, image.headLength,
        image.pixels, image.resolutionIndex, image.decodedFlag);
}

namespace {

// Where a destination column or row falls in the source: the whole part and the
// fraction, both from a single-precision position, as the formula has them.
struct SourcePosition
{
    int64_t whole;
    double fraction;
};

SourcePosition PositionOf(int index, float ratio)
{
    const float position = static_cast<float>(index) * ratio;
    const auto whole = static_cast<int64_t>(position);
    const float fraction = position - static_cast<float>(whole);
    return {whole, fraction};
}

template <typename Sample>
Sample LoadSample(const uint8_t* area, int64_t index)
{
    if constexpr (sizeof(Sample) == 1)
        return area[index];
    else
        return LoadU16(area + 2 * index);
}

template <typename Sample>
void StoreSample(uint8_t* area, int64_t index, int value)
{
    if constexpr (sizeof(Sample) == 1)
        area[index] = static_cast<uint8_t>(value);
    else
        StoreU16(area + 2 * index, static_cast<uint16_t>(value));
}

template <typename Sample>
void ResizeSamples(const HdImageHeader& source, HdImageHeader& destination, int n)
{
    const int64_t sourceWidth = source.width;
    const int64_t sourcePixels = sourceWidth * source.height;
    const int width = destination.width;
    const int height = destination.height;
    const uint8_t* from = source.pixels;
    uint8_t* to = destination.pixels;
    int64_t out = 0;

    if (sourcePixels == 0 || !from) {
        for (int64_t i = 0; i < int64_t {width} * height * n; ++i)
            StoreSample<Sample>(to, i, 0);
        return;
    }

    const float rx = static_cast<float>(source.width) / static_cast<float>(width);
    const float ry = static_cast<float>(source.height) / static_cast<float>(height);
    std::vector<SourcePosition> columns(width);
    for (int k = 0; k < width; ++k)
        columns[k] = PositionOf(k, rx);

    // Neighbours are found in the row-major pixel area, so a row's right neighbour
    // wraps into the next row; only the area's two ends are clamped, where the
    // formula would read before the first or past the last pixel.
    const auto clampPixel
        = [last = sourcePixels - 1](int64_t pixel) { return std::clamp<int64_t>(pixel, 0, last); };

    for (int j = 0; j < height; ++j) {
        const SourcePosition row = PositionOf(j, ry);
        const double fy = row.fraction;
        const bool lowerNeighbours = j < height - 3;
        for (int k = 0; k < width; ++k) {
            const double fx = columns[k].fraction;
            const int64_t pixel = row.whole * sourceWidth + columns[k].whole;
            if (lowerNeighbours) {
                const int64_t tl = clampPixel(pixel) * n;
                const int64_t tr = clampPixel(pixel + 1) * n;
                const int64_t bl = clampPixel(pixel + sourceWidth) * n;
                const int64_t br = clampPixel(pixel + sourceWidth + 1) * n;
                for (int c = 0; c < n; ++c) {
                    const double TL = LoadSample<Sample>(from, tl + c);
                    const double TR = LoadSample<Sample>(from, tr + c);
                    const double BL = LoadSample<Sample>(from, bl + c);
                    const double BR = LoadSample<Sample>(from, br + c);
                    const double value = fx * (fy * BR + (1.0 - fy) * TR)
                        + (1.0 - fx) * ((1.0 - fy) * TL + fy * BL);
                    StoreSample<Sample>(to, out++, static_cast<int>(value));
                }
            } else {
                const int64_t centre = clampPixel(pixel) * n;
                const int64_t left = clampPixel(pixel - 1) * n;
                const int64_t up = clampPixel(pixel - sourceWidth) * n;
                const int64_t upLeft = clampPixel(pixel - sourceWidth - 1) * n;
                for (int c = 0; c < n; ++c) {
                    const double C = LoadSample<Sample>(from, centre + c);
                    const double L = LoadSample<Sample>(from, left + c);
                    const double U = LoadSample<Sample>(from, up + c);
                    const double UL = LoadSample<Sample>(from, upLeft + c);
                    const double value
                        = fx * (fy * UL + (1.0 - fy) * L) + (1.0 - fx) * ((1.0 - fy) * C + fy * U);
                    StoreSample<Sample>(to, out++, static_cast<int>(value));
                }
            }
        }
    }
}

} // namespace

void ResizeImage(const HdImageHeader& source, HdImageHeader& destination)
{
    if (!destination.pixels)
        return;
    const int n = destination.channelCount;
    if (source.bitsPerSample == 16)
        ResizeSamples<uint16_t>(source, destination, n);
    else
        ResizeSamples<uint8_t>(source, destination, n);
}

} // namespace ostrelin
