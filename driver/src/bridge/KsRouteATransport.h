// The bridge over property set A of the camera's video-input filter.
#pragma once

#include "bridge/BridgeTransport.h"

#include "driver/platform/KsPort.h"

#include <memory>

namespace ostrelin {

class KsRouteATransport : public BridgeTransport
{
public:
    explicit KsRouteATransport(std::unique_ptr<platform::KsControl> control);

    // Register access names the register with a size code: 2 and 4 for those counts,
    // 1 for any other.
    static std::uint32_t SizeCode(std::uint8_t count);

    bool KsaReadBridgeRegister(BridgeRegisterRequest& request);
    bool KsaWriteBridgeRegister(const BridgeRegisterRequest& request);
    bool KsaI2cRead(BridgeI2cRequest& request);
    bool KsaI2cWrite(const BridgeI2cRequest& request);

    BridgeTransportKind Kind() const override { return BridgeTransportKind::KsRouteA; }
    bool ReadBridgeRegister(BridgeRegisterRequest& r) override { return KsaReadBridgeRegister(r); }
    bool WriteBridgeRegister(const BridgeRegisterRequest& r) override
    {
        return KsaWriteBridgeRegister(r);
    }
    bool I2cRead(BridgeI2cRequest& r) override { return KsaI2cRead(r); }
    bool I2cWrite(const BridgeI2cRequest& r) override { return KsaI2cWrite(r); }
    bool Fits(std::size_t subLength, std::size_t count, bool read) const override;

private:
    bool SelectRegister(const BridgeRegisterRequest& request);

    std::unique_ptr<platform::KsControl> control_;
};

} // namespace ostrelin
