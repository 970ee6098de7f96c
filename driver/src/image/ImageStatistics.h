// Statistics of an image: histogram, channel means and the 2 x 2-cell intensities of a raw mosaic.
#pragma once

#include "Ostrelin.h"

#include <array>
#include <cstdint>

namespace ostrelin {

// Counts the 8-bit values (high bytes of 16-bit samples) into the statistics area.
// Returns 0, or -3 for an image without pixel or statistics area.
int CalcHistogram(HdImageHeader& image);

// Per-channel counts of a colour image's 8-bit values (blue, green, red).
using ChannelHistograms = std::array<std::array<int64_t, 256>, 3>;

// Writes the four blocks of a colour image's statistics area from per-channel counts:
// the combined histogram first, then the channels. For callers that count while they
// write the pixels.
void StoreColourHistogram(HdImageHeader& image, const ChannelHistograms& bins);

// Writes channelMeans and raises every zero sample (its 8-bit value) to 1, so that the
// image can serve as a divisor.
void CalcChannelMeans(HdImageHeader& image);

struct CellIntensity
{
    float average = 0;
    // Top-left, top-right, bottom-left, bottom-right, then reordered by the Bayer code.
    float means[4] = {0, 0, 0, 0};
};

// Means of the four positions of the 2 x 2 cells of a raw image. Returns 0, -4 for a
// decoded image, -2 for a depth other than 8 or 16 bits.
int MeasureCellIntensity(const HdImageHeader& image, CellIntensity& result);

} // namespace ostrelin
