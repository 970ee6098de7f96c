// Reading and writing samples inside a pixel area that may sit at any byte address.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace ostrelin {

static_assert(std::endian::native == std::endian::little,
    "pixel areas hold little-endian 16-bit samples and are read in place");

inline uint16_t LoadU16(const uint8_t* at)
{
    uint16_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

inline void StoreU16(uint8_t* at, uint16_t value)
{
    std::memcpy(at, &value, sizeof value);
}

inline void StoreI32(uint8_t* at, int32_t value)
{
    std::memcpy(at, &value, sizeof value);
}

inline int32_t LoadI32(const uint8_t* at)
{
    int32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

} // namespace ostrelin
