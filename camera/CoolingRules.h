// What the cooling panel shows apart from its window: whether its controls may be used,
// the target range, and the temperature text.
#pragma once

#include <string>

namespace camera {

struct CoolingRange
{
    bool enabled = false;
    int minimum = -30;
    int maximum = 30;
    friend bool operator==(const CoolingRange&, const CoolingRange&) = default;
};

// Without a camera (model code -1) the safe range; otherwise the camera's own, usable
// only when the camera cools.
CoolingRange CoolingRangeOf(int modelCode, bool hasCooling, int minimum, int maximum);

// "<degrees> <unit>" with the degrees truncated toward zero (-9.7 shows as -9).
std::string TemperatureText(double celsius, const std::string& unit);

} // namespace camera
