// A frame rate as AVI headers keep it: frames per second = rate / scale, in whole numbers.
#pragma once

#include <cstdint>

namespace video {

struct FrameRate
{
    std::uint32_t rate = 30;
    std::uint32_t scale = 1;
    friend bool operator==(FrameRate, FrameRate) = default;
};

// The closest fraction with a scale of at most 1001 (so 29.97 stays 30000/1001); a rate
// that is not positive gives 30/1.
FrameRate FrameRateOf(double framesPerSecond);

} // namespace video
