// The bridge over property set B, whose one property addresses the bridge itself as 0xFF.
#pragma once

#include "bridge/BridgeTransport.h"

#include "driver/platform/KsPort.h"

#include <memory>

namespace ostrelin {

// Each virtual call forwards to the Ksb method for the same operation, and all four end in
// Transfer over the owned control.
class KsRouteBTransport : public BridgeTransport
{
public:
    explicit KsRouteBTransport(std::unique_ptr<platform::KsControl> control);

    bool KsbReadBridgeRegister(BridgeRegisterRequest& request);
    bool KsbWriteBridgeRegister(const BridgeRegisterRequest& request);
    bool KsbI2cRead(BridgeI2cRequest& request);
    bool KsbI2cWrite(const BridgeI2cRequest& request);

    BridgeTransportKind Kind() const override { return BridgeTransportKind::KsRouteB; }
    bool ReadBridgeRegister(BridgeRegisterRequest& r) override { return KsbReadBridgeRegister(r); }
    bool WriteBridgeRegister(const BridgeRegisterRequest& r) override
    {
        return KsbWriteBridgeRegister(r);
    }
    bool I2cRead(BridgeI2cRequest& r) override { return KsbI2cRead(r); }
    bool I2cWrite(const BridgeI2cRequest& r) override { return KsbI2cWrite(r); }
    // Same rule as route A, so a caller can size transfers without knowing which route it holds.
    bool Fits(std::size_t subLength, std::size_t count, bool read) const override;

private:
    // Private: the four public operations differ only in the flags, address, spans and read count
    // they pass here.
    bool Transfer(std::uint32_t flags, std::uint32_t address, std::span<const std::uint8_t> head,
        std::span<const std::uint8_t> tail, std::uint32_t readCount, std::span<std::uint8_t> out);

    // Owned for the transport's lifetime, and every property call goes through it.
    std::unique_ptr<platform::KsControl> control_;
};

} // namespace ostrelin
