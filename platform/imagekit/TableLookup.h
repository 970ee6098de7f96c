// Every byte of a run through a 256-entry table: the hot loop of the picture object's colour
// operations and of the picture engine's tone and levels steps.
#pragma once

#include "platform/imagekit/SimdLevel.h"

#include <cstddef>
#include <cstdint>

namespace imagekit {

// out[i] = table[in[i]] for i < count; in and out may be the same run. The wide level uses
// 64-byte permutes; the others plain byte look-ups. Every level gives the same bytes and
// touches nothing past the run.
void LookUp(const std::uint8_t* in, std::uint8_t* out, std::size_t count, const std::uint8_t* table,
    SimdLevel level = BestSimdLevel());

} // namespace imagekit
