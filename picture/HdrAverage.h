// The HDR average of three exposures: the per-pixel mean taken in a luma and colour
// difference space of 64-bit floats, computed a row at a time. Qt-free.
#pragma once

#include <functional>

class CxImage;

namespace picture {

// first := the mean of the three exposures, which must have one size. For every pixel,
// with its blue, green and red bytes taken in stored order as p0, p1, p2:
//   Y = 0.299 p0 + 0.587 p1 + 0.114 p2
//   U = 0.436 p2 - 0.289 p1 - 0.147 p0
//   V = 0.615 p0 - 0.515 p1 - 0.1 p2
// each of Y, U, V becomes (first + second + third) x 0.3333333333333333, and back
//   p0 = Y + 1.14 V,  p1 = Y - 0.39 U - 0.58 V,  p2 = Y + 2.03 U
// truncated toward zero (the round trip keeps every value within 0..255; it is clamped
// there all the same). Together this is the per-channel mean within one level.
//
// The numbers are exactly those of whole-picture matrices of doubles, but only one row of
// each lives at a time, and `first` is overwritten in place (it becomes 24-bit). 8-bit
// pictures are read through their palette. Bands of rows run on OpenCV's worker threads.
// False when the sizes differ, a picture is empty or memory runs out, and when `stop`
// (asked before each row, from those threads) answers true: the rows not yet averaged are
// then left as they were, and `first` is of no use.
bool AverageExposures(CxImage& first, const CxImage& second, const CxImage& third,
    const std::function<bool()>& stop = {});

} // namespace picture
