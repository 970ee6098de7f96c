// A kernel-streaming property buffer: the property header followed by 32-bit values.
#pragma once

#include "driver/platform/Guid.h"
#include "driver/platform/KsPort.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace ostrelin {

// Layout: the property set GUID in bytes 0 to 15, the property id at 16, the flags at 20, then
// values from 24. Register calls use 32 bytes and I2C calls 104, which leaves 68 bytes for data
// after offset 36.
class KsPropertyBuffer
{
public:
    static constexpr std::size_t kRegisterSize = 32;
    static constexpr std::size_t kI2cSize = 104;
    static constexpr std::size_t kValueOffset = 24;
    // Offsets of the I2C fields and the room left for the transferred bytes.
    static constexpr std::size_t kAddressOffset = 24;
    static constexpr std::size_t kWriteCountOffset = 28;
    static constexpr std::size_t kReadCountOffset = 32;
    static constexpr std::size_t kBytesOffset = 36;
    static constexpr std::size_t kBytesCapacity = kI2cSize - kBytesOffset;

    KsPropertyBuffer(
        std::size_t size, const platform::Guid& set, std::uint32_t id, std::uint32_t flags)
        : bytes_(size, 0)
    {
        set.Store(std::span(bytes_).first<16>());
        Set32(16, id);
        Set32(20, flags);
    }

    // Stores little-endian. For example, 0x1234 at offset 24 writes 34 12 00 00 into bytes 24 to
    // 27.
    void Set32(std::size_t offset, std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes_[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }

    std::span<std::uint8_t> Bytes(std::size_t offset, std::size_t count)
    {
        return std::span(bytes_).subspan(offset, count);
    }

    void SetBytes(std::size_t offset, std::span<const std::uint8_t> data)
    {
        std::ranges::copy(data, bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
    }

    // True when the property call succeeds. After a get, the results are read from this same
    // buffer through Bytes.
    bool Call(platform::KsControl& control) { return Succeeded(control.KsProperty(bytes_)); }

private:
    std::vector<std::uint8_t> bytes_;
};

} // namespace ostrelin
