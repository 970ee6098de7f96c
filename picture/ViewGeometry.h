// The picture view's layout maths: where the zoomed picture lies in a window, the zoom
// ladder, window-to-picture mapping, the ruler's tick spacings and positions, the stamps'
// font and places, the crop box and the visible part of a zoomed picture (Qt-free).
#pragma once

#include "platform/imagekit/CxImage.h"

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace picture {

// The zoom steps come from the view's buttons; they stop where a further step would make
// the picture unusably small or large.
inline constexpr float kMaxZoomInFrom = 16.0f;
inline constexpr float kMinZoomOutFrom = 0.0625f;
// The measurement library is never asked to draw smaller than this.
inline constexpr float kMinMeasureScale = 0.1f;

// Where a width x height picture at `zoom` lies in a client area: centred on an axis where
// it is smaller than the client area, from the edge otherwise. Right and bottom exclusive.
CxRect PlacePicture(int width, int height, float zoom, int clientWidth, int clientHeight);

// One step up or down the ladder (0.5, 0.75, 1, 1.5, 2 exactly; doubling or halving
// elsewhere); the zoom itself when the ladder ends there.
float ZoomInStep(float zoom);
float ZoomOutStep(float zoom);
// The zoom that fits the picture into the client area; none for an empty client area or
// picture, whose quotient would be 0 (and divide later) or undefined.
std::optional<float> FitZoom(int clientWidth, int clientHeight, int width, int height);
// Zooms a caller may set: positive and finite.
bool IsUsableZoom(float zoom);

// Window point (client coordinates plus the scroll position) to picture pixel.
int WindowToImageCoordinate(int window, int placementOffset, int scroll, float zoom);

// The ruler's tick spacings in screen pixels; the ten minor steps add up to the major one.
struct TickSpacing
{
    int major = 100;
    std::array<int, 10> minor {10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
};
TickSpacing TickSpacingForZoom(float zoom);

// Tick positions walking from `centre` towards `limit` (below or above it) with the steps
// repeated in turn; positions beyond the limit are left out and so is the centre. No
// positions when a step is not positive (the walk would never end).
std::vector<int> TickPositions(int centre, int limit, std::span<const int> steps);

// The ruler cross of a picture rectangle: centre lines and the tick positions along them.
struct RulerLayout
{
    int centreX = 0;
    int centreY = 0;
    std::vector<int> majorX; // along the horizontal line, both sides
    std::vector<int> majorY;
    std::vector<int> minorX;
    std::vector<int> minorY;
};
RulerLayout LayoutRuler(const CxRect& rect, const TickSpacing& spacing);
// The two bands of +-8 pixels around the centre lines (right and bottom exclusive).
bool HitsRulerBands(const CxRect& rect, int x, int y);

// The date, time and caption stamps: font size and where each text starts (its top left).
struct StampLayout
{
    int fontHeight = 1;
    int fontWidth = 0; // 0: the font's own width
    int dateX = 0;
    int timeX = 0;
    int textY = 0; // date and time
    int captionX = 0;
    int captionY = 0;
};
StampLayout LayoutStamps(const CxRect& rect, int width, int height, float zoom, int dateLength,
    int timeLength, int captionLength);

// The crop of a selection (top-down picture pixels, right and bottom exclusive) in a
// width x height picture: clamped to the picture, its width cut to a multiple of 4. None
// when less than 4 pixels wide or empty.
std::optional<CxRect> CropBox(const CxRect& selection, int width, int height);

// The part of a picture drawn stretched into `target` that falls into `visible`: the
// picture pixels to take (whole pixels, right and bottom exclusive) and where they go,
// in the same coordinates as target. Empty when nothing is visible.
struct VisiblePart
{
    CxRect source;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool IsEmpty() const { return source.right <= source.left || source.bottom <= source.top; }
};
VisiblePart VisiblePartOf(const CxRect& target, int width, int height, const CxRect& visible);

} // namespace picture
