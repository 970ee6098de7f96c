// Register behaviour of the simulated sensor and EEPROM.
#include "driver/platform/SimulatedI2cDevices.h"

namespace ostrelin::platform {

SimulatedSensor::SimulatedSensor()
    : registers_(Defaults())
{ }

// Every register starts at zero apart from the ones set below.
std::array<std::uint8_t, 256> SimulatedSensor::Defaults()
{
    std::array<std::uint8_t, 256> r {};
    r[kExposureRange] = 1; // not 0: the exposure range ends at 332
    r[kExposureHigh] = 0;
    r[kExposureLow] = 20;
    r[kGainHigh] = 0;
    r[kGainLow] = 20;
    r[kSaturation] = 6;
    r[kContrast] = 8;
    r[kAeTarget] = 12;
    r[kChannelGainC] = 50;
    r[kChannelGainA] = 50;
    r[kGammaMode] = 1;
    return r;
}

void SimulatedSensor::Write(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return;
    // The first byte sets the sub-address; each following byte goes through WriteRegister, so side
    // effects apply, and the uint8_t pointer wraps from 255 to 0. For example, {12, 0, 100} sets
    // exposure to 100 and leaves the pointer at 14.
    pointer_ = bytes[0];
    for (std::uint8_t value : bytes.subspan(1))
        WriteRegister(pointer_++, value);
}

void SimulatedSensor::Read(std::span<std::uint8_t> out)
{
    // Reads carry on from the pointer with no side effects, wrapping the same way writes do.
    for (auto& value : out)
        value = registers_[pointer_++];
}

void SimulatedSensor::SetWhiteBalanceResult(std::uint8_t gainA, std::uint8_t gainC)
{
    balancedGainA_ = gainA;
    balancedGainC_ = gainC;
}

void SimulatedSensor::SetAutoExposureResult(std::uint16_t exposure, std::uint16_t gain)
{
    autoExposureResultSet_ = true;
    autoExposure_ = exposure;
    autoGain_ = gain;
    // If automatic exposure is already on, the new result is written into the registers at once
    // instead of waiting for the next switch-on.
    if (registers_[kAutoExposure] == 1)
        WriteRegister(kAutoExposure, 1);
}

void SimulatedSensor::WriteRegister(std::uint8_t reg, std::uint8_t value)
{
    switch (reg) {
    case kReset:
        // Any value other than the magic one is stored like a plain register; a reset restores
        // registers_ only, keeping the balance and auto-exposure results set earlier.
        if (value == kResetMagic) {
            registers_ = Defaults();
            return;
        }
        break;
    case kWhiteBalance:
        // Any value except 1 reads back as 0, and writing 1 copies in the balanced gains at once.
        registers_[reg] = value == 1 ? 1 : 0;
        if (value == 1) {
            registers_[kChannelGainA] = balancedGainA_;
            registers_[kChannelGainC] = balancedGainC_;
        }
        return;
    case kAutoExposure:
        registers_[reg] = value;
        // The automatic control leaves its exposure and gain in the registers, where they
        // stay when it is switched off again.
        if (value == 1 && autoExposureResultSet_) {
            registers_[kExposureHigh] = static_cast<std::uint8_t>(autoExposure_ >> 8);
            registers_[kExposureLow] = static_cast<std::uint8_t>(autoExposure_);
            registers_[kGainHigh] = static_cast<std::uint8_t>(autoGain_ >> 8);
            registers_[kGainLow] = static_cast<std::uint8_t>(autoGain_);
        }
        return;
    default:
        break;
    }
    registers_[reg] = value;
}

SimulatedEeprom::SimulatedEeprom()
    : memory_(kSize, 0xFF)
{ }

void SimulatedEeprom::Write(std::span<const std::uint8_t> bytes)
{
    // Writes shorter than the two address bytes are ignored and leave the pointer where it was.
    if (bytes.size() < 2)
        return;
    pointer_ = static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
    for (std::uint8_t value : bytes.subspan(2))
        memory_[pointer_++] = value;
}

void SimulatedEeprom::Read(std::span<std::uint8_t> out)
{
    for (auto& value : out)
        value = memory_[pointer_++];
}

} // namespace ostrelin::platform
