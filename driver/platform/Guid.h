// Class, category and property-set identifiers, with their 16-byte wire form.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace ostrelin::platform {

struct Guid
{
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4 {};

    bool operator==(const Guid&) const = default;

    // The in-memory layout of the system's GUID: the first three fields little-endian.
    void Store(std::span<std::uint8_t, 16> out) const
    {
        for (int i = 0; i < 4; ++i)
            out[i] = static_cast<std::uint8_t>(data1 >> (8 * i));
        for (int i = 0; i < 2; ++i) {
            out[4 + i] = static_cast<std::uint8_t>(data2 >> (8 * i));
            out[6 + i] = static_cast<std::uint8_t>(data3 >> (8 * i));
        }
        for (int i = 0; i < 8; ++i)
            out[8 + i] = data4[i];
    }

    static Guid Load(std::span<const std::uint8_t, 16> in)
    {
        Guid g;
        for (int i = 0; i < 4; ++i)
            g.data1 |= std::uint32_t {in[i]} << (8 * i);
        g.data2 = static_cast<std::uint16_t>(in[4] | (in[5] << 8));
        g.data3 = static_cast<std::uint16_t>(in[6] | (in[7] << 8));
        for (int i = 0; i < 8; ++i)
            g.data4[i] = in[8 + i];
        return g;
    }
};

// Video capture sources.
inline constexpr Guid kVideoInputCategory {
    0x860BB310, 0x5D01, 0x11D0, {0xBD, 0x3B, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};
// The second kernel-streaming device category, whose filters carry property set B.
inline constexpr Guid kPropertySetBCategory {
    0xFD0A5AF4, 0xB41D, 0x11D2, {0x9C, 0x95, 0x00, 0xC0, 0x4F, 0x79, 0x71, 0xE0}};
// Topology node type of a vendor-specific (extension-unit) node.
inline constexpr Guid kDevSpecificNodeType {
    0x941C7AC0, 0xC559, 0x11D0, {0x8A, 0x2B, 0x00, 0xA0, 0xC9, 0x25, 0x5A, 0xC1}};
// Some other node type (camera terminal and the like), for topologies of the simulation.
inline constexpr Guid kCameraTerminalNodeType {
    0xDFF229E1, 0xF70F, 0x11D0, {0xB9, 0x17, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};
inline constexpr Guid kPropertySetA {
    0x85548EFB, 0x86C8, 0x4E57, {0xB2, 0xFA, 0x80, 0x2B, 0x1B, 0x86, 0xC2, 0xAA}};
inline constexpr Guid kPropertySetB {
    0x846A4C4E, 0x76D8, 0x42EC, {0xA3, 0x33, 0x12, 0x1F, 0x36, 0x5A, 0x4D, 0xA8}};

} // namespace ostrelin::platform
