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

// The rate `frames` frames really came at, the first at `firstMs` and the last at `lastMs`:
// the intervals between them over the time they took, so that a player shows the frames
// over the time they covered. `nominal` stays while the frames kept to it within half a
// frame (the clock's milliseconds and a burst of held frames are no change of rate), and
// when the frames cannot tell: fewer than two, or no time between the first and the last.
FrameRate AchievedFrameRate(
    FrameRate nominal, std::uint64_t frames, std::uint64_t firstMs, std::uint64_t lastMs);

} // namespace video
