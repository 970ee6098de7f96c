// What every route to the bridge offers the layer's dispatch.
#pragma once

#include "bridge/BridgeRequests.h"

#include <cstddef>

namespace ostrelin {

class BridgeTransport
{
public:
    virtual ~BridgeTransport() = default;
    virtual BridgeTransportKind Kind() const = 0;
    // Each returns true on success.
    virtual bool ReadBridgeRegister(BridgeRegisterRequest& request) = 0;
    virtual bool WriteBridgeRegister(const BridgeRegisterRequest& request) = 0;
    virtual bool I2cRead(BridgeI2cRequest& request) = 0;
    virtual bool I2cWrite(const BridgeI2cRequest& request) = 0;
    // Whether an I2C transfer of these lengths fits the route's report or buffer; a
    // request that does not is refused before anything is built or sent.
    virtual bool Fits(std::size_t subLength, std::size_t count, bool read) const = 0;
};

} // namespace ostrelin
