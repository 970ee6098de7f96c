// Counts the live histogram's sample (every fourth pixel of every fourth row) a row at a
// time, so the frame thread can count a row while it is still in the cache.
#pragma once

#include "platform/cameramgr/CameraGraphs.h"

#include <array>
#include <cstdint>

class HistogramSampler
{
public:
    // Counts every fourth pixel of a row of `width` B,G,R pixels, from the first.
    void AddRow(const std::uint8_t* row, int width);
    FrameHistogram Result() const;

private:
    // Neighbouring samples often share a level: alternate samples count into two sets, so
    // that an increment does not wait for the store of the one before.
    std::array<FrameHistogram, 2> sets_ {};
};
