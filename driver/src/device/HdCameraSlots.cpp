// The camera's settings saved to and loaded from its configuration slot files.
#include "device/HdCamera.h"

#include "slots/ConfigSlotFile.h"

namespace ostrelin {

int CHdCamera::GetCurrentConfiguration(const std::string& prefix) const
{
    return ConfigSlotFiles(prefix, configurationSuffix_).ReadCurrentSlot();
}

int CHdCamera::SaveConfiguration(int slot, const std::string& prefix)
{
    if (!ConfigSlotFiles::IsValidSlot(slot))
        return HD_BAD_ARGUMENT;
    const ConfigSlotFiles files(prefix, configurationSuffix_);
    files.WriteCurrentSlot(slot);

    ConfigSlotRecord record;
    record.slotByte1 = slotByte1_;
    record.autoExposure = autoExposure_;
    record.slotByte2 = slotByte2_;
    record.regionOn = regionOn_;
    record.gammaMode = static_cast<std::uint8_t>(gammaMode_);
    record.contrast = contrast_.value;
    record.aeTarget = aeTarget_.value;
    record.saturation = saturation_.value;
    record.channelGainA = gainA_.value;
    record.channelGainB = gainB_.value;
    record.channelGainC = gainC_.value;
    record.flipFlags = static_cast<std::uint8_t>(flipFlags_);
    record.resolution = resolution_.value;
    record.exposure = exposure_.value;
    record.regionX = static_cast<std::uint16_t>(region_.x);
    record.regionY = static_cast<std::uint16_t>(region_.y);
    record.regionWidth = static_cast<std::uint16_t>(region_.width);
    record.regionHeight = static_cast<std::uint16_t>(region_.height);
    record.formatMask = static_cast<std::uint16_t>(formatMask_);
    record.analogGain = gain_.value;
    files.WriteSlot(slot, record);
    return 0;
}

int CHdCamera::LoadConfiguration(int slot, const std::string& prefix)
{
    if (!ConfigSlotFiles::IsValidSlot(slot))
        return HD_BAD_ARGUMENT;
    const ConfigSlotFiles files(prefix, configurationSuffix_);

    // What the file does not supply keeps the device's current value: a first start
    // without files runs on the defaults rather than with exposure and gain at 0.
    int storedResolution = resolution_.value;
    int storedExposure = exposure_.value;
    int storedGain = gain_.value;
    if (const auto read = files.ReadSlot(slot)) {
        const auto& [bytes, count] = *read;
        const ConfigSlotRecord r = ConfigSlotRecord::Parse(bytes);
        const auto has = [count = count](std::size_t offset, std::size_t size) {
            return offset + size <= count;
        };
        if (has(0, 1))
            slotByte1_ = r.slotByte1;
        if (has(1, 1))
            autoExposure_ = r.autoExposure;
        if (has(2, 1))
            slotByte2_ = r.slotByte2;
        if (has(3, 1))
            regionOn_ = r.regionOn;
        if (has(4, 1))
            gammaMode_ = static_cast<std::int8_t>(r.gammaMode);
        if (has(5, 1))
            contrast_.value = r.contrast;
        if (has(6, 1))
            aeTarget_.value = r.aeTarget;
        if (has(7, 1))
            saturation_.value = r.saturation;
        if (has(8, 1))
            gainA_.value = r.channelGainA;
        if (has(9, 1))
            gainB_.value = r.channelGainB;
        if (has(10, 1))
            gainC_.value = r.channelGainC;
        if (has(11, 1))
            flipFlags_ = static_cast<std::int8_t>(r.flipFlags);
        if (has(12, 2))
            storedResolution = r.resolution;
        if (has(14, 2))
            storedExposure = r.exposure;
        if (has(16, 2))
            region_.x = r.regionX;
        if (has(18, 2))
            region_.y = r.regionY;
        if (has(20, 2))
            region_.width = r.regionWidth;
        if (has(22, 2))
            region_.height = r.regionHeight;
        if (has(24, 2))
            formatMask_ = static_cast<std::int16_t>(r.formatMask);
        if (has(26, 2))
            storedGain = r.analogGain;
    }

    bool answered = ApplyAETarget(aeTarget_.value);
    answered = ApplyGamma(gammaMode_) && answered;
    // Contrast and saturation go to the sensor although the device already holds them:
    // a camera plugged in again starts from the sensor's own defaults.
    if (contrast_.InRange(contrast_.value))
        answered = WriteSensor(kRegContrast, contrast_.value) && answered;
    answered = ApplyChannelGain(gainA_.value, 50, gainC_.value) && answered;
    if (saturation_.available && saturation_.InRange(saturation_.value))
        answered = WriteSensor(kRegSaturation, saturation_.value) && answered;
    if (storedResolution != resolution_.value)
        SetResolution(storedResolution, 1);
    // A region stored for another resolution, or written by hand, must fit this frame.
    region_ = CurrentRegion();
    answered = WriteSensor(kRegAutoExposure, autoExposure_ ? 1 : 0) && answered;
    Wait(200);
    if (!autoExposure_) {
        exposure_.value = static_cast<std::uint16_t>(storedExposure);
        answered = SetExposure(static_cast<float>(storedExposure * 0.1 + 0.005)) == 0 && answered;
        answered = SetAnaloggain(static_cast<std::int16_t>(storedGain)) == 0 && answered;
    }
    files.WriteCurrentSlot(slot);
    // The settings are the device's now either way; the host learns whether they reached
    // the sensor.
    return answered ? 0 : kSensorUnreachable;
}

} // namespace ostrelin
