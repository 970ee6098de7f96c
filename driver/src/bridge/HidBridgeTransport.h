// The bridge over its HID interface: command report 0x87 and data report 0x93.
#pragma once

#include "bridge/BridgeTransport.h"

#include "driver/platform/HidPort.h"

#include <array>
#include <memory>
#include <span>

namespace ostrelin {

class HidBridgeTransport : public BridgeTransport
{
public:
    static constexpr std::uint8_t kCommandReportId = 0x87;
    static constexpr std::uint8_t kDataReportId = 0x93;
    static constexpr std::size_t kCommandPayload = 4;
    static constexpr std::size_t kDataPayload = 40;

    explicit HidBridgeTransport(std::unique_ptr<platform::HidDevice> device);

    // Describes every present HID interface and opens the first that has both feature
    // reports; null when any interface cannot be described or none qualifies.
    static std::unique_ptr<HidBridgeTransport> Find(platform::HidPort& hid);

    bool HidReadBridgeRegister(BridgeRegisterRequest& request);
    bool HidWriteBridgeRegister(const BridgeRegisterRequest& request);
    bool HidI2cRead(BridgeI2cRequest& request);
    bool HidI2cWrite(const BridgeI2cRequest& request);
    // Register 5 bit 4 set after a transfer means the slave did not answer.
    bool HidCheckI2cError();

    BridgeTransportKind Kind() const override { return BridgeTransportKind::Hid; }
    bool ReadBridgeRegister(BridgeRegisterRequest& r) override { return HidReadBridgeRegister(r); }
    bool WriteBridgeRegister(const BridgeRegisterRequest& r) override
    {
        return HidWriteBridgeRegister(r);
    }
    bool I2cRead(BridgeI2cRequest& r) override { return HidI2cRead(r); }
    bool I2cWrite(const BridgeI2cRequest& r) override { return HidI2cWrite(r); }
    bool Fits(std::size_t subLength, std::size_t count, bool read) const override;

private:
    bool SendCommand(const std::array<std::uint8_t, kCommandPayload>& payload);
    bool SendData(std::span<const std::uint8_t> payload);
    bool ReceiveData(std::span<std::uint8_t, kDataPayload> payload);

    std::unique_ptr<platform::HidDevice> device_;
};

} // namespace ostrelin
