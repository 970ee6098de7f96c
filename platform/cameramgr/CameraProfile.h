// The simulated camera models: capabilities, ranges, resolutions and defaults, and the
// setting that chooses which of them are plugged in.
#pragma once

#include "platform/cameramgr/CameraRecords.h"

#include <string>
#include <string_view>
#include <vector>

struct SensorSize
{
    int width = 0;
    int height = 0;
};

struct CameraProfile
{
    std::string key; // the name used in the selecting setting ("colour", "mono", "model7", ...)
    std::int32_t modelCode = 0;
    std::int32_t gainFamily = 0;
    std::int32_t exposureInRows = 0;
    bool colourSensor = true;
    int groupLimit = 4;
    // Preview and capture resolutions, largest first; index 0 is the full sensor.
    std::vector<SensorSize> resolutions;
    double fullFrameFps = 30.0; // frame rate at the full sensor and normal speed
    CameraParameterInfo info;
    CameraCurParameter defaults;
    // How the simulated light differs per channel (blue, green, red) before white
    // balance, and the sensor's dark offset per channel before black balance.
    double illuminant[3] = {1.0, 1.0, 1.0};
    int darkOffset[3] = {0, 0, 0};
};

// Every model the simulation knows, by key.
const std::vector<CameraProfile>& CameraProfiles();
// The model with this key (case-insensitive), or null.
const CameraProfile* FindCameraProfile(std::string_view key);

// Parses a comma-separated list of keys ("colour,mono"; "none" or an empty list for no
// camera). Unknown keys are skipped.
std::vector<const CameraProfile*> ParseCameraSelection(std::string_view text);

// The models plugged in at start: the environment variable QM_SIM_CAMERAS when set,
// otherwise the key "Cameras" in group "CameraSimulation" of the program's settings,
// otherwise one colour camera.
std::vector<const CameraProfile*> SelectedCameraProfiles();

inline constexpr const char* kCameraSelectionVariable = "QM_SIM_CAMERAS";
