// The Qt-free state of the levels and range sliders: marker values, their placement on
// the track, the value under the mouse and which marker a press takes.
#pragma once

#include <cstdint>

enum class LevelMarker : std::uint8_t
{
    None = 0,
    Low = 1,
    High = 2,
    Mid = 3,
};

class LevelMarkerModel
{
public:
    // The range always starts at 0; a negative maximum counts as 0. Resets low to 0,
    // high to the maximum and mid to half of it.
    void SetRange(int maximum);
    // Refused (false, nothing changes) when low > high; otherwise both are clamped to
    // 0..maximum.
    bool SetLowHigh(int low, int high);
    void SetMid(int mid);

    int Maximum() const { return maximum_; }
    int Low() const { return low_; }
    int High() const { return high_; }
    int Mid() const { return mid_; }

    // The marker a press takes: a pair sitting together at 0 is pulled apart by its high
    // marker, a pair at the maximum by its low marker, wherever the press is; otherwise
    // the first marker under the press in the order low, high, mid.
    LevelMarker Pick(bool onLow, bool onHigh, bool onMid) const;

    // Moves `marker` to `value` as a drag does; a low or high value that would cross the
    // other marker is refused.
    void Drag(LevelMarker marker, int value);

    // The x of a value's marker centre on a track from trackLeft to trackRight: whole
    // pixels per unit from the left end, the maximum snapping to the right end. An empty
    // range has no scale and puts every marker at the left end.
    static int MarkerCentre(int value, int maximum, int trackLeft, int trackRight);
    // The left edge of a marker of the given width centred on that x.
    static int MarkerLeft(int value, int markerWidth, int maximum, int trackLeft, int trackRight);
    // The value under mouse x: truncated for the low and high markers, rounded half up
    // for the mid marker; 0 left of the track, the maximum right of it.
    static int ValueAt(int mouseX, int maximum, int trackLeft, int trackRight, bool rounded);

private:
    int maximum_ = 5;
    int low_ = 0;
    int high_ = 5;
    int mid_ = 2;
};
