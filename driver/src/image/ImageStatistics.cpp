// Statistics of an image: histogram, channel means and the 2 x 2-cell intensities of a raw mosaic.
#include "image/ImageStatistics.h"

#include "image/ImageBuffer.h"
#include "image/Samples.h"

#include <array>
#include <cstddef>
#include <utility>

namespace ostrelin {

namespace {

using Histogram = std::array<int64_t, 256>;

// Writes one statistics block: the bins, then the smallest non-empty bin and the
// largest one searched from 255 down to 1 (bin 0 alone gives 0 for both).
void StoreBlock(uint8_t* block, const Histogram& bins)
{
    // An all-zero histogram also leaves both at 0.
    int smallest = 0;
    int largest = 0;
    for (int v = 0; v < 256; ++v) {
        if (bins[v] != 0) {
            smallest = v;
            break;
        }
    }
    // The loop stops at 1 because largest already holds 0 when nothing above bin 0 is set.
    for (int v = 255; v >= 1; --v) {
        if (bins[v] != 0) {
            largest = v;
            break;
        }
    }
    // Counts are narrowed to 32 bits. Smallest and largest follow at value indexes 256 and 257,
    // filling kStatisticsBlockValues.
    for (int v = 0; v < 256; ++v)
        StoreI32(block + 4 * v, static_cast<int32_t>(bins[v]));
    StoreI32(block + 4 * 256, smallest);
    StoreI32(block + 4 * 257, largest);
}

} // namespace

int CalcHistogram(HdImageHeader& image)
{
    // Any channel count other than 1 or 3 returns success without writing statistics.
    if (!image.pixels || !image.statistics)
        return HD_NO_FRAME;
    const int channels = image.channelCount;
    if (channels != 1 && channels != 3)
        return HD_OK;
    // 8-bit values: a sample's own byte, or the high byte of a 16-bit sample.
    const std::size_t step = image.bitsPerSample / 8;
    // bitsPerSample / 16 is 1 for 16-bit samples, pointing at the second byte of each, and 0 for
    // 8-bit ones.
    const uint8_t* sample = image.pixels + image.bitsPerSample / 16;
    const std::size_t pixels = std::size_t {image.width} * image.height;

    if (channels == 1) {
        Histogram bins {};
        if (step == 1) {
            // Four partial histograms break the store-to-load chain on runs of equal values.
            std::array<std::array<uint32_t, 256>, 4> partial {};
            std::size_t i = 0;
            // Pixels go four at a time, with the remainder added to partial[0]. With 10 pixels,
            // each partial gets two, and pixels 8 and 9 also go to partial[0].
            for (; i + 4 <= pixels; i += 4) {
                ++partial[0][sample[i]];
                ++partial[1][sample[i + 1]];
                ++partial[2][sample[i + 2]];
                ++partial[3][sample[i + 3]];
            }
            for (; i < pixels; ++i)
                ++partial[0][sample[i]];
            // The 32-bit partial counts are summed in 64 bits.
            for (int v = 0; v < 256; ++v)
                bins[v] = int64_t {partial[0][v]} + partial[1][v] + partial[2][v] + partial[3][v];
        } else {
            // 16-bit samples take the single-histogram walk, stepping two bytes.
            for (std::size_t i = 0; i < pixels; ++i, sample += step)
                ++bins[*sample];
        }
        StoreBlock(image.statistics, bins);
        return HD_OK;
    }

    std::array<Histogram, 3> bins {};
    // Samples are interleaved per pixel, so channel k sits k x step bytes into each pixel.
    for (std::size_t i = 0; i < pixels; ++i) {
        ++bins[0][sample[0]];
        ++bins[1][sample[step]];
        ++bins[2][sample[2 * step]];
        sample += 3 * step;
    }
    StoreColourHistogram(image, bins);
    return HD_OK;
}

void StoreColourHistogram(HdImageHeader& image, const ChannelHistograms& bins)
{
    Histogram combined {};
    // Weighted and truncated per bin: counts 10, 20 and 30 give (10 + 120 + 90) / 10 = 22.
    for (int v = 0; v < 256; ++v)
        combined[v] = (bins[0][v] + 6 * bins[1][v] + 3 * bins[2][v]) / 10;
    StoreBlock(image.statistics, combined);
    // The channel blocks follow the combined one, so the area needs the four blocks
    // StatisticsAreaSize gives for 3 channels.
    for (int k = 0; k < 3; ++k)
        StoreBlock(image.statistics + (k + 1) * kStatisticsBlockBytes, bins[k]);
}

void CalcChannelMeans(HdImageHeader& image)
{
    // Sums are 32-bit: an 8-bit channel can wrap only above about 16.8 million pixels.
    uint32_t sums[3] = {0, 0, 0};
    const int channels = image.channelCount;
    const uint32_t pixels = uint32_t {image.width} * image.height;
    if (image.pixels) {
        const std::size_t step = image.bitsPerSample / 8;
        uint8_t* sample = image.pixels + image.bitsPerSample / 16;
        const int summed = channels < 3 ? channels : 3;
        for (uint32_t i = 0; i < pixels; ++i) {
            // Every channel advances the pointer, but only the first three are summed; later
            // channels are skipped untouched.
            for (int k = 0; k < channels; ++k, sample += step) {
                if (k >= summed)
                    continue;
                sums[k] += *sample;
                // Zero samples are raised to 1 after being summed, giving the reference without
                // zeros that ApplyFlatFieldDivide expects.
                if (*sample == 0)
                    *sample = 1;
            }
        }
    }
    // A grey image reports its one mean in all three slots.
    if (channels == 1)
        sums[1] = sums[2] = sums[0];
    for (int k = 0; k < 3; ++k)
        image.channelMeans[k] = static_cast<uint16_t>(pixels ? sums[k] / pixels : 0);
}

int MeasureCellIntensity(const HdImageHeader& image, CellIntensity& result)
{
    // A decoded frame is refused before result is touched.
    if (image.decodedFlag)
        return HD_UNSUPPORTED;
    result = CellIntensity {};
    float& m0 = result.means[0];
    float& m1 = result.means[1];
    float& m2 = result.means[2];
    float& m3 = result.means[3];
    // Only whole 2 x 2 cells count, so an odd last column or row is ignored.
    const int hw = image.width / 2;
    const int hh = image.height / 2;
    const uint8_t* area = image.pixels;

    if (image.bitsPerSample == 8) {
        // The four positions advance two bytes per cell and a further width bytes per
        // row pair (not the stride): the mosaic is one sample per pixel.
        std::size_t at = 0;
        for (int r = 0; area && r < hh; ++r) {
            for (int c = 0; c < hw; ++c, at += 2) {
                m0 += static_cast<float>(area[at]);
                m1 += static_cast<float>(area[at + 1]);
                m2 += static_cast<float>(area[at + image.stride]);
                m3 += static_cast<float>(area[at + image.stride + 1]);
            }
            at += image.width;
        }
    } else if (image.bitsPerSample == 16) {
        // 16-bit rows are 2 x width bytes apart, and each cell spans 4 bytes.
        const std::size_t nextRow = 2 * std::size_t {image.width};
        std::size_t at = 0;
        for (int r = 0; area && r < hh; ++r) {
            for (int c = 0; c < hw; ++c, at += 4) {
                m0 += static_cast<float>(LoadU16(area + at));
                m1 += static_cast<float>(LoadU16(area + at + 2));
                m2 += static_cast<float>(LoadU16(area + at + nextRow));
                m3 += static_cast<float>(LoadU16(area + at + nextRow + 2));
            }
            at += nextRow;
        }
    } else {
        return HD_BAD_ARGUMENT;
    }

    // An image narrower or lower than one cell has no cells; its means stay 0.
    if (hh * hw > 0) {
        const auto cells = static_cast<float>(hh * hw);
        m0 /= cells;
        m1 /= cells;
        m2 /= cells;
        m3 /= cells;
    }
    // bayerCode rearranges the means: 2 swaps the columns, 3 swaps the main-diagonal corners, 4
    // turns the cell a quarter clockwise, and any other code keeps the scanned order.
    switch (image.bayerCode) {
    case 2:
        std::swap(m0, m1);
        std::swap(m2, m3);
        break;
    case 3:
        std::swap(m0, m3);
        break;
    case 4: {
        // The copy is taken first because the four assignments read values they overwrite.
        const CellIntensity before = result;
        m0 = before.means[2];
        m1 = before.means[0];
        m2 = before.means[3];
        m3 = before.means[1];
        break;
    }
    default:
        break;
    }
    // The plain mean of all four, unchanged by the reordering.
    result.average = static_cast<float>((m0 + m1 + m2 + m3) * 0.25);
    return HD_OK;
}

} // namespace ostrelin
