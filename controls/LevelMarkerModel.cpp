// The Qt-free state of the levels and range sliders.
#include "controls/LevelMarkerModel.h"

#include <algorithm>
#include <cmath>

void LevelMarkerModel::SetRange(int maximum)
{
    // A negative maximum becomes 0, and mid is half the maximum rounded down: a maximum of 5 gives
    // mid 2, the same as the defaults.
    maximum_ = std::max(maximum, 0);
    low_ = 0;
    high_ = maximum_;
    mid_ = maximum_ / 2;
}

bool LevelMarkerModel::SetLowHigh(int low, int high)
{
    // The order is checked on the raw values, before clamping, so a refused pair leaves low and
    // high as they were.
    if (low > high)
        return false;
    low_ = std::clamp(low, 0, maximum_);
    high_ = std::clamp(high, 0, maximum_);
    return true;
}

void LevelMarkerModel::SetMid(int mid)
{
    mid_ = std::clamp(mid, 0, maximum_);
}

LevelMarker LevelMarkerModel::Pick(bool onLow, bool onHigh, bool onMid) const
{
    // When both markers sit together at an end, only one of them can move away from it, so that
    // one is taken whatever the hit flags say.
    if (low_ == high_ && low_ == 0)
        return LevelMarker::High;
    if (low_ == high_ && low_ == maximum_)
        return LevelMarker::Low;
    if (onLow)
        return LevelMarker::Low;
    if (onHigh)
        return LevelMarker::High;
    if (onMid)
        return LevelMarker::Mid;
    return LevelMarker::None;
}

void LevelMarkerModel::Drag(LevelMarker marker, int value)
{
    switch (marker) {
    case LevelMarker::Low:
        SetLowHigh(value, high_);
        break;
    case LevelMarker::High:
        SetLowHigh(low_, value);
        break;
    case LevelMarker::Mid:
        SetMid(value);
        break;
    case LevelMarker::None:
        break;
    }
}

int LevelMarkerModel::MarkerCentre(int value, int maximum, int trackLeft, int trackRight)
{
    if (maximum <= 0)
        return trackLeft;
    if (value == maximum)
        return trackRight;
    // The pixels per unit are truncated. On a track from 0 to 100 with maximum 30, unit is 3, so
    // value 29 sits at 87 and value 30 snaps to 100. The subtraction is done in long long so wide
    // tracks cannot overflow.
    const long long unit = (static_cast<long long>(trackRight) - trackLeft) / maximum;
    return static_cast<int>(trackLeft + static_cast<long long>(value) * unit);
}

int LevelMarkerModel::MarkerLeft(
    int value, int markerWidth, int maximum, int trackLeft, int trackRight)
{
    // The half width rounds down: a 9-pixel marker starts 4 pixels left of its centre.
    return MarkerCentre(value, maximum, trackLeft, trackRight) - markerWidth / 2;
}

int LevelMarkerModel::ValueAt(int mouseX, int maximum, int trackLeft, int trackRight, bool rounded)
{
    const long long width = static_cast<long long>(trackRight) - trackLeft;
    if (width <= 0 || maximum <= 0)
        return 0;
    // Clamping x to the track width turns any point left of the track into 0 and any point right
    // of it into the maximum.
    const long long x = std::clamp(static_cast<long long>(mouseX) - trackLeft, 0LL, width);
    // With maximum 10 and width 100, x 15 gives 1.5 + 0.5, which is 2 when rounded and 1 when
    // truncated.
    if (rounded)
        return static_cast<int>(
            static_cast<double>(maximum) * static_cast<double>(x) / static_cast<double>(width)
            + 0.5);
    return static_cast<int>(static_cast<long long>(maximum) * x / width);
}
