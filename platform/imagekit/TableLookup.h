// Every byte of a run through a 256-entry table: the hot loop of the picture object's colour
// operations and of the picture engine's tone and levels steps.
#pragma once

#include <cstddef>
#include <cstdint>

namespace imagekit {

// out[i] = table[in[i]] for i < count; in and out may be the same run. Uses 64-byte
// permutes where the processor has them.
void LookUp(
    const std::uint8_t* in, std::uint8_t* out, std::size_t count, const std::uint8_t* table);

// The same with plain byte look-ups, whatever the processor has (the tests hold the fast
// path to it).
void LookUpPortable(
    const std::uint8_t* in, std::uint8_t* out, std::size_t count, const std::uint8_t* table);

} // namespace imagekit
