// The live histogram's sample, counted a row at a time.
#include "platform/cameramgr/HistogramSampler.h"

void HistogramSampler::AddRow(const std::uint8_t* row, int width)
{
    FrameHistogram& even = sets_[0];
    FrameHistogram& odd = sets_[1];
    int x = 0;
    // Each step counts pixel x into the even set and pixel x + 4 (bytes 12 to 14) into the odd
    // set; the test x + 4 < width keeps that second pixel inside the row.
    for (; x + 4 < width; x += 8) {
        const std::uint8_t* p = row + 3 * x;
        ++even[0][p[0]], ++even[1][p[1]], ++even[2][p[2]];
        ++odd[0][p[12]], ++odd[1][p[13]], ++odd[2][p[14]];
    }
    // This catches a last sample with no partner. For width 10, the loop stops at x = 8, and pixel
    // 8 is counted here.
    if (x < width) {
        const std::uint8_t* p = row + 3 * x;
        ++even[0][p[0]], ++even[1][p[1]], ++even[2][p[2]];
    }
}

FrameHistogram HistogramSampler::Result() const
{
    // The two sets are added together to give the histogram of the whole sample.
    FrameHistogram sum = sets_[0];
    for (std::size_t c = 0; c < 3; ++c)
        for (std::size_t v = 0; v < 256; ++v)
            sum[c][v] += sets_[1][c][v];
    return sum;
}
