// BGR rows through one 256-entry table per channel: the hot loop of the camera's decode.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ostrelin {

using ChannelTables = std::array<std::array<std::uint8_t, 256>, 3>;

// to[3x + k] = tables[k][from[3x + k]] for x < pixels, or with the pixels in reverse order
// when `mirror` is set (to's first pixel from from's last). Writes exactly 3 x pixels bytes.
// Without mirror, from and to may be the same run; with it they must not overlap. Uses
// 64-byte permutes where the processor has them.
void LookUpPixels(const std::uint8_t* from, std::uint8_t* to, std::size_t pixels,
    const ChannelTables& tables, bool mirror);

// The same with plain byte look-ups, whatever the processor has.
void LookUpPixelsPortable(const std::uint8_t* from, std::uint8_t* to, std::size_t pixels,
    const ChannelTables& tables, bool mirror);

} // namespace ostrelin
