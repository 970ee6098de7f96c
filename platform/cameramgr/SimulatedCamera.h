// One simulated camera: its model, its settings with the model's rules (ranges, gain
// families, exposure units, resolution lock, long exposure), its parameter groups and its
// sensor temperature. Plain logic without threads; the manager guards it with its lock.
#pragma once

#include "platform/cameramgr/CameraProfile.h"
#include "platform/cameramgr/SlideRenderer.h"

#include <cstdint>
#include <string>
#include <vector>

// Everything a parameter group keeps and a default resets.
struct CameraSettings
{
    CameraCurParameter cur;
    std::uint8_t previewResolution = 0;
    std::uint8_t captureResolution = 0;
    std::int32_t resolutionLock = 0;
    std::int32_t longExposure = 0;
    std::int32_t longExposureValue = 10; // 0.1-second steps
    std::int32_t aeLock = 0;
    std::uint8_t showChannel = 3;
    std::int32_t levelsGamma[4] {
        kLevelsGammaNeutral, kLevelsGammaNeutral, kLevelsGammaNeutral, kLevelsGammaNeutral};
    std::int32_t levelsLow[4] {};
    std::int32_t levelsHigh[4] {255, 255, 255, 255};
    std::int32_t levelsAuto[4] {};
    FluoDyeSetting dye;
    int blackBalance[3] = {0, 0, 0};
};

struct ParameterGroup
{
    std::string name; // kept as data only
    std::uint8_t id = 0;
    CameraSettings settings;
};

class SimulatedCamera
{
public:
    static constexpr int kLongExposureStepMs = 100;
    static constexpr double kCoolingTimeConstantMs = 30000.0;
    static constexpr double kAmbientCelsius = 25.0;

    SimulatedCamera(const CameraProfile& profile, std::string devicePath, std::uint64_t nowMs);

    const CameraProfile& Profile() const { return *profile_; }
    const std::string& DevicePath() const { return path_; }
    const CameraSettings& Settings() const { return settings_; }
    CameraSettings& MutableSettings() { return settings_; }

    // ---- resolutions ----
    int ResolutionCount() const { return int(profile_->resolutions.size()); }
    SensorSize Resolution(int index) const;
    // The size frames are produced at now (the speed-up resolution included).
    SensorSize PreviewSize() const;
    SensorSize CaptureSize() const;
    bool SetPreviewResolution(int index);
    bool SetCaptureResolution(int index);
    void SetResolutionLock(bool locked);
    void SetSpeedUp(bool on) { speedUp_ = on; }

    // ---- exposure ----
    std::uint32_t MinExposureUs() const;
    std::uint32_t MaxExposureUs() const;
    // Stores the exposure; `apply` also makes the sensor use it. Models whose exposure
    // is applied in two steps keep exposing with the old value until the second call.
    // During long exposure the time becomes the long exposure (SetLongExposureValue).
    void SetExposureUs(std::uint32_t us, bool apply);
    // What the sensor exposes with now (long exposure included).
    double EffectiveExposureUs() const;
    void SetLongExposure(bool on);
    void SetLongExposureValue(int value);
    int TimeToValue(int ms) const;
    int ValueToTime(int value) const;
    double FrameIntervalMs() const;
    double FramesPerSecond() const { return 1000.0 / FrameIntervalMs(); }

    // ---- gains ----
    void SetAnalogGain(int gain);
    void SetGainValue(int value);
    void SetChannelGains(int red, int green, int blue);
    double GainFactor() const;

    // ---- colour and tone ----
    void SetGamma(int gamma);
    void SetContrast(int contrast);
    void SetSaturation(int saturation);
    void SetBlackLevel(int level);
    void SetLevels(int low, int high);
    void SetLevelsGamma(int value);
    void SetShowChannel(int channel);
    void SetAutoLevels(bool on);
    void LevelsDefault();

    // ---- defaults and groups ----
    // 0 everything, 1 exposure and gain, 2 colour, 3 fluorescence dye.
    void ParameterDefault(int group);
    int GroupLimit() const { return profile_->groupLimit; }
    std::vector<ParameterGroup>& Groups() { return groups_; }
    const std::vector<ParameterGroup>& Groups() const { return groups_; }
    bool AddGroup(const std::string& name);
    bool DeleteGroup(int index);
    bool RenameGroup(int index, const std::string& name);
    bool SaveGroup(int index);
    bool ReadGroup(int index);
    // Takes the groups kept from an earlier run. Their settings pass through the camera's
    // own rules, so a damaged or hand-edited file cannot give values the camera would
    // refuse; groups beyond the limit, without a name, or repeating a name or an id
    // (or with id 0, which means "none") are dropped.
    void RestoreGroups(std::vector<ParameterGroup> stored);

    // ---- flat field ----
    bool FlatFieldCalibrated() const { return flatCalibrated_; }
    void SetFlatFieldCalibrated() { flatCalibrated_ = true; }

    // ---- cooling ----
    double TemperatureAt(std::uint64_t nowMs) const;
    // False (nothing changed) for a target that is not a number or infinite.
    bool SetCoolingTarget(double celsius, std::uint64_t nowMs);

    // The pixel pipeline's settings for frames of the given size.
    RenderSettings Render(SensorSize size) const;

private:
    CameraSettings Sanitized(const CameraSettings& stored) const;

    const CameraProfile* profile_;
    std::string path_;
    CameraSettings settings_;
    std::vector<ParameterGroup> groups_;
    std::uint32_t appliedExposureUs_ = 0;
    bool speedUp_ = false;
    bool flatCalibrated_ = false;
    double coolingStart_ = kAmbientCelsius;
    std::uint64_t coolingStartMs_ = 0;
};
