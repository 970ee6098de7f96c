// The live window's layout maths.
#include "camera/LiveLayout.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace camera {

namespace {

int Truncate(double value)
{
    // Written as a negation so that NaN, zero and negatives all give 0.
    if (!(value > 0.0))
        return 0;
    return value >= double(INT_MAX) ? INT_MAX : int(value);
}

} // namespace

bool CanLayOut(int clientWidth, int clientHeight)
{
    return clientWidth >= kMinLayoutExtent && clientHeight >= kMinLayoutExtent;
}

int ZoomedExtent(int base, float zoom)
{
    const int extent = Truncate(double(base) * double(zoom));
    // Rounds toward zero to a multiple of 4: 641 x 1.5 = 961.5 truncates to 961, then 960.
    return extent - extent % 4;
}

int CentredOffset(int client, int size)
{
    // A size larger than the client gives a negative half, clamped to 0: client 100, size 150
    // gives 0.
    return std::max((client - size) / 2, 0);
}

LivePlacement PlaceZoomed(
    int baseWidth, int baseHeight, float zoom, int clientWidth, int clientHeight)
{
    const int width = ZoomedExtent(baseWidth, zoom);
    const int height = ZoomedExtent(baseHeight, zoom);
    return {CentredOffset(clientWidth, width), CentredOffset(clientHeight, height), width, height};
}

LivePlacement PlaceFitToWindow(int imageWidth, int imageHeight, int clientWidth, int clientHeight)
{
    int width = std::max(imageWidth, 0);
    int height = std::max(imageHeight, 0);
    // At least 1, so the ratios below never divide by zero.
    const double availableWidth = std::max(clientWidth - 6, 1);
    const double availableHeight = std::max(clientHeight - 6, 1);
    const double byWidth = width / availableWidth;
    const double byHeight = height / availableHeight;
    // An image smaller than the space on both sides keeps its size.
    if (byWidth >= 1.0 || byHeight >= 1.0) {
        // The larger ratio is used, so both sides fit: 1200x900 in 800x600 gives 1.5 and 800x600.
        const double ratio = byWidth <= byHeight ? byHeight : byWidth;
        if (ratio < 2.0) {
            width = Truncate(width / ratio);
            height = Truncate(height / ratio);
        } else {
            // Ratio 2.6 rounds to 3, so 1920x1440 becomes 640x480.
            const int divisor = std::max(int(std::lround(ratio)), 1);
            width /= divisor;
            height /= divisor;
        }
    }
    return {CentredOffset(clientWidth, width), CentredOffset(clientHeight, height), width, height};
}

LivePlacement PlaceFitShowRect(int showWidth, int showHeight, int clientWidth, int clientHeight)
{
    LivePlacement placement {0, 0, std::max(clientWidth, 0), std::max(clientHeight, 0)};
    // The larger ratio fits both sides; an empty client gives 0 and leaves the whole client area.
    const double scale = clientWidth > 0 && clientHeight > 0
        ? std::max(double(showWidth) / clientWidth, double(showHeight) / clientHeight)
        : 0.0;
    if (scale > 0.0) {
        // Show 1280x960 in 800x500: the scale is max(1.6, 1.92) = 1.92, giving 666x500 at x = 67.
        placement.width = Truncate(showWidth / scale);
        placement.height = Truncate(showHeight / scale);
        placement.x = CentredOffset(clientWidth, placement.width);
        placement.y = CentredOffset(clientHeight, placement.height);
    }
    // Taken after centring, so the example ends 664 wide at x = 67.
    placement.width = std::max(placement.width - 2, 0);
    return placement;
}

LivePlacement PlaceExitBar(int areaWidth, int areaHeight, int barWidth, int barHeight)
{
    // A bar wider than the area is placed at x = 0.
    return {std::max(areaWidth - barWidth, 0), std::max(areaHeight - barHeight, 0), barWidth,
        barHeight};
}

} // namespace camera
