// The five image utilities hosts call without a device: resize, channel means, bit
// shift, point intensity and the cell intensities of a rectangle.
#include "image/ImageUtilities.h"

#include "image/ImageBuffer.h"
#include "image/ImageGeometry.h"
#include "image/ImagePixelOperations.h"
#include "image/ImageStatistics.h"
#include "image/Samples.h"

#include <cstddef>

namespace ostrelin::utility {

namespace {

uint8_t* BufferStart(HdImageHeader* header)
{
    return reinterpret_cast<uint8_t*>(header);
}

} // namespace

int ResizeImage(HdImageHeader* source, HdImageHeader* destination, int width, int height)
{
    if (!source || !destination)
        return HD_BAD_ARGUMENT;
    // The resize walks 8- or 16-bit samples; other depths have no consistent layout.
    if (source->bitsPerSample != 8 && source->bitsPerSample != 16)
        return HD_BAD_ARGUMENT;
    // Check the destination's size before anything is written: a 16-bit colour row
    // wider than the stride field can hold cannot be described.
    if (ImageStride(width, source->channelCount, source->bitsPerSample) < 0 || height < 0
        || height > 0xFFFF)
        return HD_BAD_ARGUMENT;

    source->pixels = BufferStart(source) + source->headLength;
    if (!InitImageHeader(*destination, width, height, source->channelCount, source->bitsPerSample,
            source->headLength, BufferStart(destination) + source->headLength,
            source->resolutionIndex, source->decodedFlag))
        return HD_BAD_ARGUMENT;
    ostrelin::ResizeImage(*source, *destination);
    return HD_OK;
}

int CalcAverage(HdImageHeader* image)
{
    if (!image)
        return HD_BAD_ARGUMENT;
    if (!HasImageMagic(*image))
        return HD_UNSUPPORTED;
    if (!image->pixels)
        return HD_BAD_ARGUMENT;
    CalcChannelMeans(*image);
    return HD_OK;
}

int ShiftOperation(HdImageHeader* image, int bits)
{
    if (!image)
        return HD_BAD_ARGUMENT;
    if (!HasImageMagic(*image))
        return HD_UNSUPPORTED;
    if (!image->pixels)
        return HD_BAD_ARGUMENT;
    return ShiftImageBits(*image, bits);
}

int GetPointIntensity(int x, int y, const HdImageHeader* image)
{
    if (!image)
        return HD_BAD_ARGUMENT;
    // The position is checked before the magic.
    if (x < 0 || y < 0 || x > image->width - 1 || y > image->height - 1)
        return HD_BAD_ARGUMENT;
    if (!HasImageMagic(*image))
        return HD_UNSUPPORTED;
    const int bits = image->bitsPerSample;
    if (!image->pixels || (bits != 8 && bits != 16))
        return HD_BAD_ARGUMENT;
    const int channels = image->channelCount;
    if (channels != 1 && channels != 3)
        return HD_BAD_ARGUMENT;

    const uint8_t* pixel
        = image->pixels + std::size_t {image->stride} * y + std::size_t(x) * channels * bits / 8;
    const auto sample
        = [&](int k) { return bits == 8 ? int {pixel[k]} : int {LoadU16(pixel + 2 * k)}; };
    if (channels == 1)
        return sample(0);
    return (sample(0) + 6 * sample(1) + 3 * sample(2)) / 10;
}

int GetImageIntensity(const HdImageHeader* image, int x, int y, int w, int h, float* average,
    float* m0, float* m1, float* m2, float* m3)
{
    if (!image || !average || !m0 || !m1 || !m2 || !m3)
        return HD_BAD_ARGUMENT;
    if (image->decodedFlag || !HasImageMagic(*image))
        return HD_UNSUPPORTED;

    // The mosaic is measured in whole cells from an even corner.
    x &= ~1;
    y &= ~1;
    w &= ~3;
    h &= ~3;
    if (x < 0 || y < 0 || x > image->width || y > image->height || w < 1 || h < 1)
        return HD_BAD_ARGUMENT;
    // Clamped by subtraction: "to the edge" given as INT_MAX would overflow x + w.
    if (w > image->width - x)
        w = image->width - x;
    if (h > image->height - y)
        h = image->height - y;
    // A corner on the right or bottom edge leaves nothing to measure.
    if (w < 1 || h < 1 || !image->pixels)
        return HD_BAD_ARGUMENT;

    // The host's image stays as it is: crop a private copy.
    ImageHandle copy = CreateImage(
        image->width, image->height, image->bitsPerSample, image->channelCount, 48, 0);
    if (!copy)
        return HD_UNSUPPORTED;
    CopyImagePixels(copy->Header(), image);
    CropImage(*copy->Header(), x, y, w, h);
    CellIntensity cells;
    const int result = MeasureCellIntensity(*copy->Header(), cells);
    *average = cells.average;
    *m0 = cells.means[0];
    *m1 = cells.means[1];
    *m2 = cells.means[2];
    *m3 = cells.means[3];
    return result;
}

} // namespace ostrelin::utility
