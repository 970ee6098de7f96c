// The exposure arithmetic of the main camera panel.
#include "camera/ExposureScale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace camera {

namespace {

// A missing or broken row time counts as the callers' preset.
double RowTime(float value)
{
    // NaN, infinity, zero and negative row times all become 1.0, so the divisions by a row time
    // below never divide by zero.
    return std::isfinite(value) && value > 0.0f ? double(value) : 1.0;
}

std::uint32_t ToMicroseconds(double value)
{
    // This is a saturating conversion. NaN and non-positive values give 0, values at or past the
    // uint32 maximum give that maximum, and anything else is truncated.
    if (!(value > 0.0))
        return 0;
    constexpr double kMax = double(std::numeric_limits<std::uint32_t>::max());
    return value >= kMax ? std::numeric_limits<std::uint32_t>::max() : std::uint32_t(value);
}

int ToPosition(double value)
{
    // Same saturation as ToMicroseconds, bounded by int's maximum instead.
    if (!(value > 0.0))
        return 0;
    constexpr double kMax = double(std::numeric_limits<int>::max());
    return value >= kMax ? std::numeric_limits<int>::max() : int(value);
}

bool MaxInMilliseconds(const ExposureScale& scale)
{
    // Gain family 2 counts exposureMax in milliseconds, except model 7, which counts rows like the
    // other families.
    return scale.gainFamily == 2 && scale.modelCode != 7;
}

} // namespace

SplitTime SplitMicroseconds(std::uint32_t microseconds)
{
    // For example, 61234567 us splits into 1 minute, 1 second, 234 ms and 567 us. Minutes are not
    // wrapped at 60.
    return {microseconds / 60000000u, microseconds / 1000000u % 60u, microseconds / 1000u % 1000u,
        microseconds % 1000u};
}

std::string FormatExposureTime(std::uint32_t microseconds)
{
    SplitTime split = SplitMicroseconds(microseconds);
    // The factor is the single-precision 0.01 (a little below 0.01) and the sum is taken in
    // double, so 50 gives 0.99999998 and rounds down while 51 gives 1.00999998.
    constexpr float kTenthsPerMicrosecond = 0.01f;
    std::uint32_t tenths
        = std::uint32_t(double(split.microseconds) * double(kTenthsPerMicrosecond) + 0.5);
    // A remainder of 951 us or more rounds to ten tenths, so the time is carried to the next whole
    // millisecond and split again, clamped at the uint32 maximum. For example, 1999 us prints
    // "00:00:002.0".
    if (tenths >= 10) {
        const std::uint64_t next = std::uint64_t(microseconds) - split.microseconds + 1000u;
        split = SplitMicroseconds(std::uint32_t(
            std::min<std::uint64_t>(next, std::numeric_limits<std::uint32_t>::max())));
        tenths = 0;
    }
    char text[48];
    std::snprintf(text, sizeof text, "%02u:%02u:%03u.%u", split.minutes, split.seconds,
        split.milliseconds, tenths);
    return text;
}

bool IsTwoStepExposureModel(int modelCode)
{
    return modelCode == 9 || modelCode == 10 || modelCode == 11;
}

std::uint32_t ExposureCapUs(const ExposureScale& scale)
{
    // In rows, the manager's exposureMaxUs already is the cap; a negative value gives 0.
    if (scale.inRows)
        return std::uint32_t(std::max(scale.exposureMaxUs, 0));
    if (MaxInMilliseconds(scale))
        return ToMicroseconds(double(scale.exposureMax) * 1000.0);
    return ToMicroseconds(double(scale.exposureMax) * RowTime(scale.rowTimeUs));
}

std::uint32_t ShownExposureUs(const ExposureScale& scale, std::uint32_t exposureUs)
{
    return std::min(exposureUs, ExposureCapUs(scale));
}

int ExposureSliderMax(const ExposureScale& scale)
{
    double maximum = 0.0;
    // In rows, a position is one row of rowTimeMs milliseconds, rounded to nearest: exposureMaxUs
    // 100000 with rowTimeMs 0.02 gives 100000 / 20 + 0.5, so 5000. In the other cases a position
    // is one millisecond.
    if (scale.inRows)
        maximum = double(scale.exposureMaxUs) / (RowTime(scale.rowTimeMs) * 1000.0) + 0.5;
    else if (MaxInMilliseconds(scale))
        maximum = double(scale.exposureMax);
    else
        maximum = double(scale.exposureMax) * RowTime(scale.rowTimeUs) * 0.001;
    return std::max(ToPosition(maximum), 1);
}

int ExposureSliderPosition(const ExposureScale& scale, std::uint32_t exposureUs)
{
    if (scale.inRows)
        return ToPosition(double(exposureUs) / (RowTime(scale.rowTimeMs) * 1000.0) + 0.5);
    // Outside rows, the position is whole milliseconds, truncated, so 2999 us gives position 2.
    return int(exposureUs / 1000u);
}

std::uint32_t SliderPositionToUs(const ExposureScale& scale, int position)
{
    // This inverts ExposureSliderPosition: in rows, position 5000 at rowTimeMs 0.02 gives about
    // 100000 us; otherwise each position is 1000 us.
    if (scale.inRows)
        return ToMicroseconds(double(position) * RowTime(scale.rowTimeMs) * 1000.0);
    return ToMicroseconds(double(position) * 1000.0);
}

} // namespace camera
