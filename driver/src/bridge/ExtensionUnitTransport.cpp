// Register access and I2C transfers through the extension unit's controls.
#include "bridge/ExtensionUnitTransport.h"

#include <algorithm>
#include <array>
#include <vector>

namespace ostrelin {
namespace {

// Selector 1 announces the byte length of the next control transfer; selectors 2 to 5 carry the
// transfers themselves.
constexpr std::uint32_t kLengthSelector = 1;
constexpr std::uint32_t kRegisterReadSelector = 2;
constexpr std::uint32_t kRegisterWriteSelector = 3;
constexpr std::uint32_t kI2cReadSelector = 4;
constexpr std::uint32_t kI2cWriteSelector = 5;
// Only a filter with exactly four topology nodes is considered.
constexpr std::size_t kTopologyNodes = 4;

} // namespace

ExtensionUnitTransport::ExtensionUnitTransport(
    std::unique_ptr<platform::ExtensionUnit> unit, std::unique_ptr<platform::KsFilter> filter)
    : unit_(std::move(unit))
    , filter_(std::move(filter))
{ }

ExtensionUnitTransport::~ExtensionUnitTransport()
{
    // The filter is released before the unit is closed, and Close is called only when a unit is
    // held.
    filter_.reset();
    if (unit_)
        unit_->Close();
}

std::unique_ptr<platform::ExtensionUnit> ExtensionUnitTransport::OpenExtensionUnitOnFilter(
    platform::KsFilter& filter)
{
    const auto nodes = filter.TopologyNodeTypes();
    if (!nodes || nodes->size() != kTopologyNodes)
        return nullptr;
    // A failure to create the node instance or the unit abandons the whole filter, whereas an Open
    // that fails or reports status 0 just moves on to the next device-specific node.
    for (std::uint32_t node = 0; node < nodes->size(); ++node) {
        if ((*nodes)[node] != platform::kDevSpecificNodeType)
            continue;
        // The node instance only proves that the node exists.
        if (!filter.CreateNodeInstance(node))
            return nullptr;
        auto unit = filter.CreateExtensionUnit(node);
        if (!unit)
            return nullptr;
        std::uint32_t status = 0;
        if (Succeeded(unit->Open(status)) && status != 0)
            return unit;
    }
    return nullptr;
}

bool ExtensionUnitTransport::Fits(std::size_t subLength, std::size_t count, bool read) const
{
    // The length selector holds one byte; the request holds 64 bytes of each kind.
    if (read)
        return subLength + 3 <= 0xFF;
    return subLength + count + 3 <= 0xFF;
}

bool ExtensionUnitTransport::Set(std::uint32_t selector, std::span<const std::uint8_t> bytes)
{
    return Succeeded(unit_->SetControl(selector, bytes));
}

bool ExtensionUnitTransport::Get(std::uint32_t selector, std::span<std::uint8_t> bytes)
{
    return Succeeded(unit_->GetControl(selector, bytes));
}

// Announces the length, runs the transfer, and puts the length back to 1 whatever the
// transfer did, so the unit is never left expecting a long transfer.
template <typename Transfer>
bool ExtensionUnitTransport::WithLength(std::uint8_t length, Transfer transfer)
{
    const std::array<std::uint8_t, 1> announce {length};
    if (!Set(kLengthSelector, announce))
        return false;
    const bool ok = transfer();
    const std::array<std::uint8_t, 1> reset {1};
    // The reset's own failure is ignored; the transfer's result decides the answer.
    Set(kLengthSelector, reset);
    return ok;
}

bool ExtensionUnitTransport::ExtReadBridgeRegister(BridgeRegisterRequest& request)
{
    return WithLength(2, [&] {
        // A register read announces 2 bytes (register and count), then reads count bytes back
        // through the same selector.
        const std::array<std::uint8_t, 2> select {request.registerNumber, request.count};
        return Set(kRegisterReadSelector, select)
            && Get(kRegisterReadSelector, std::span(request.data).first(request.count));
    });
}

bool ExtensionUnitTransport::ExtWriteBridgeRegister(const BridgeRegisterRequest& request)
{
    // Count is at most 4 here because the callers reject anything else, so the 6-byte buffer
    // always holds register, count and data.
    const auto length = static_cast<std::uint8_t>(request.count + 2);
    return WithLength(length, [&] {
        std::array<std::uint8_t, 6> bytes {request.registerNumber, request.count};
        std::copy_n(request.data.begin(), request.count, bytes.begin() + 2);
        return Set(kRegisterWriteSelector, std::span(bytes).first(length));
    });
}

bool ExtensionUnitTransport::ExtI2cWrite(const BridgeI2cRequest& request)
{
    // Checked here as well because ExtI2cRead sends its address phase through this method.
    if (!Fits(request.subLength, request.count, false))
        return false;
    const std::size_t n = request.subLength + request.count;
    std::vector<std::uint8_t> bytes(n + 3, 0);
    bytes[0] = request.slave;
    bytes[1] = static_cast<std::uint8_t>(n);
    // Byte 2 is 1 whenever data follows; for an address-only write it follows the mode flag.
    bytes[2] = request.count > 0 ? 1 : ((request.flags & BridgeI2cRequest::kModeFlag) ? 1 : 0);
    std::copy_n(request.subAddress.begin(), request.subLength, bytes.begin() + 3);
    // Example: sub-address {0x10} and data {0xAB} to slave 0xBA give {0xBA, 2, 1, 0x10, 0xAB},
    // announced as 5 bytes.
    std::copy_n(request.data.begin(), request.count, bytes.begin() + 3 + request.subLength);
    const bool sent = WithLength(
        static_cast<std::uint8_t>(bytes.size()), [&] { return Set(kI2cWriteSelector, bytes); });
    return sent && ExtCheckI2cError();
}

bool ExtensionUnitTransport::ExtI2cRead(BridgeI2cRequest& request)
{
    if (!Fits(request.subLength, request.count, true))
        return false;
    if (request.flags & BridgeI2cRequest::kHasSubAddress) {
        // A copy with count 0 sends only the sub-address, as a write, before the read phase.
        BridgeI2cRequest address = request;
        address.count = 0;
        if (!ExtI2cWrite(address))
            return false;
    }
    const bool received = WithLength(3, [&] {
        // The read phase announces 3 bytes: slave, byte count, and a constant 1.
        const std::array<std::uint8_t, 3> select {request.slave, request.count, 1};
        return Set(kI2cReadSelector, select)
            && Get(kI2cReadSelector, std::span(request.data).first(request.count));
    });
    return received && ExtCheckI2cError();
}

bool ExtensionUnitTransport::ExtCheckI2cError()
{
    BridgeRegisterRequest status;
    status.registerNumber = 5;
    status.count = 1;
    // Register 5 reports the I2C status; bit 0x10 set or a failed read of it makes the transfer
    // count as failed.
    return ExtReadBridgeRegister(status) && (status.data[0] & 0x10) == 0;
}

} // namespace ostrelin
