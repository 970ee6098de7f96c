// The simulated camera's settings and the model rules behind them.
#include "platform/cameramgr/SimulatedCamera.h"

#include <algorithm>
#include <cmath>

namespace {

// Model codes 9, 10 and 11 keep a newly set exposure pending until it is applied, and count analog
// gain in 0.3 dB steps.
bool IsTwoStepModel(int modelCode)
{
    return modelCode == 9 || modelCode == 10 || modelCode == 11;
}

} // namespace

// Starts with every default group loaded and the sensor at ambient temperature, aiming at ambient,
// from `nowMs`.
SimulatedCamera::SimulatedCamera(
    const CameraProfile& profile, std::string devicePath, std::uint64_t nowMs)
    : profile_(&profile)
    , path_(std::move(devicePath))
    , coolingStartMs_(nowMs)
{
    // ParameterDefault(0) also sets appliedExposureUs_ and the levels, so the camera can render at
    // once.
    ParameterDefault(0);
    settings_.cur.coolingValue = int(kAmbientCelsius);
    coolingStart_ = kAmbientCelsius;
}

SensorSize SimulatedCamera::Resolution(int index) const
{
    const auto& list = profile_->resolutions;
    // A profile without resolutions still reports 640x480.
    if (list.empty())
        return {640, 480};
    // Out-of-range indexes give the nearest end: with three modes, 5 gives mode 2 and -1 gives
    // mode 0.
    return list[std::size_t(std::clamp(index, 0, int(list.size()) - 1))];
}

SensorSize SimulatedCamera::PreviewSize() const
{
    // Speed-up previews with the smallest (binned) mode.
    return Resolution(speedUp_ ? ResolutionCount() - 1 : settings_.previewResolution);
}

SensorSize SimulatedCamera::CaptureSize() const
{
    return Resolution(settings_.captureResolution);
}

bool SimulatedCamera::SetPreviewResolution(int index)
{
    // Rejected without changing anything.
    if (index < 0 || index >= ResolutionCount())
        return false;
    // This model cannot preview its middle mode while exposing long.
    if (profile_->modelCode == 7 && settings_.longExposure && index == 1)
        index = 0;
    settings_.previewResolution = std::uint8_t(index);
    // Locked, capture follows preview, including model 7's swap to mode 0.
    if (settings_.resolutionLock)
        settings_.captureResolution = settings_.previewResolution;
    return true;
}

bool SimulatedCamera::SetCaptureResolution(int index)
{
    if (index < 0 || index >= ResolutionCount())
        return false;
    settings_.captureResolution = std::uint8_t(index);
    // Goes through SetPreviewResolution so model 7's rule applies: locked and exposing long,
    // asking for capture mode 1 leaves both at 0.
    if (settings_.resolutionLock)
        return SetPreviewResolution(index);
    return true;
}

void SimulatedCamera::SetResolutionLock(bool locked)
{
    // Stays unlocked on profiles without a lock; locking copies the preview mode to capture, so
    // preview wins.
    settings_.resolutionLock = locked && profile_->info.hasResolutionLock ? 1 : 0;
    if (settings_.resolutionLock)
        settings_.captureResolution = settings_.previewResolution;
}

std::uint32_t SimulatedCamera::MinExposureUs() const
{
    // Row-counted sensors cannot expose below one row: a 0.03 ms row gives 30 µs (truncated, at
    // least 1); other sensors stop at 100 µs.
    return profile_->exposureInRows
        ? std::max<std::uint32_t>(1, std::uint32_t(profile_->info.rowTimeMs * 1000.0f))
        : 100u;
}

std::uint32_t SimulatedCamera::MaxExposureUs() const
{
    const CameraParameterInfo& info = profile_->info;
    // Three readings of the profile's limit: row-counted sensors give it in µs; gain family 2
    // except model 7 gives exposureMax in ms; others count it in rows, so 1000 rows of 0.05 ms
    // give 50000 µs.
    if (profile_->exposureInRows)
        return std::uint32_t(info.exposureMaxUs);
    if (profile_->gainFamily == 2 && profile_->modelCode != 7)
        return std::uint32_t(info.exposureMax) * 1000u;
    return std::uint32_t(double(info.exposureMax) * info.rowTimeMs * 1000.0);
}

