// The cooling panel's rules.
#include "camera/CoolingRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace camera {

CoolingRange CoolingRangeOf(int modelCode, bool hasCooling, int minimum, int maximum)
{
    if (modelCode == -1)
        return {};
    return {hasCooling, minimum, maximum};
}

std::string TemperatureText(double celsius, const std::string& unit)
{
    // A sensor that reports nonsense must not make the conversion undefined.
    long long degrees = 0;
    if (std::isfinite(celsius))
        degrees = static_cast<long long>(std::clamp(std::trunc(celsius),
            double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
    return std::to_string(degrees) + ' ' + unit;
}

} // namespace camera
