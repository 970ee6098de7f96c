// Flip, crop and bilinear resize of images described by an HdImageHeader.
#include "image/ImageGeometry.h"

#include "image/ImageBuffer.h"
#include "image/Samples.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <thread>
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
    // Compared by subtraction: a host's width near INT_MAX would overflow x + w.
    if (!image.pixels || x < 0 || y < 0 || w < 0 || h < 0 || x > image.width || y > image.height
        || w > image.width - x || h > image.height - y)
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

// Below this many destination samples a second thread costs more than it saves.
constexpr int64_t kSamplesPerBand = 1 << 20;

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
struct RowContext
{
    const uint8_t* from;
    uint8_t* to;
    const SourcePosition* columns;
    int width;
    int n;
    int64_t sourceWidth;
    int64_t last; // index of the source's last pixel
};

// One destination row. Lower: the right and lower neighbours (all rows but the last
// three), else the left and upper ones.
template <typename Sample, bool Lower, bool Clamp>
void ResizeRow(const RowContext<Sample>& c, SourcePosition row, int64_t out)
{
    const auto at = [&](int64_t pixel) {
        if constexpr (Clamp)
            return std::clamp<int64_t>(pixel, 0, c.last) * c.n;
        else
            return pixel * c.n;
    };
    const double fy = row.fraction;
    const int64_t rowStart = row.whole * c.sourceWidth;
    const int64_t w = c.sourceWidth;
    for (int k = 0; k < c.width; ++k) {
        const double fx = c.columns[k].fraction;
        const int64_t pixel = rowStart + c.columns[k].whole;
        if constexpr (Lower) {
            const int64_t tl = at(pixel), tr = at(pixel + 1), bl = at(pixel + w),
                          br = at(pixel + w + 1);
            for (int ch = 0; ch < c.n; ++ch) {
                const double TL = LoadSample<Sample>(c.from, tl + ch);
                const double TR = LoadSample<Sample>(c.from, tr + ch);
                const double BL = LoadSample<Sample>(c.from, bl + ch);
                const double BR = LoadSample<Sample>(c.from, br + ch);
                const double value
                    = fx * (fy * BR + (1.0 - fy) * TR) + (1.0 - fx) * ((1.0 - fy) * TL + fy * BL);
                StoreSample<Sample>(c.to, out++, static_cast<int>(value));
            }
        } else {
            const int64_t centre = at(pixel), left = at(pixel - 1), up = at(pixel - w),
                          upLeft = at(pixel - w - 1);
            for (int ch = 0; ch < c.n; ++ch) {
                const double C = LoadSample<Sample>(c.from, centre + ch);
                const double L = LoadSample<Sample>(c.from, left + ch);
                const double U = LoadSample<Sample>(c.from, up + ch);
                const double UL = LoadSample<Sample>(c.from, upLeft + ch);
                const double value
                    = fx * (fy * UL + (1.0 - fy) * L) + (1.0 - fx) * ((1.0 - fy) * C + fy * U);
                StoreSample<Sample>(c.to, out++, static_cast<int>(value));
            }
        }
    }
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
    // wraps into the next row; only the area's two ends are clamped, where the formula
    // would read before the first or past the last pixel. Rows whose neighbours all lie
    // inside skip the clamps.
    const RowContext<Sample> context {
        from, to, columns.data(), width, n, sourceWidth, sourcePixels - 1};
    const int64_t firstColumn = columns.empty() ? 0 : columns.front().whole;
    const int64_t lastColumn = columns.empty() ? 0 : columns.back().whole;
    const auto resizeRows = [&](int firstRow, int endRow) {
        for (int j = firstRow; j < endRow; ++j) {
            const SourcePosition row = PositionOf(j, ry);
            const int64_t rowStart = row.whole * sourceWidth;
            const int64_t out = int64_t {j} * width * n;
            if (j < height - 3) {
                if (rowStart + lastColumn + sourceWidth + 1 <= context.last)
                    ResizeRow<Sample, true, false>(context, row, out);
                else
                    ResizeRow<Sample, true, true>(context, row, out);
            } else {
                if (rowStart + firstColumn - sourceWidth - 1 >= 0
                    && rowStart + lastColumn <= context.last)
                    ResizeRow<Sample, false, false>(context, row, out);
                else
                    ResizeRow<Sample, false, true>(context, row, out);
            }
        }
    };

    // Rows are independent: a large picture (the 3264 x 1836 save copy) is split into
    // bands, one per core up to eight; each band writes only its own rows.
    const int64_t work = int64_t {width} * height * n;
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const auto bands
        = static_cast<int>(std::clamp<int64_t>(work / kSamplesPerBand, 1, std::min(cores, 8)));
    std::vector<std::jthread> helpers;
    for (int b = 1; b < bands; ++b) {
        const int firstRow = height * b / bands;
        const int endRow = height * (b + 1) / bands;
        try {
            helpers.emplace_back(resizeRows, firstRow, endRow);
        } catch (const std::system_error&) {
            resizeRows(firstRow, endRow); // no thread to spare: this one does the band
        }
    }
    resizeRows(0, height / bands);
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