void SimulatedCamera::SetExposureUs(std::uint32_t us, bool apply)
{
    if (settings_.longExposure) {
        // Exposing long, the sensor takes the time as its long exposure, in its steps and
        // range, from the next frame on.
        SetLongExposureValue(TimeToValue(int(std::min<std::uint32_t>(us / 1000u, INT32_MAX))));
        // Exposing long, neither the short-exposure clamp nor appliedExposureUs_ is touched.
        return;
    }
    us = std::clamp(us, MinExposureUs(), MaxExposureUs());
    if (profile_->exposureInRows) {
        // The sensor exposes whole rows.
        const double rowUs = profile_->info.rowTimeMs * 1000.0;
        // Rounded to the nearest whole row, at least one: with 30 µs rows, 100 µs becomes 90 and
        // 10 µs becomes 30.
        us = std::uint32_t(std::max(1.0, std::round(us / rowUs)) * rowUs);
    }
    // cur.exposureUs always takes the new time; appliedExposureUs_, which rendering uses, takes it
    // only when `apply` is set or the model is not a two-step one.
    settings_.cur.exposureUs = std::int32_t(us);
    if (apply || !IsTwoStepModel(profile_->modelCode))
        appliedExposureUs_ = us;
}

double SimulatedCamera::EffectiveExposureUs() const
{
    // Exposing long, the time comes from the step count alone, not from any applied short time.
    if (settings_.longExposure)
        return double(settings_.longExposureValue) * kLongExposureStepMs * 1000.0;
    return double(appliedExposureUs_);
}

void SimulatedCamera::SetLongExposure(bool on)
{
    // Refused on profiles without long exposure. Turning it on for model 7 while previewing mode 1
    // moves the preview to 0, and capture too when locked.
    settings_.longExposure = on && profile_->info.hasLongExposure ? 1 : 0;
    if (settings_.longExposure && profile_->modelCode == 7 && settings_.previewResolution == 1)
        SetPreviewResolution(0);
}

void SimulatedCamera::SetLongExposureValue(int value)
{
    // Clamped to the profile's range; exposing long, cur.exposureUs mirrors the resulting time,
    // capped at INT32_MAX.
    settings_.longExposureValue
        = std::clamp(value, profile_->info.longExpMin, profile_->info.longExpMax);
    if (settings_.longExposure)
        settings_.cur.exposureUs
            = std::int32_t(std::min<double>(EffectiveExposureUs(), double(INT32_MAX)));
}

int SimulatedCamera::TimeToValue(int ms) const
{
    // Negative times count as 0; the time is rounded to the nearest step before clamping.
    const int value = int(std::lround(double(std::max(ms, 0)) / kLongExposureStepMs));
    return std::clamp(value, profile_->info.longExpMin, profile_->info.longExpMax);
}

int SimulatedCamera::ValueToTime(int value) const
{
    // The value is clamped first, so ValueToTime(TimeToValue(ms)) gives a time the sensor can
    // really take.
    return std::clamp(value, profile_->info.longExpMin, profile_->info.longExpMax)
        * kLongExposureStepMs;
}

double SimulatedCamera::FrameIntervalMs() const
{
    const SensorSize full = Resolution(0);
    const SensorSize now = PreviewSize();
    // Smaller modes read faster, up to four times: a 4000x3000 sensor previewing 2000x1500 has a
    // ratio of 4. At 10 fps full frame that gives 40 fps, 60 with frameSpeed 1, so 16.7 ms unless
    // the exposure is longer.
    const double pixelRatio
        = double(full.width) * full.height / std::max(1.0, double(now.width) * now.height);
    double fps = profile_->fullFrameFps * std::min(4.0, pixelRatio);
    if (settings_.cur.frameSpeed == 1)
        fps *= 1.5;
    // A frame cannot be shorter than its exposure.
    return std::max(1000.0 / fps, EffectiveExposureUs() / 1000.0);
}

