// Pixel work of the multi-picture operations: reading any picture as blue, green, red
// rows, the saturating sum and the colouring with a dye. Qt-free.
#pragma once

#include "picture/DyeTable.h"

#include <cstdint>

class CxImage;

namespace picture {

// Row y of `picture` as blue, green, red bytes (width x 3 into out): 24-bit rows as they
// are, 8-bit rows through their palette.
void ReadBgrRow(const CxImage& picture, int y, std::uint8_t* out);

// out := a 24-bit copy of `picture` (8-bit pixels through their palette). False for an
// empty picture or when memory runs out.
bool ToColourPicture(const CxImage& picture, CxImage& out);

// Adds every byte of `addend` (read as blue, green, red) to the same byte of `sum`, 255
// where the total exceeds it. False, with `sum` unchanged, unless `sum` is 24-bit and both
// have the same size.
bool AddSaturating(CxImage& sum, const CxImage& addend);

// A picture is grey when it is 8-bit and every palette entry is a grey; its level is the
// entry's value (the index itself for the usual grey ramp).
bool IsGreyPicture(const CxImage& picture);

// The picture shown in a dye's colour: each blue, green and red byte becomes
// value x B / 255, value x G / 255 and value x R / 255 (integers, truncated) with the dye's
// colour clamped to 0..255, into a new 24-bit `out` of the same size. A grey picture gives
// its level to all three bytes; a colour picture with `strongestChannel` the value of the
// channel with the largest total (on equal totals the later of blue, green, red); any
// other colour picture keeps its own bytes. With `optimize` the used levels are stretched
// onto 0..255 first: one range for a grey picture, one per channel for a colour picture,
// the channel lows raised a little for each dye component at 255 so that dark noise stays
// dark in the channels the dye shows brightest. False for an empty picture or when memory
// runs out.
bool ColourisePicture(const CxImage& picture, const ChannelColor& dye, bool optimize,
    bool strongestChannel, CxImage& out);

} // namespace picture
