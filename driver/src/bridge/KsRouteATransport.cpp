// Register access and I2C transfers over kernel-streaming property set A.
#include "bridge/KsRouteATransport.h"

#include "bridge/KsPropertyBuffer.h"

namespace ostrelin {
namespace {

// Register access takes two calls: a select naming the register and size code, then a get or set
// of the value.
constexpr std::uint32_t kSelectRegister = 0x1005;
constexpr std::uint32_t kRegisterValue = 0x1006;
// An I2C read first sets its setup on 0x1029, then gets the bytes from 0x102A. A write is a single
// set on 0x102A.
constexpr std::uint32_t kI2cReadSetup = 0x1029;
constexpr std::uint32_t kI2cTransfer = 0x102A;

using platform::kPropertySetA;
using platform::KsControl;

} // namespace

KsRouteATransport::KsRouteATransport(std::unique_ptr<platform::KsControl> control)
    : control_(std::move(control))
{ }

// Example: count 3 gives code 1, and count 4 gives 4.
std::uint32_t KsRouteATransport::SizeCode(std::uint8_t count)
{
    return count == 2 || count == 4 ? count : 1;
}

// A read carries its sub-address and its data in separate calls, so each must fit the 68 bytes on
// its own. A write carries both in one call, so their sum must fit.
bool KsRouteATransport::Fits(std::size_t subLength, std::size_t count, bool read) const
{
    if (read)
        return subLength <= KsPropertyBuffer::kBytesCapacity
            && count <= KsPropertyBuffer::kBytesCapacity;
    return subLength + count <= KsPropertyBuffer::kBytesCapacity;
}

bool KsRouteATransport::SelectRegister(const BridgeRegisterRequest& request)
{
    KsPropertyBuffer select(
        KsPropertyBuffer::kRegisterSize, kPropertySetA, kSelectRegister, KsControl::kSet);
    // Register 0x12 with count 2 gives 0x1202: the register in the upper bits and the size code in
    // the low byte.
    select.Set32(KsPropertyBuffer::kValueOffset,
        std::uint32_t {request.registerNumber} * 256 + SizeCode(request.count));
    return select.Call(*control_);
}

bool KsRouteATransport::KsaReadBridgeRegister(BridgeRegisterRequest& request)
{
    if (!SelectRegister(request))
        return false;
    KsPropertyBuffer value(
        KsPropertyBuffer::kRegisterSize, kPropertySetA, kRegisterValue, KsControl::kGet);
    if (!value.Call(*control_))
        return false;
    // All 4 value bytes are copied, whatever the count.
    const auto data = value.Bytes(KsPropertyBuffer::kValueOffset, 4);
    std::ranges::copy(data, request.data.begin());
    return true;
}

bool KsRouteATransport::KsaWriteBridgeRegister(const BridgeRegisterRequest& request)
{
    if (!SelectRegister(request))
        return false;
    KsPropertyBuffer value(
        KsPropertyBuffer::kRegisterSize, kPropertySetA, kRegisterValue, KsControl::kSet);
    // Every byte of request.data is written from offset 24, not just count of them.
    value.SetBytes(KsPropertyBuffer::kValueOffset, request.data);
    return value.Call(*control_);
}

bool KsRouteATransport::KsaI2cRead(BridgeI2cRequest& request)
{
    if (!Fits(request.subLength, request.count, true))
        return false;
    KsPropertyBuffer setup(
        KsPropertyBuffer::kI2cSize, kPropertySetA, kI2cReadSetup, KsControl::kSet);
    setup.Set32(KsPropertyBuffer::kAddressOffset, request.SlaveWord());
    setup.Set32(KsPropertyBuffer::kWriteCountOffset, request.subLength);
    setup.Set32(KsPropertyBuffer::kReadCountOffset, request.count);
    setup.SetBytes(
        KsPropertyBuffer::kBytesOffset, std::span(request.subAddress).first(request.subLength));
    // The setup must succeed before the get, which returns the read bytes from offset 36.
    if (!setup.Call(*control_))
        return false;
    KsPropertyBuffer read(KsPropertyBuffer::kI2cSize, kPropertySetA, kI2cTransfer, KsControl::kGet);
    if (!read.Call(*control_))
        return false;
    std::ranges::copy(
        read.Bytes(KsPropertyBuffer::kBytesOffset, request.count), request.data.begin());
    return true;
}

bool KsRouteATransport::KsaI2cWrite(const BridgeI2cRequest& request)
{
    if (!Fits(request.subLength, request.count, false))
        return false;
    KsPropertyBuffer write(
        KsPropertyBuffer::kI2cSize, kPropertySetA, kI2cTransfer, KsControl::kSet);
    write.Set32(KsPropertyBuffer::kAddressOffset, request.SlaveWord());
    // The write count covers sub-address and data, and with read count 0 the single set is the
    // whole transfer. A 1-byte sub-address with 3 data bytes gives 4, with the data from offset
    // 37.
    write.Set32(KsPropertyBuffer::kWriteCountOffset, request.subLength + request.count);
    write.Set32(KsPropertyBuffer::kReadCountOffset, 0);
    write.SetBytes(
        KsPropertyBuffer::kBytesOffset, std::span(request.subAddress).first(request.subLength));
    write.SetBytes(KsPropertyBuffer::kBytesOffset + request.subLength,
        std::span(request.data).first(request.count));
    return write.Call(*control_);
}

} // namespace ostrelin
