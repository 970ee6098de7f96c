// The exposure panel's arithmetic and enabling rules, apart from its widgets: the gain
// label and gain text of each model, the ranges of the exposure slider, time entry, gain
// and target sliders, the auto-exposure enabling, the cap applied when long exposure is
// switched off, and the Update button's "?" mark.
#pragma once

#include "camera/ExposureScale.h"

#include <cstdint>
#include <string>

namespace camera {

// What the panel's gain slider drives on a camera.
enum class GainSetter
{
    None, // this gain family has no panel gain
    AnalogGain,
    GainValue, // model 4
};

struct GainShown
{
    GainSetter setter = GainSetter::None;
    std::string text; // empty with GainSetter::None
};

// The setter and value text of gain position `position` for a camera.
GainShown GainOfPosition(int gainFamily, int modelCode, int position);

// The gain label with "(dB)" for the models that show decibels, cut before its "("
// otherwise.
std::string GainLabel(const std::string& label, int modelCode);

struct Range
{
    int minimum = 1;
    int maximum = 1;
    friend bool operator==(const Range&, const Range&) = default;
};

// What the ranges depend on, read from the manager at the time of the refresh.
struct ExposureRangeInput
{
    bool running = false;
    bool longExposure = false; // the manager's flag, not the panel's last one
    ExposureScale scale;
    int longExpMin = 0, longExpMax = 0;
    // The manager's times for longExpMin and longExpMax, in milliseconds.
    int longExpMinMs = 0, longExpMaxMs = 0;
    int gainMin = 0, gainMax = 0; // model 4 and gain family 2
    int analogGainMin = 0, analogGainMax = 0; // gain families 1 and 3
    int aeTargetMin = 0, aeTargetMax = 0;
};

struct ExposureRanges
{
    Range slider; // exposure slider
    // Time entry, in microseconds.
    std::uint32_t entryMin = 1;
    std::uint32_t entryMax = 10000;
    Range gain;
    Range target;
    bool updateShown = false;
};

ExposureRanges RangesOf(const ExposureRangeInput& input);

// The exposure to apply when long exposure is switched off: the long exposure's time,
// never longer than the camera's normal maximum.
std::uint32_t ExposureAfterLongExposureUs(const ExposureScale& scale, int longTimeMs);

struct AeEnabling
{
    bool gain = false; // gain label, slider and text (gain family 3 only)
    bool exposure = false; // exposure label, slider, unit labels and the time entry
    bool targetAndLock = false;
    bool longExposure = false; // Extend and Update
};

// Enabling that follows auto exposure; only applies while the camera runs.
AeEnabling AeEnablingOf(bool autoOrLocked, bool hasGain, bool hasLongExposure);

// The Update caption with or without its pending mark.
std::string UpdateCaption(const std::string& caption, bool pending);

} // namespace camera