void SimulatedCamera::SetAnalogGain(int gain)
{
    const CameraParameterInfo& info = profile_->info;
    // Gain family 2 takes its analog gain in the gain range, the others in the analog range.
    if (profile_->gainFamily == 2)
        settings_.cur.analogGain = std::clamp(gain, info.gainMin, info.gainMax);
    else
        settings_.cur.analogGain = std::clamp(gain, info.analogGainMin, info.analogGainMax);
}

void SimulatedCamera::SetGainValue(int value)
{
    settings_.cur.gainValue = std::clamp(value, profile_->info.gainMin, profile_->info.gainMax);
}

void SimulatedCamera::SetChannelGains(int red, int green, int blue)
{
    const CameraParameterInfo& info = profile_->info;
    // Positions may carry flags above the low 16 bits.
    settings_.cur.redGain = std::clamp(red & 0xFFFF, info.redGainMin, info.redGainMax);
    settings_.cur.greenGain = std::clamp(green & 0xFFFF, info.greenGainMin, info.greenGainMax);
    settings_.cur.blueGain = std::clamp(blue & 0xFFFF, info.blueGainMin, info.blueGainMax);
    // Setting channel gains by hand sets wbMode to 1; the group 2 reset in ParameterDefault puts
    // it back to 0.
    settings_.cur.wbMode = 1;
}

double SimulatedCamera::GainFactor() const
{
    const CameraCurParameter& cur = settings_.cur;
    // The first matching rule wins. Family 2 counts 0.0351 dB per step: 100 steps give about 1.5x.
    // Model 4 counts eighths, so 8 is unity. Two-step models count 0.3 dB per step: 20 steps give
    // about 2x. Others take analogGain itself as the factor, at least 1.
    if (profile_->gainFamily == 2)
        return std::pow(10.0, cur.analogGain * 0.0351 / 20.0);
    if (profile_->modelCode == 4)
        return cur.gainValue / 8.0;
    if (IsTwoStepModel(profile_->modelCode))
        return std::pow(10.0, cur.analogGain * 0.3 / 20.0);
    return std::max(1, cur.analogGain);
}

void SimulatedCamera::SetGamma(int gamma)
{
    settings_.cur.gamma = std::clamp(gamma, profile_->info.gammaMin, profile_->info.gammaMax);
}

void SimulatedCamera::SetContrast(int contrast)
{
    settings_.cur.contrast
        = std::clamp(contrast, profile_->info.contrastMin, profile_->info.contrastMax);
}

void SimulatedCamera::SetSaturation(int saturation)
{
    settings_.cur.saturation
        = std::clamp(saturation, profile_->info.saturationMin, profile_->info.saturationMax);
}

void SimulatedCamera::SetBlackLevel(int level)
{
    // Kept a byte whatever the profile; Render zeroes it where the profile has no black level.
    settings_.cur.blackLevel = std::clamp(level, 0, 255);
}

void SimulatedCamera::SetLevels(int low, int high)
{
    // Levels, levels gamma and auto levels change only the shown channel, one of four (0..3)
    // chosen by SetShowChannel.
    const int c = settings_.showChannel;
    settings_.levelsLow[c] = std::clamp(low, 0, 255);
    settings_.levelsHigh[c] = std::clamp(high, 0, 255);
}

void SimulatedCamera::SetLevelsGamma(int value)
{
    settings_.levelsGamma[settings_.showChannel]
        = std::clamp(value, kLevelsGammaMin, kLevelsGammaMax);
}

void SimulatedCamera::SetShowChannel(int channel)
{
    settings_.showChannel = std::uint8_t(std::clamp(channel, 0, 3));
}

void SimulatedCamera::SetAutoLevels(bool on)
{
    settings_.levelsAuto[settings_.showChannel] = on ? 1 : 0;
}

void SimulatedCamera::LevelsDefault()
{
    // Resets all four channels at once, unlike the setters.
    for (int c = 0; c < 4; ++c) {
        settings_.levelsGamma[c] = kLevelsGammaNeutral;
        settings_.levelsLow[c] = 0;
        settings_.levelsHigh[c] = 255;
        settings_.levelsAuto[c] = 0;
    }
}

