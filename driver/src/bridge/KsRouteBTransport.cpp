// Register access and I2C transfers over kernel-streaming property set B.
#include "bridge/KsRouteBTransport.h"

#include "bridge/KsPropertyBuffer.h"

#include <array>

namespace ostrelin {
namespace {

// Register and I2C calls alike use this one property, told apart only by the address word.
constexpr std::uint32_t kTransferProperty = 0x1036;
constexpr std::uint32_t kBridgeAddress = 0xFF;

using platform::KsControl;

} // namespace

KsRouteBTransport::KsRouteBTransport(std::unique_ptr<platform::KsControl> control)
    : control_(std::move(control))
{ }

// Same limits as route A: 68 bytes each for a read's sub-address and its data, and 68 for a
// write's sub-address plus data together.
bool KsRouteBTransport::Fits(std::size_t subLength, std::size_t count, bool read) const
{
    if (read)
        return subLength <= KsPropertyBuffer::kBytesCapacity
            && count <= KsPropertyBuffer::kBytesCapacity;
    return subLength + count <= KsPropertyBuffer::kBytesCapacity;
}

// One property call: {address, bytes to write, bytes to read, head then tail}; a get
// hands the first out.size() bytes from offset 36 back.
bool KsRouteBTransport::Transfer(std::uint32_t flags, std::uint32_t address,
    std::span<const std::uint8_t> head, std::span<const std::uint8_t> tail, std::uint32_t readCount,
    std::span<std::uint8_t> out)
{
    // Rejects before the buffer is built, so an oversized head, tail or output never reaches the
    // control.
    if (head.size() + tail.size() > KsPropertyBuffer::kBytesCapacity
        || out.size() > KsPropertyBuffer::kBytesCapacity)
        return false;
    KsPropertyBuffer buffer(
        KsPropertyBuffer::kI2cSize, platform::kPropertySetB, kTransferProperty, flags);
    buffer.Set32(KsPropertyBuffer::kAddressOffset, address);
    buffer.Set32(
        KsPropertyBuffer::kWriteCountOffset, static_cast<std::uint32_t>(head.size() + tail.size()));
    buffer.Set32(KsPropertyBuffer::kReadCountOffset, readCount);
    buffer.SetBytes(KsPropertyBuffer::kBytesOffset, head);
    buffer.SetBytes(KsPropertyBuffer::kBytesOffset + head.size(), tail);
    if (!buffer.Call(*control_))
        return false;
    // For a set, out is empty and nothing is copied back.
    std::ranges::copy(buffer.Bytes(KsPropertyBuffer::kBytesOffset, out.size()), out.begin());
    return true;
}

bool KsRouteBTransport::KsbReadBridgeRegister(BridgeRegisterRequest& request)
{
    const std::array<std::uint8_t, 1> reg {request.registerNumber};
    // The register number is the single byte written. The read count sent is the full count, but
    // at most 4 bytes are copied back into request.data.
    return Transfer(KsControl::kGet, kBridgeAddress, reg, {}, request.count,
        std::span(request.data).first(std::min<std::size_t>(request.count, 4)));
}

bool KsRouteBTransport::KsbWriteBridgeRegister(const BridgeRegisterRequest& request)
{
    const std::array<std::uint8_t, 1> reg {request.registerNumber};
    // Register number as head and up to 4 value bytes as tail. Register 0x20 with count 2 writes 3
    // bytes, with read count 0.
    return Transfer(KsControl::kSet, kBridgeAddress, reg,
        std::span(request.data).first(std::min<std::size_t>(request.count, 4)), 0, {});
}

bool KsRouteBTransport::KsbI2cRead(BridgeI2cRequest& request)
{
    // The write count of a read is the sub-address length alone.
    if (!Fits(request.subLength, request.count, true))
        return false;
    // A single get both writes the sub-address and reads count bytes, where route A needs two
    // calls.
    return Transfer(KsControl::kGet, request.SlaveWord(),
        std::span(request.subAddress).first(request.subLength), {}, request.count,
        std::span(request.data).first(request.count));
}

bool KsRouteBTransport::KsbI2cWrite(const BridgeI2cRequest& request)
{
    if (!Fits(request.subLength, request.count, false))
        return false;
    // Sub-address as head and data as tail, so Transfer packs them back to back from offset 36.
    return Transfer(KsControl::kSet, request.SlaveWord(),
        std::span(request.subAddress).first(request.subLength),
        std::span(request.data).first(request.count), 0, {});
}

} // namespace ostrelin
