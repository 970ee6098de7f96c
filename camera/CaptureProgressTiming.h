// The capture progress panel's estimate: the manager reports no exposure progress, so the
// bar is timed from the exposure, the camera model and the resolutions. A plan says how
// many steps fill the bar and how long one step lasts; the bar's position is taken from
// the time elapsed since the plan started, so it fills in real time whatever the timer's
// granularity (Qt-free).
#pragma once

#include <cstdint>

namespace camera {

struct ExposureTimingInput
{
    std::uint32_t exposureUs = 0;
    bool flatField = false;
    bool exposureInRows = false; // the record's row-exposure flag
    int modelCode = 0;
    int previewResolution = 0;
    int captureResolution = 0;
    bool captureFlag = false; // the configuration's start flag
    int captureMode = 0; // 0 Manual, 1 Fine, 2 Excellent
    int sensorKind = 0;
};

struct ProgressPlan
{
    int steps = 1; // N
    std::uint32_t periodMs = 1;
    // The bar starts again at 0 (otherwise it stays where it is).
    bool restartPosition = true;
    friend bool operator==(const ProgressPlan&, const ProgressPlan&) = default;
};

// The exposure estimate when a capture starts.
ProgressPlan PlanExposure(const ExposureTimingInput& input);
// The exposure estimate of the next frame after an interval countdown: no 200 ms floor,
// no Excellent-mode allowance and no sensor-kind rule.
ProgressPlan PlanNextExposure(const ExposureTimingInput& input);
// The countdown between the frames of a sequence: 100 steps of interval / 100 ms.
ProgressPlan PlanInterval(std::int32_t intervalMs);
inline constexpr int kIntervalSteps = 100;

// Steps done `elapsedMs` after the plan started, never beyond its total `limit`.
int StepsAfter(std::uint32_t periodMs, std::uint32_t elapsedMs, int limit);
// The percentage the bar shows after `steps` of a plan of `total` steps.
int PercentOf(int steps, int total);

// ---- the frame-rate bar ----

// The exposure indicator's limit: the exposure in microseconds / 15; its range is
// 0 .. limit + 1.
std::uint32_t IndicatorLimit(std::uint32_t exposureUs);
// The indicator advances one position per 10 ms tick up to limit + 1.
inline constexpr std::uint32_t kIndicatorTickMs = 10;
// The measured frame rate as the bar shows it ("30.0 fps" for 25000).
const char* FrameRateText(std::intptr_t frameValue, char (&buffer)[32]);

struct FrameRateBarState
{
    bool playEnabled = false;
    bool playing = false; // the Stop look and caption
    bool captureEnabled = false;
    bool showRateLabels = false;
    // The count label: -1 hidden, 1 shown, 0 left as it is.
    int countLabel = 0;
    friend bool operator==(const FrameRateBarState&, const FrameRateBarState&) = default;
};
FrameRateBarState FrameRateBarStateFor(
    int modelCode, bool stopped, bool capturing, bool videoFormat);

} // namespace camera
