// Where the live window puts the drawing child the camera manager paints into: its size
// for a zoom, its centring, and the two fits of full-screen mode, on plain numbers.
#pragma once

namespace camera {

// What the live window assumes when the manager knows no image size.
inline constexpr int kFallbackImageWidth = 640;
inline constexpr int kFallbackImageHeight = 480;
// Below this client extent (either way) the window is being built, minimised or squeezed
// by the frame; a layout then would divide by the 6-pixel margin's remainder or fit a
// picture into nothing, so none is made.
inline constexpr int kMinLayoutExtent = 7;

struct LivePlacement
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const LivePlacement&, const LivePlacement&) = default;
};

bool CanLayOut(int clientWidth, int clientHeight);

// base x zoom per side, truncated, rounded toward zero to a multiple of 4 (the manager's
// painting works in whole 4-pixel groups) and never negative.
int ZoomedExtent(int base, float zoom);

// The offset that centres `size` in `client`; 0 when it does not fit.
int CentredOffset(int client, int size);

// The child for a zoomed picture: ZoomedExtent of each side, centred in the client area.
LivePlacement PlaceZoomed(
    int baseWidth, int baseHeight, float zoom, int clientWidth, int clientHeight);

// Full screen's fit of the whole image into the client area less a 6-pixel margin, the
// zoom unchanged: an image that fits keeps its size; otherwise the larger ratio r divides
// both sides (by r itself below 2, by r rounded to a whole number from 2 on, in integer
// division), and the child is centred in the whole client area.
LivePlacement PlaceFitToWindow(int imageWidth, int imageHeight, int clientWidth, int clientHeight);

// The shown sensor rectangle's proportions fitted to the client area, centred; without a
// rectangle the whole client area. Either way 2 pixels narrower.
LivePlacement PlaceFitShowRect(int showWidth, int showHeight, int clientWidth, int clientHeight);

// The full-screen exit bar, its size kept, with its bottom-right corner on the live
// window's (areaWidth x areaHeight from the window's own top-left corner). An area
// smaller than the bar puts it at 0 on that axis, so its button stays on screen.
LivePlacement PlaceExitBar(int areaWidth, int areaHeight, int barWidth, int barHeight);

} // namespace camera