void SimulatedCamera::ParameterDefault(int group)
{
    // Group 0 resets everything; 1 exposure and gain, 2 colour and image, 3 the dye; flips, the
    // shown channel and levels reset only with 0.
    const CameraCurParameter& d = profile_->defaults;
    CameraCurParameter& cur = settings_.cur;
    const bool all = group == 0;
    if (all || group == 1) {
        cur.autoExposure = d.autoExposure;
        cur.aeTarget = d.aeTarget;
        cur.analogGain = d.analogGain;
        cur.gainValue = d.gainValue;
        cur.exposureUs = d.exposureUs;
        // Kept in step with cur.exposureUs so even two-step models render the default time at
        // once.
        appliedExposureUs_ = std::uint32_t(d.exposureUs);
        cur.frameSpeed = d.frameSpeed;
        cur.wideData = d.wideData;
        settings_.aeLock = 0;
        settings_.longExposure = 0;
        settings_.longExposureValue = 10;
    }
    if (all || group == 2) {
        // 64 is unity: Render divides channel gains by 64.
        cur.redGain = cur.greenGain = cur.blueGain = 64;
        cur.gamma = d.gamma;
        cur.contrast = d.contrast;
        cur.saturation = d.saturation;
        cur.colorEnhance = d.colorEnhance;
        cur.monochrome = d.monochrome;
        cur.flatField = 0;
        cur.wbMode = 0;
        cur.bayerMode = 0;
        cur.blackLevel = d.blackLevel;
        for (int& b : settings_.blackBalance)
            b = 0;
    }
    if (all || group == 3)
        settings_.dye = FluoDyeSetting {};
    if (all) {
        cur.flipH = cur.flipV = 0;
        settings_.showChannel = 3;
        LevelsDefault();
    }
}

bool SimulatedCamera::AddGroup(const std::string& name)
{
    // Empty names, a full list and duplicate names are refused.
    if (name.empty() || int(groups_.size()) >= GroupLimit())
        return false;
    for (const ParameterGroup& g : groups_)
        if (g.name == name)
            return false;
    // Ids stay unique while groups come and go: the smallest id no group holds.
    std::uint8_t id = 1;
    while (std::any_of(groups_.begin(), groups_.end(), [&](const auto& g) { return g.id == id; }))
        ++id;
    // The new group holds a copy of the current settings.
    groups_.push_back({name, id, settings_});
    return true;
}

bool SimulatedCamera::DeleteGroup(int index)
{
    if (index < 0 || index >= int(groups_.size()))
        return false;
    // The current settings no longer belong to a group once theirs is gone; later groups move down
    // one index but keep their ids.
    if (groups_[std::size_t(index)].id == settings_.cur.groupId)
        settings_.cur.groupId = 0;
    groups_.erase(groups_.begin() + index);
    return true;
}

bool SimulatedCamera::RenameGroup(int index, const std::string& name)
{
    if (index < 0 || index >= int(groups_.size()) || name.empty())
        return false;
    // A group may keep its own name.
    for (int i = 0; i < int(groups_.size()); ++i)
        if (i != index && groups_[std::size_t(i)].name == name)
            return false;
    groups_[std::size_t(index)].name = name;
    return true;
}

bool SimulatedCamera::SaveGroup(int index)
{
    if (index < 0 || index >= int(groups_.size()))
        return false;
    ParameterGroup& group = groups_[std::size_t(index)];
    // Stamped with the group's id both in the stored copy and in the current settings, so the two
    // match.
    group.settings = settings_;
    group.settings.cur.groupId = group.id;
    settings_.cur.groupId = group.id;
    return true;
}

bool SimulatedCamera::ReadGroup(int index)
{
    if (index < 0 || index >= int(groups_.size()))
        return false;
    const ParameterGroup& group = groups_[std::size_t(index)];
    // The sensor's temperature target is not a group setting.
    const int cooling = settings_.cur.coolingValue;
    settings_ = group.settings;
    settings_.cur.coolingValue = cooling;
    settings_.cur.groupId = group.id;
    // Applied at once, even for two-step models, so the stored time renders without a further
    // apply.
    appliedExposureUs_ = std::uint32_t(settings_.cur.exposureUs);
    return true;
}

