// Register access and I2C transfers carried by the bridge's HID feature reports.
#include "bridge/HidBridgeTransport.h"

#include "driver/platform/DebugOutput.h"

#include <algorithm>
#include <string>

namespace ostrelin {
namespace {

// Every report travels in a zeroed buffer of this size: the id byte, then the payload.
constexpr std::size_t kReportBuffer = 65;
// Bit 4 of the status byte. Any other bit set in register 5 is ignored by the error check.
constexpr std::uint8_t kI2cErrorBit = 0x10;
constexpr std::uint8_t kI2cStatusRegister = 5;

// True when the id is among the interface's feature value report ids. Order and duplicates in that
// list do not matter.
bool HasReportId(const platform::HidDeviceDescription& description, std::uint8_t id)
{
    return std::ranges::find(description.featureValueReportIds, id)
        != description.featureValueReportIds.end();
}

} // namespace

HidBridgeTransport::HidBridgeTransport(std::unique_ptr<platform::HidDevice> device)
    : device_(std::move(device))
{ }

std::unique_ptr<HidBridgeTransport> HidBridgeTransport::Find(platform::HidPort& hid)
{
    std::string chosen;
    for (const std::string& path : hid.EnumerateDevicePaths()) {
        auto description = hid.DescribeDevice(path);
        if (!description)
            return nullptr; // one interface that cannot be described spoils the enumeration
        const auto values = static_cast<int>(description->featureValueReportIds.size());
        platform::OutputDebugLine("FillDeviceInfo numValues step1: " + std::to_string(values));
        platform::OutputDebugLine("FillDeviceInfo numValues step2: " + std::to_string(values));
        // Only the first interface with both report ids is kept. Later matches are skipped, but
        // the loop still describes every remaining interface.
        if (chosen.empty() && HasReportId(*description, kCommandReportId)
            && HasReportId(*description, kDataReportId))
            chosen = path;
    }
    if (chosen.empty())
        return nullptr;
    // An interface that qualifies but cannot be opened gives null. No other candidate is tried.
    auto device = hid.OpenDevice(chosen);
    if (!device)
        return nullptr;
    return std::make_unique<HidBridgeTransport>(std::move(device));
}

// Example: a write with a 2-byte sub-address fits up to 35 data bytes (3 + 2 + 35 = 40). A read
// fits up to 40 data bytes and a sub-address of at most 37.
bool HidBridgeTransport::Fits(std::size_t subLength, std::size_t count, bool read) const
{
    // A write's data report holds slave, length and stop flag before the bytes; a read
    // first writes its sub-address alone, then receives at most one payload.
    if (read)
        return count <= kDataPayload && (subLength == 0 || 3 + subLength <= kDataPayload);
    return 3 + subLength + count <= kDataPayload;
}

// Sends a 5-byte feature report: the id, then the four command bytes. The rest of the 65-byte
// buffer is never sent.
bool HidBridgeTransport::SendCommand(const std::array<std::uint8_t, kCommandPayload>& payload)
{
    std::array<std::uint8_t, kReportBuffer> report {};
    report[0] = kCommandReportId;
    std::ranges::copy(payload, report.begin() + 1);
    return device_->SetFeature(std::span(report).first(kCommandPayload + 1));
}

// Sends 41 bytes: the id, then 40 payload bytes. A longer payload is cut to 40 and a shorter one
// is padded with zeros.
bool HidBridgeTransport::SendData(std::span<const std::uint8_t> payload)
{
    std::array<std::uint8_t, kReportBuffer> report {};
    report[0] = kDataReportId;
    std::ranges::copy(payload.first(std::min(payload.size(), kDataPayload)), report.begin() + 1);
    return device_->SetFeature(std::span(report).first(kDataPayload + 1));
}

bool HidBridgeTransport::ReceiveData(std::span<std::uint8_t, kDataPayload> payload)
{
    std::array<std::uint8_t, kReportBuffer> report {};
    // The id is set before the get, and 41 bytes are requested.
    report[0] = kDataReportId;
    if (!device_->GetFeature(std::span(report).first(kDataPayload + 1)))
        return false;
    // The id byte is never part of the data.
    std::copy_n(report.begin() + 1, kDataPayload, payload.begin());
    return true;
}

bool HidBridgeTransport::HidReadBridgeRegister(BridgeRegisterRequest& request)
{
    // Command 0x00 carries the register number and count. The data report is then fetched, and its
    // first request.data.size() bytes become the result.
    if (!SendCommand({0x00, request.registerNumber, request.count, 0x00}))
        return false;
    std::array<std::uint8_t, kDataPayload> payload {};
    if (!ReceiveData(payload))
        return false;
    std::copy_n(payload.begin(), request.data.size(), request.data.begin());
    return true;
}

bool HidBridgeTransport::HidWriteBridgeRegister(const BridgeRegisterRequest& request)
{
    // Command 0x01 carries no arguments. The register, the count and up to 4 value bytes follow in
    // the data report, so a count above 4 still sends only 4 value bytes.
    if (!SendCommand({0x01, 0x00, 0x00, 0x00}))
        return false;
    std::array<std::uint8_t, kDataPayload> payload {};
    payload[0] = request.registerNumber;
    payload[1] = request.count;
    std::copy_n(request.data.begin(), std::min<std::size_t>(request.count, 4), payload.begin() + 2);
    return SendData(payload);
}

bool HidBridgeTransport::HidI2cWrite(const BridgeI2cRequest& request)
{
    if (!Fits(request.subLength, request.count, false))
        return false;
    if (!SendCommand({0x03, 0x00, 0x00, 0x00}))
        return false;
    std::array<std::uint8_t, kDataPayload> payload {};
    payload[0] = request.slave;
    // The length byte counts the sub-address and the data together. A 1-byte sub-address with 2
    // data bytes gives 3, with the sub-address at payload[3] and the data from payload[4].
    payload[1] = static_cast<std::uint8_t>(request.subLength + request.count);
    // With data the transfer always ends with a stop; a bare sub-address write leaves it
    // to the mode flag whether a read may follow with a repeated start.
    payload[2] = request.count > 0 ? 1 : ((request.flags & BridgeI2cRequest::kModeFlag) ? 1 : 0);
    std::size_t at = 3;
    if (request.flags & BridgeI2cRequest::kHasSubAddress) {
        std::copy_n(request.subAddress.begin(), request.subLength, payload.begin() + at);
        at += request.subLength;
    }
    std::copy_n(request.data.begin(), request.count, payload.begin() + at);
    if (!SendData(payload))
        return false;
    // A write succeeds only when the follow-up status read also shows no error bit.
    return HidCheckI2cError();
}

bool HidBridgeTransport::HidI2cRead(BridgeI2cRequest& request)
{
    if (!Fits(request.subLength, request.count, true))
        return false;
    if (request.flags & BridgeI2cRequest::kHasSubAddress) {
        // The sub-address goes out first as a separate data-less write, which runs its own error
        // check, before the read command.
        BridgeI2cRequest address = request;
        address.count = 0;
        if (!HidI2cWrite(address))
            return false;
    }
    // Command 0x02 carries the slave, the count and 0x01. The bytes read come back in the next
    // data report.
    if (!SendCommand({0x02, request.slave, request.count, 0x01}))
        return false;
    // Zeroed first, so bytes past count stay zero, and the whole buffer is cleared even when the
    // receive then fails.
    request.data.fill(0);
    std::array<std::uint8_t, kDataPayload> payload {};
    if (!ReceiveData(payload))
        return false;
    std::copy_n(payload.begin(), request.count, request.data.begin());
    return HidCheckI2cError();
}

bool HidBridgeTransport::HidCheckI2cError()
{
    BridgeRegisterRequest status;
    status.registerNumber = kI2cStatusRegister;
    status.count = 1;
    // Reads register 5 through the ordinary register path. A failed read counts as an error, just
    // like a set bit.
    return HidReadBridgeRegister(status) && (status.data[0] & kI2cErrorBit) == 0;
}

} // namespace ostrelin
