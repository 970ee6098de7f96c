// Swaps the first and third byte of every 3-byte pixel in a run: RGB rows from files
// become the picture object's BGR in place.
#pragma once

#include "platform/imagekit/SimdLevel.h"

#include <cstdint>

namespace imagekit {

// count pixels at p; every level gives the same bytes and touches nothing past the run.
void SwapRedBlue(std::uint8_t* p, int count, SimdLevel level = BestSimdLevel());

} // namespace imagekit
