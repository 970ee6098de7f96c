// The devices on the simulated bridge's I2C bus: the image sensor and the EEPROM.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace ostrelin::platform {

// One slave. A write transaction carries the sub-address bytes, then data; a read
// continues from where the last write left the slave's address pointer.
class SimulatedI2cDevice
{
public:
    virtual ~SimulatedI2cDevice() = default;
    virtual void Write(std::span<const std::uint8_t> bytes) = 0;
    virtual void Read(std::span<std::uint8_t> out) = 0;
};

// The image sensor at 0xBA: 256 8-bit registers behind a one-byte sub-address.
class SimulatedSensor : public SimulatedI2cDevice
{
public:
    static constexpr std::uint8_t kAddress = 0xBA;
    static constexpr std::uint8_t kMonochrome = 1;
    static constexpr std::uint8_t kExposureRange = 6;
    static constexpr std::uint8_t kAutoExposure = 7;
    static constexpr std::uint8_t kWhiteBalance = 8;
    static constexpr std::uint8_t kExposureHigh = 12;
    static constexpr std::uint8_t kExposureLow = 13;
    static constexpr std::uint8_t kGainHigh = 14;
    static constexpr std::uint8_t kGainLow = 15;
    static constexpr std::uint8_t kSaturation = 66;
    static constexpr std::uint8_t kContrast = 67;
    static constexpr std::uint8_t kAeTarget = 68;
    static constexpr std::uint8_t kChannelGainC = 69;
    static constexpr std::uint8_t kChannelGainA = 71;
    static constexpr std::uint8_t kGammaMode = 72;
    static constexpr std::uint8_t kReset = 113;
    static constexpr std::uint8_t kResetMagic = 0x55;

    SimulatedSensor();

    // The register file after power-up or a reset.
    static std::array<std::uint8_t, 256> Defaults();

    void Write(std::span<const std::uint8_t> bytes) override;
    void Read(std::span<std::uint8_t> out) override;

    // Direct access for tests and the simulated camera; no side effects.
    std::uint8_t Register(std::uint8_t reg) const { return registers_[reg]; }
    void SetRegister(std::uint8_t reg, std::uint8_t value) { registers_[reg] = value; }

    // What a one-shot white balance settles on (channel gains A and C).
    void SetWhiteBalanceResult(std::uint8_t gainA, std::uint8_t gainC);
    // Ends a one-shot balance in force: register 8 reads 0 again.
    void FinishWhiteBalance() { registers_[kWhiteBalance] = 0; }
    // What the automatic exposure control settles on while it is switched on.
    void SetAutoExposureResult(std::uint16_t exposure, std::uint16_t gain);

private:
    void WriteRegister(std::uint8_t reg, std::uint8_t value);

    std::array<std::uint8_t, 256> registers_;
    std::uint8_t pointer_ = 0;
    std::uint8_t balancedGainA_ = 50;
    std::uint8_t balancedGainC_ = 50;
    bool autoExposureResultSet_ = false;
    std::uint16_t autoExposure_ = 0;
    std::uint16_t autoGain_ = 0;
};

// The EEPROM at 0xA0: 64 KiB behind a two-byte sub-address, high byte first on the wire.
class SimulatedEeprom : public SimulatedI2cDevice
{
public:
    static constexpr std::uint8_t kAddress = 0xA0;
    static constexpr std::size_t kSize = 65536;

    SimulatedEeprom();

    void Write(std::span<const std::uint8_t> bytes) override;
    void Read(std::span<std::uint8_t> out) override;

    std::uint8_t Byte(std::uint16_t address) const { return memory_[address]; }
    void SetByte(std::uint16_t address, std::uint8_t value) { memory_[address] = value; }
    std::uint16_t Pointer() const { return pointer_; }

private:
    std::vector<std::uint8_t> memory_;
    std::uint16_t pointer_ = 0;
};

} // namespace ostrelin::platform