void SimulatedCamera::RestoreGroups(std::vector<ParameterGroup> stored)
{
    // Keeps the stored order; the first group to claim a name or id wins, and unnamed ones, id 0
    // and those past the limit are dropped.
    groups_.clear();
    for (ParameterGroup& group : stored) {
        if (int(groups_.size()) >= GroupLimit())
            break;
        const bool taken = std::any_of(groups_.begin(), groups_.end(),
            [&](const auto& g) { return g.name == group.name || g.id == group.id; });
        if (group.name.empty() || group.id == 0 || taken)
            continue;
        // Stored values pass the same range rules as live ones before they can be read back.
        group.settings = Sanitized(group.settings);
        group.settings.cur.groupId = group.id;
        groups_.push_back(std::move(group));
    }
}

CameraSettings SimulatedCamera::Sanitized(const CameraSettings& stored) const
{
    // Replayed through the setters of a scratch camera of the same model, which hold the
    // rules; what has no setter is brought into its range here.
    SimulatedCamera scratch(*profile_, path_, 0);
    CameraSettings& s = scratch.settings_;
    const auto flag = [](auto value) { return value != 0 ? 1 : 0; };
    const CameraCurParameter& c = stored.cur;
    const CameraParameterInfo& info = profile_->info;

    if (!scratch.SetCaptureResolution(stored.captureResolution))
        s.captureResolution = 0;
    if (!scratch.SetPreviewResolution(stored.previewResolution))
        s.previewResolution = 0;
    // The exposure first: once exposing long, a time set would become the long exposure.
    scratch.SetExposureUs(std::uint32_t(std::max(c.exposureUs, 0)), true);
    scratch.SetLongExposure(stored.longExposure != 0);
    // After both resolutions, so that when locked the capture mode copies the preview mode.
    scratch.SetResolutionLock(stored.resolutionLock != 0);
    // After SetLongExposure, so when exposing long cur.exposureUs takes the long time.
    scratch.SetLongExposureValue(stored.longExposureValue);
    s.aeLock = flag(stored.aeLock);

    scratch.SetAnalogGain(c.analogGain);
    scratch.SetGainValue(c.gainValue);
    scratch.SetChannelGains(c.redGain, c.greenGain, c.blueGain);
    scratch.SetGamma(c.gamma);
    scratch.SetContrast(c.contrast);
    scratch.SetSaturation(c.saturation);
    scratch.SetBlackLevel(c.blackLevel);
    s.cur.aeTarget = std::clamp(c.aeTarget, info.aeTargetMin, info.aeTargetMax);
    s.cur.colorEnhance = flag(c.colorEnhance);
    s.cur.autoExposure = flag(c.autoExposure);
    s.cur.wbMode = flag(c.wbMode);
    s.cur.flipH = flag(c.flipH);
    s.cur.flipV = flag(c.flipV);
    s.cur.monochrome = flag(c.monochrome);
    s.cur.wideData = flag(c.wideData);
    s.cur.flatField = flag(c.flatField);
    s.cur.bayerMode = std::uint8_t(flag(c.bayerMode));
    // frameSpeed ends as 1 or 2: 0 becomes 1, anything above 2 becomes 2.
    s.cur.frameSpeed = std::clamp<std::uint8_t>(c.frameSpeed, 1, 2);

    scratch.SetShowChannel(stored.showChannel);
    for (int i = 0; i < 4; ++i) {
        s.levelsGamma[i] = std::clamp(stored.levelsGamma[i], kLevelsGammaMin, kLevelsGammaMax);
        s.levelsLow[i] = std::clamp(stored.levelsLow[i], 0, 255);
        s.levelsHigh[i] = std::clamp(stored.levelsHigh[i], 0, 255);
        s.levelsAuto[i] = flag(stored.levelsAuto[i]);
    }
    const FluoDyeSetting& d = stored.dye;
    // Indices and wavelengths lose negative values; colours are clamped to bytes.
    s.dye = {flag(d.apply), std::max(d.dyeIndex, 0), std::max(d.listIndex, 0),
        std::max(d.excitationNm, 0), std::max(d.emissionNm, 0), std::clamp(d.red, 0, 255),
        std::clamp(d.green, 0, 255), std::clamp(d.blue, 0, 255)};
    for (int i = 0; i < 3; ++i)
        s.blackBalance[i] = std::clamp(stored.blackBalance[i], -255, 255);
    // The cooling target stays at the scratch camera's ambient and groupId at 0; ReadGroup and
    // RestoreGroups set those.
    return s;
}

