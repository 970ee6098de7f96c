// The simulated USB bridge chip: its registers, its I2C master and the four wire formats.
//
// Every route's calls land here: HID feature reports, extension-unit controls and the
// two kernel-streaming property sets. Each call is decoded the way the bridge's
// firmware and video driver would, logged, and can be made to fail on purpose. All
// members are safe to call from any thread.
#pragma once

#include "driver/platform/BridgeTransaction.h"
#include "driver/platform/ComStatus.h"
#include "driver/platform/SimulatedI2cDevices.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace ostrelin::platform {

class SimulatedBridgeChip
{
public:
    static constexpr std::uint8_t kI2cStatusRegister = 5;
    static constexpr std::uint8_t kI2cErrorBit = 0x10;
    static constexpr std::uint8_t kModeRegister = 6;
    static constexpr std::uint8_t kModeBit = 0x04;
    static constexpr std::uint8_t kProbeRegister = 10;
    static constexpr std::uint8_t kCommandReportId = 0x87;
    static constexpr std::uint8_t kDataReportId = 0x93;
    static constexpr std::size_t kCommandReportLength = 5;
    static constexpr std::size_t kDataReportLength = 41;

    SimulatedBridgeChip();

    // Wire front-ends, one per route.
    bool HidSetFeature(std::span<const std::uint8_t> report);
    bool HidGetFeature(std::span<std::uint8_t> report);
    HRESULT ExtSetControl(std::uint32_t selector, std::span<const std::uint8_t> buffer);
    HRESULT ExtGetControl(std::uint32_t selector, std::span<std::uint8_t> buffer);
    HRESULT KsProperty(BridgeRoute route, std::span<std::uint8_t> buffer);

    // Test control: state.
    std::uint8_t BridgeRegister(std::uint8_t reg) const;
    void SetBridgeRegister(std::uint8_t reg, std::uint8_t value);
    std::uint8_t SensorRegister(std::uint8_t reg) const;
    void SetSensorRegister(std::uint8_t reg, std::uint8_t value);
    std::uint8_t EepromByte(std::uint16_t address) const;
    void SetEepromByte(std::uint16_t address, std::uint8_t value);
    // Runs `action` on the sensor under the chip's lock (results of white balance and
    // auto exposure, finishing a balance).
    void WithSensor(const std::function<void(SimulatedSensor&)>& action);

    // Test control: the transaction log.
    std::vector<BridgeTransaction> Transactions() const;
    void ClearTransactions();

    // Test control: faults.
    void InjectTransferFault(const TransferFault& fault);
    // A slave that does not acknowledge its address (both directions) while set.
    void SetNack(std::uint8_t slave, bool nack);
    // The next `count` I2C reads fail in their data phase although the slave answered.
    void FailI2cReads(unsigned count);
    void ClearFaults();

private:
    struct PendingRead
    {
        std::uint8_t slave;
        std::uint8_t count;
    };

    bool ShouldFail(BridgeRoute route, TransferKind kind, std::uint32_t id);
    void Log(BridgeRoute route, TransferKind kind, std::uint32_t id,
        std::span<const std::uint8_t> sent, std::span<const std::uint8_t> received, bool ok);
    bool I2cWrite(std::uint8_t slave, std::span<const std::uint8_t> bytes);
    bool I2cRead(std::uint8_t slave, std::span<std::uint8_t> out);
    SimulatedI2cDevice* Slave(std::uint8_t address);
    bool RegisterRead(std::uint8_t reg, std::span<std::uint8_t> out);
    bool RegisterWrite(std::uint8_t reg, std::span<const std::uint8_t> data);

    bool HidSetFeatureLocked(std::span<const std::uint8_t> report);
    bool HidGetFeatureLocked(std::span<std::uint8_t> report);
    bool ExtSetControlLocked(std::uint32_t selector, std::span<const std::uint8_t> buffer);
    bool ExtGetControlLocked(std::uint32_t selector, std::span<std::uint8_t> buffer);
    bool KsPropertyLocked(BridgeRoute route, std::span<std::uint8_t> buffer);
    bool KsRouteAProperty(std::uint32_t id, std::uint32_t flags, std::span<std::uint8_t> buffer);
    bool KsRouteBProperty(std::uint32_t flags, std::span<std::uint8_t> buffer);

    mutable std::mutex mutex_;
    std::array<std::uint8_t, 256> registers_ {};
    SimulatedSensor sensor_;
    SimulatedEeprom eeprom_;
    std::vector<BridgeTransaction> log_;
    std::vector<TransferFault> faults_;
    std::map<std::uint8_t, bool> nack_;
    unsigned failingReads_ = 0;

    std::optional<std::array<std::uint8_t, 4>> hidCommand_;
    std::uint8_t extLength_ = 1;
    std::optional<std::array<std::uint8_t, 2>> extRegisterRead_;
    std::optional<PendingRead> extI2cRead_;
    std::optional<std::pair<std::uint8_t, std::uint8_t>> ksaSelection_; // register, size
    std::optional<PendingRead> ksaI2cRead_;
};

} // namespace ostrelin::platform
