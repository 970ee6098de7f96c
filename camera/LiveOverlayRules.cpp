// The live overlay's arithmetic.
#include "camera/LiveOverlayRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace camera {

int OverlayExtent(int base, float zoom)
{
    const double extent = double(base) * double(zoom);
    // A zoom that is not a number, or a product past int, must not become undefined.
    if (!(extent > 0.0))
        return 0;
    return int(std::min(std::trunc(extent), double(std::numeric_limits<int>::max())));
}

bool OverlayRedrawsAfter(OverlayMouse event, int mouseMode)
{
    constexpr int kPan = 0;
    constexpr int kCrop = 1;
    constexpr int kMeasure = 2;
    switch (event) {
    case OverlayMouse::ButtonDown:
        return mouseMode == kPan || mouseMode == kCrop || mouseMode == kMeasure;
    case OverlayMouse::DoubleClick:
        return mouseMode == kCrop || mouseMode == kMeasure;
    case OverlayMouse::ButtonUp:
        return mouseMode == kMeasure;
    case OverlayMouse::Move:
        return false;
    }
    return false;
}

} // namespace camera
