// The parameter records that hold a camera's settings with their ranges and, for the
// software levels and gamma, a double-buffered 256-entry table.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace ostrelin {

struct ResolutionEntry
{
    std::uint16_t height;
    std::uint16_t width;
    const char* name;
};

struct WordParamRecord
{
    std::uint16_t value = 0;
    std::uint16_t minimum = 0;
    std::uint16_t maximum = 0;
    std::uint16_t step = 0;
    std::uint8_t available = 0;
};

// Setters fill the staging table and raise pending; the next decode copies staging
// into active before it reads a table, so a decode never sees a half-built table.
struct ByteParamRecord
{
    std::uint8_t value = 0;
    std::uint8_t minimum = 0;
    std::uint8_t maximum = 0;
    std::uint8_t step = 0;
    std::uint8_t available = 0;
    std::uint8_t pending = 0;
    std::array<std::uint8_t, 256> active {};
    std::array<std::uint8_t, 256> staging {};

    bool InRange(int v) const { return v >= minimum && v <= maximum; }
    std::span<std::uint8_t> Active() { return active; }
    std::span<std::uint8_t> Staging() { return staging; }
};

} // namespace ostrelin
