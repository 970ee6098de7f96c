// The live zoom ladders and fit rule.
#include "camera/LiveZoom.h"

#include <algorithm>
#include <cmath>

namespace camera {

float ClampLiveZoom(float zoom)
{
    // A NaN would pass through std::clamp unchanged, because every comparison with it is false, so
    // it is caught first and becomes 1.
    if (std::isnan(zoom))
        return 1.0f;
    return std::clamp(zoom, kMinLiveZoom, kMaxLiveZoom);
}

float ZoomInStep(float zoom)
{
    // Below 1.5 the steps are fixed. Between 1.5 and 4 the zoom doubles, so 2 goes to 4 and 3 goes
    // to 6, and ClampLiveZoom caps only at 16.
    if (zoom >= 4.0f)
        return zoom;
    if (zoom <= 0.2f)
        return 0.5f;
    if (zoom <= 0.5f)
        return 0.75f;
    if (zoom <= 0.75f)
        return 1.0f;
    if (zoom <= 1.0f)
        return 1.5f;
    if (zoom <= 1.5f)
        return 2.0f;
    return ClampLiveZoom(zoom * 2.0f);
}

float ZoomOutStep(float zoom)
{
    if (zoom <= 0.2f)
        return zoom;
    if (zoom >= 4.0f)
        return 2.0f;
    if (zoom >= 2.0f)
        return 1.5f;
    if (zoom >= 1.5f)
        return 1.0f;
    if (zoom >= 1.0f)
        return 0.75f;
    if (zoom >= 0.75f)
        return 0.5f;
    // Below 0.75 the zoom halves, so 0.6 goes to 0.3 and then to 0.15. The clamp keeps it at or
    // above 1/16.
    return ClampLiveZoom(zoom * 0.5f);
}

float FitZoom(int imageWidth, int imageHeight, int clientWidth, int clientHeight)
{
    // Checked before the size guard, so a zero-sized image in a positive client also gets 1. For
    // example, 1600x1200 in 800x500 fails here and gives min(0.5, 0.4167) = 0.4167.
    if (imageWidth < clientWidth && imageHeight < clientHeight)
        return 1.0f;
    if (imageWidth <= 0 || imageHeight <= 0)
        return 1.0f;
    const float byWidth = float(clientWidth) / float(imageWidth);
    const float byHeight = float(clientHeight) / float(imageHeight);
    return ClampLiveZoom(std::min(byWidth, byHeight));
}

} // namespace camera
