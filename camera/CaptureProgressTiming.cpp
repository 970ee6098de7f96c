// The capture progress estimate and the frame-rate bar's indicator.
#include "camera/CaptureProgressTiming.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace camera {

namespace {

bool IsFastModel(int model)
{
    return model == 9 || model == 10 || model == 11;
}

// Paced plans restart the bar at 0 and use n as both the step count and the period in
// milliseconds, so 7 steps last 7 ms each; a request for 0 steps becomes 1.
ProgressPlan Paced(std::uint32_t steps)
{
    const int n = int(std::max<std::uint32_t>(steps, 1));
    return {n, std::uint32_t(n), true};
}

// The last rule of both tables: 100 ms steps over the exposure plus a fixed allowance,
// continuing from where the bar stands.
ProgressPlan Slow(std::uint32_t exposureMs, bool longAllowance)
{
    // Rounds the exposure up to whole 100 ms steps: 250 ms with the short allowance gives 3 + 25 =
    // 28 steps, about 2.8 s.
    const std::uint32_t n = (exposureMs + 99) / 100 + (longAllowance ? 70 : 25);
    return {int(n), 100, false};
}

} // namespace

ProgressPlan PlanExposure(const ExposureTimingInput& input)
{
    // Microseconds to milliseconds with a 200 ms floor; in mode 2 with the start flag, 200 ms
    // becomes 200 * 10 + 5000 = 7000.
    std::uint32_t t = std::max<std::uint32_t>(input.exposureUs / 1000, 200);
    if (input.captureFlag && input.captureMode == 2)
        t = t * 10 + 5000;

    const bool indicesDiffer = input.previewResolution != input.captureResolution;
    if (input.exposureInRows) {
        const int kind = input.sensorKind;
        if (indicesDiffer && (kind == 15 || kind == 21 || kind == 22)) {
            const int difference = std::abs(input.previewResolution - input.captureResolution);
            // The resolutions differ, so the factor is at least 2: preview 3 and capture 1 give
            // factor 5, 200 / 5 = 40, then (40 + 6500) / 100 = 65 steps.
            const auto factor = std::uint32_t(double(difference) * 2.5);
            const std::uint32_t scaled
                = input.previewResolution > input.captureResolution ? t / factor : t * factor;
            return Paced((scaled + 6500) / 100);
        }
        return Paced((t + 500) / 100);
    }
    if ((IsFastModel(input.modelCode) || !indicesDiffer) && !input.captureFlag)
        return Paced((t + (input.modelCode == 7 ? 3000 : 500)) / 100);
    return Slow(t, (input.flatField && input.modelCode == 7) || input.captureFlag);
}

ProgressPlan PlanNextExposure(const ExposureTimingInput& input)
{
    // No floor here, so a zero exposure still gives Paced(5).
    const std::uint32_t t = input.exposureUs / 1000;
    if (input.exposureInRows)
        return Paced((t + 500) / 100);
    if (IsFastModel(input.modelCode) || input.previewResolution == input.captureResolution)
        return Paced((t + (input.modelCode == 7 ? 3000 : 500)) / 100);
    return Slow(t, input.flatField && input.modelCode == 7);
}

ProgressPlan PlanInterval(std::int32_t intervalMs)
{
    // Any interval under 200 ms, including zero or a negative one, gives a 1 ms period; 5000 ms
    // gives 50 ms per step, 5 s in all.
    const std::uint32_t period = std::max<std::int32_t>(intervalMs / 100, 1);
    return {kIntervalSteps, period, true};
}

int StepsAfter(std::uint32_t periodMs, std::uint32_t elapsedMs, int limit)
{
    // A zero period counts as 1 ms and a negative limit as 0.
    const std::uint32_t steps = elapsedMs / std::max<std::uint32_t>(periodMs, 1);
    return int(std::min<std::uint32_t>(steps, std::uint32_t(std::max(limit, 0))));
}

int PercentOf(int steps, int total)
{
    // Integer division rounds down: 3 of 7 steps shows 42.
    return total > 0 ? steps * 100 / total : 0;
}

std::uint32_t IndicatorLimit(std::uint32_t exposureUs)
{
    return exposureUs / 15;
}

const char* FrameRateText(std::intptr_t frameValue, char (&buffer)[32])
{
    // Single precision, as the rate was always worked out.
    const float fps = float(frameValue) * 0.0012f;
    std::snprintf(buffer, sizeof buffer, "%.1f fps", double(fps));
    return buffer;
}

FrameRateBarState FrameRateBarStateFor(
    int modelCode, bool stopped, bool capturing, bool videoFormat)
{
    FrameRateBarState state;
    const bool present = modelCode != -1;
    state.playEnabled = present;
    state.playing = present && !stopped;
    state.captureEnabled = state.playing && !capturing;
    state.showRateLabels = !state.playing || !capturing;
    // While capturing in the video format, countLabel stays 0.
    if (!capturing)
        state.countLabel = -1;
    else if (!videoFormat)
        state.countLabel = 1;
    return state;
}

} // namespace camera