double SimulatedCamera::TemperatureAt(std::uint64_t nowMs) const
{
    const double target = settings_.cur.coolingValue;
    // A time before the curve's start counts as zero, which also keeps the unsigned subtraction
    // from wrapping.
    const double elapsed = double(nowMs - std::min(nowMs, coolingStartMs_));
    // Exponential approach: from 25 to -10 °C, after one time constant the sensor is at -10 + 35 ×
    // e^-1 ≈ 2.9 °C.
    return target + (coolingStart_ - target) * std::exp(-elapsed / kCoolingTimeConstantMs);
}

bool SimulatedCamera::SetCoolingTarget(double celsius, std::uint64_t nowMs)
{
    // NaN passes any clamp, and converting it to int is undefined.
    if (!std::isfinite(celsius))
        return false;
    // The new curve starts where the old one is now, so the temperature never jumps when the
    // target changes.
    coolingStart_ = TemperatureAt(nowMs);
    coolingStartMs_ = nowMs;
    // Truncated toward zero, then clamped: -5.7 becomes -5.
    settings_.cur.coolingValue = int(std::clamp(
        std::trunc(celsius), double(profile_->info.coolingMin), double(profile_->info.coolingMax)));
    return true;
}

RenderSettings SimulatedCamera::Render(SensorSize size) const
{
    const CameraCurParameter& cur = settings_.cur;
    RenderSettings r;
    r.width = size.width;
    r.height = size.height;
    r.colourSensor = profile_->colourSensor;
    r.exposureUs = EffectiveExposureUs();
    r.gain = GainFactor();
    // Channel arrays run blue, green, red; a gain of 64 is a factor of 1.
    r.channelGain[0] = cur.blueGain / 64.0;
    r.channelGain[1] = cur.greenGain / 64.0;
    r.channelGain[2] = cur.redGain / 64.0;
    for (int c = 0; c < 3; ++c) {
        r.illuminant[c] = profile_->illuminant[c];
        r.darkOffset[c] = profile_->darkOffset[c];
        r.blackBalance[c] = settings_.blackBalance[c];
    }
    // Profiles without a black level render with 0 whatever is stored.
    r.blackLevel = profile_->info.hasBlackLevel ? cur.blackLevel : 0;
    // Gamma is in tenths: 22 becomes 2.2.
    r.gamma = cur.gamma / 10.0;
    r.contrast = cur.contrast;
    r.saturation = cur.saturation;
    r.colourEnhance = cur.colorEnhance != 0;
    r.monochrome = cur.monochrome != 0;
    r.showChannel = settings_.showChannel;
    for (int c = 0; c < 4; ++c) {
        r.levelsLow[c] = settings_.levelsLow[c];
        r.levelsHigh[c] = settings_.levelsHigh[c];
        r.levelsGamma[c] = settings_.levelsGamma[c];
    }
    // Flat-field correction needs both the setting and a calibration.
    r.flatField = cur.flatField != 0 && flatCalibrated_;
    r.flipH = cur.flipH != 0;
    r.flipV = cur.flipV != 0;
    r.dyeApply = settings_.dye.apply != 0;
    // The dye colour goes out in the same blue, green, red order, clamped to bytes.
    r.dyeColour[0] = std::clamp(settings_.dye.blue, 0, 255);
    r.dyeColour[1] = std::clamp(settings_.dye.green, 0, 255);
    r.dyeColour[2] = std::clamp(settings_.dye.red, 0, 255);
    return r;
}
