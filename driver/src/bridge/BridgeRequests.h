// The requests the bridge layer hands to its transports, and the transport kinds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ostrelin {

// The stored kind of the connection's transport; the numbers are the layer's own.
enum class BridgeTransportKind : std::uint8_t
{
    None = 0,
    ExtensionUnit = 1,
    Hid = 2,
    KsRouteA = 3,
    KsRouteB = 4,
};

// One bridge register access of 1 to 4 bytes; data is little-endian as one value.
struct BridgeRegisterRequest
{
    std::uint8_t registerNumber = 0;
    std::uint8_t count = 0;
    std::array<std::uint8_t, 4> data {};
};

// One I2C transfer.
struct BridgeI2cRequest
{
    static constexpr std::size_t kCapacity = 64;
    static constexpr std::uint16_t kHasSubAddress = 0x01;
    static constexpr std::uint16_t kModeFlag = 0x10;

    std::uint16_t flags = 0;
    std::uint8_t slave = 0;
    std::uint8_t reserved = 0;
    std::array<std::uint8_t, kCapacity> subAddress {};
    std::uint8_t subLength = 0;
    std::array<std::uint8_t, kCapacity> data {};
    std::uint8_t count = 0;

    // The kernel-streaming routes carry slave and reserved as one 16-bit value.
    std::uint32_t SlaveWord() const { return slave | (std::uint32_t {reserved} << 8); }
};

} // namespace ostrelin
