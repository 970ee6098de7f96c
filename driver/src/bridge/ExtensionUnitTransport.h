// The bridge over the maker's UVC extension-unit object: selector 1 sets each transfer's length.
#pragma once

#include "bridge/BridgeTransport.h"

#include "driver/platform/KsPort.h"

#include <memory>
#include <span>

namespace ostrelin {

class ExtensionUnitTransport : public BridgeTransport
{
public:
    // Keeps the filter the unit was found on until the transport goes.
    ExtensionUnitTransport(
        std::unique_ptr<platform::ExtensionUnit> unit, std::unique_ptr<platform::KsFilter> filter);
    ~ExtensionUnitTransport() override;

    // Qualifies a filter with exactly four topology nodes and opens the extension unit on
    // its first vendor-specific node whose Open reports a non-zero status; null otherwise.
    static std::unique_ptr<platform::ExtensionUnit> OpenExtensionUnitOnFilter(
        platform::KsFilter& filter);

    bool ExtReadBridgeRegister(BridgeRegisterRequest& request);
    bool ExtWriteBridgeRegister(const BridgeRegisterRequest& request);
    bool ExtI2cRead(BridgeI2cRequest& request);
    bool ExtI2cWrite(const BridgeI2cRequest& request);
    bool ExtCheckI2cError();

    BridgeTransportKind Kind() const override { return BridgeTransportKind::ExtensionUnit; }
    bool ReadBridgeRegister(BridgeRegisterRequest& r) override { return ExtReadBridgeRegister(r); }
    bool WriteBridgeRegister(const BridgeRegisterRequest& r) override
    {
        return ExtWriteBridgeRegister(r);
    }
    bool I2cRead(BridgeI2cRequest& r) override { return ExtI2cRead(r); }
    bool I2cWrite(const BridgeI2cRequest& r) override { return ExtI2cWrite(r); }
    bool Fits(std::size_t subLength, std::size_t count, bool read) const override;

private:
    template <typename Transfer>
    bool WithLength(std::uint8_t length, Transfer transfer);
    bool Set(std::uint32_t selector, std::span<const std::uint8_t> bytes);
    bool Get(std::uint32_t selector, std::span<std::uint8_t> bytes);

    std::unique_ptr<platform::ExtensionUnit> unit_;
    std::unique_ptr<platform::KsFilter> filter_;
};

} // namespace ostrelin
