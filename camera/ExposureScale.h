// The main camera panel's exposure arithmetic: the slider's unit and range, the cap of the
// shown time and the "mm:ss:mmm.t" text, from the manager's records.
//
// Two units meet here. The records give a sensor row's duration in milliseconds
// (rowTimeMs); VlxCameraGetRowTime gives it in microseconds (rowTimeUs). exposureMax counts
// milliseconds for gain family 2 (except model 7) and sensor rows otherwise. So:
//   cap (us)    = exposureMaxUs                          with exposureInRows
//               = exposureMax x 1000                     gain family 2, model not 7
//               = trunc(exposureMax x rowTimeUs)         otherwise
//   slider max  = trunc(exposureMaxUs / (rowTimeMs x 1000) + 0.5)   rows, with exposureInRows
//               = trunc(exposureMax x rowTimeUs x 0.001)            ms, gain family not 2 or model
//               7 = exposureMax                                       ms, otherwise
#pragma once

#include <cstdint>
#include <string>

namespace camera {

struct ExposureScale
{
    bool inRows = false; // exposureInRows of the manager record
    int gainFamily = 0;
    int modelCode = -1;
    int exposureMaxUs = 0;
    int exposureMax = 0;
    float rowTimeMs = 1.0f; // from the parameter info
    float rowTimeUs = 1.0f; // from VlxCameraGetRowTime (the caller presets 1.0)
};

struct SplitTime
{
    std::uint32_t minutes = 0;
    std::uint32_t seconds = 0;
    std::uint32_t milliseconds = 0;
    std::uint32_t microseconds = 0;
    friend bool operator==(const SplitTime&, const SplitTime&) = default;
};

SplitTime SplitMicroseconds(std::uint32_t microseconds);

// "%02d:%02d:%03d.%d": minutes, seconds, milliseconds and tenths of a millisecond, the
// tenths rounded from the remaining microseconds (a remainder ending in exactly 50 rounds
// down). A remainder of 951 or more rounds up into the next millisecond, so the last
// field is always one digit.
std::string FormatExposureTime(std::uint32_t microseconds);

// Models that take a dragged exposure without applying it and apply it 200 ms later.
bool IsTwoStepExposureModel(int modelCode);

std::uint32_t ExposureCapUs(const ExposureScale& scale);
// The exposure text's value: the exposure, never above the cap.
std::uint32_t ShownExposureUs(const ExposureScale& scale, std::uint32_t exposureUs);
// The slider's maximum while the camera runs (its minimum is 1); never below 1.
int ExposureSliderMax(const ExposureScale& scale);
// Slider position of an exposure, and the exposure a slider position stands for.
int ExposureSliderPosition(const ExposureScale& scale, std::uint32_t exposureUs);
std::uint32_t SliderPositionToUs(const ExposureScale& scale, int position);

} // namespace camera
