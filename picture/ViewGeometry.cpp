// Layout maths of the picture view.
#include "picture/ViewGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace picture {

namespace {

// The placement offset on one axis: truncated toward zero, never negative. The client
// extent enters as a float, as the zoomed size does.
int PlacementOffset(int client, int size, float zoom)
{
    // Half the room left over on this axis, so the picture is centred. For example, client 800,
    // size 300 and zoom 2 give (800 - 600) x 0.5 = 100. A picture wider than the client gives a
    // negative value, which becomes 0 so that it starts from the edge.
    const float offset = (float(client) - float(size) * zoom) * 0.5f;
    return offset < 0.0f ? 0 : int(offset);
}

// trunc(size x zoom), kept within int for absurd zooms.
int ZoomedExtent(int size, float zoom)
{
    const float extent = float(size) * zoom;
    // The cap is half the int range, which leaves room for the placement offset that PlacePicture
    // adds to the extent.
    constexpr float kLimit = float(std::numeric_limits<int>::max() / 2);
    return extent >= kLimit ? int(kLimit) : int(extent);
}

} // namespace

CxRect PlacePicture(int width, int height, float zoom, int clientWidth, int clientHeight)
{
    CxRect rect;
    rect.left = PlacementOffset(clientWidth, width, zoom);
    rect.top = PlacementOffset(clientHeight, height, zoom);
    // Width 300 at zoom 2 with left 100 gives right 700, one past the last covered pixel.
    rect.right = rect.left + ZoomedExtent(width, zoom);
    rect.bottom = rect.top + ZoomedExtent(height, zoom);
    return rect;
}

float ZoomInStep(float zoom)
{
    // The negated test also catches NaN, which is returned unchanged. At 8 the ladder goes to 16,
    // and 16 stays.
    if (!(zoom < kMaxZoomInFrom))
        return zoom;
    // Only the exact ladder values take the gentler steps. Elsewhere the zoom doubles, so 0.25
    // goes to 0.5 and then to 0.75, and 3 goes to 6.
    if (zoom == 0.5f)
        return 0.75f;
    if (zoom == 0.75f)
        return 1.0f;
    if (zoom == 1.0f)
        return 1.5f;
    if (zoom == 1.5f)
        return 2.0f;
    return zoom * 2.0f;
}

float ZoomOutStep(float zoom)
{
    // This is the mirror of ZoomInStep: 4 goes to 2, then to 1.5. Below 1 the zoom halves down to
    // 0.0625, which stays, as does NaN.
    if (!(zoom > kMinZoomOutFrom))
        return zoom;
    if (zoom == 2.0f)
        return 1.5f;
    if (zoom == 1.5f)
        return 1.0f;
    if (zoom == 1.0f)
        return 0.75f;
    if (zoom == 0.75f)
        return 0.5f;
    return zoom / 2.0f;
}

std::optional<float> FitZoom(int clientWidth, int clientHeight, int width, int height)
{
    if (clientWidth <= 0 || clientHeight <= 0 || width <= 0 || height <= 0)
        return std::nullopt;
    // The smaller ratio keeps both axes inside the client area. For example, 800x600 for a
    // 1600x900 picture gives min(0.5, 0.667) = 0.5.
    return std::min(float(clientWidth) / float(width), float(clientHeight) / float(height));
}

bool IsUsableZoom(float zoom)
{
    return std::isfinite(zoom) && zoom > 0.0f;
}

int WindowToImageCoordinate(int window, int placementOffset, int scroll, float zoom)
{
    // The int cast truncates toward zero. For example, window 250, offset 100, scroll 0 and zoom 2
    // give pixel 75.
    return int(float(window - placementOffset + scroll) / zoom);
}

TickSpacing TickSpacingForZoom(float zoom)
{
    // The steps keep a major tick between 40 and a few hundred screen pixels; the
    // comparisons and the rounding nudge are in single precision like the zoom itself.
    float major = 40.0f;
    // Zoom 1 gives (1.005) x 100 = 100.5, so major is 100. Zoom 0.7 is stored as about 0.6999999,
    // which without the nudge would truncate to 69; with the nudge it gives 70. Zoom 2 gives 100,
    // and 0.3 gives 40.
    if (zoom <= 0.4f)
        major = 40.0f;
    else if (zoom <= 1.6f)
        major = (zoom + 0.005f) * 100.0f;
    else if (zoom <= 4.0f)
        major = (zoom + 0.005f) * 50.0f;
    else if (zoom <= 8.0f)
        major = (zoom + 0.005f) * 20.0f;
    else
        major = (zoom + 0.005f) * 10.0f;
    TickSpacing spacing;
    // A zoom that is not a number lands here too; it gets the smallest spacing.
    constexpr float kLargest = 1 << 20;
    // The cap of 2^20 keeps an infinite or huge zoom within int.
    spacing.major = major >= 1.0f ? int(std::min(major, kLargest)) : 40;
    // The remainder goes one pixel each to the first steps, so the ten always add up to major. For
    // example, 105 gives 11 five times and 10 five times.
    for (int i = 0; i < 10; ++i)
        spacing.minor[std::size_t(i)] = spacing.major / 10 + (i < spacing.major % 10 ? 1 : 0);
    return spacing;
}

std::vector<int> TickPositions(int centre, int limit, std::span<const int> steps)
{
    std::vector<int> positions;
    // An empty span returns here as well, before the index would be taken modulo zero.
    if (steps.empty() || std::ranges::any_of(steps, [](int s) { return s <= 0; }))
        return positions;
    const bool down = limit < centre;
    // 64-bit so a huge rectangle cannot wrap the walk around.
    long long at = centre;
    // The index wraps, so the steps repeat in turn until the limit is passed.
    for (std::size_t i = 0;; i = (i + 1) % steps.size()) {
        at += down ? -steps[i] : steps[i];
        // A position that lands exactly on the limit is kept. From centre 50 towards limit 0 with
        // steps of 10, the walk gives 40, 30, 20, 10, 0.
        if (down ? at < limit : at > limit)
            break;
        positions.push_back(int(at));
    }
    return positions;
}

RulerLayout LayoutRuler(const CxRect& rect, const TickSpacing& spacing)
{
    RulerLayout layout;
    // Halving the width before adding it to left keeps the sum within int. Left 10 and right 21
    // give 15.
    layout.centreX = rect.left + (rect.right - rect.left) / 2;
    layout.centreY = rect.top + (rect.bottom - rect.top) / 2;
    const std::array<int, 1> major {spacing.major};
    // Each vector holds the walk down from the centre first, then the walk up. The centre itself
    // is in neither half.
    auto both = [](std::vector<int>& out, int centre, int low, int high, std::span<const int> s) {
        out = TickPositions(centre, low, s);
        const std::vector<int> up = TickPositions(centre, high, s);
        out.insert(out.end(), up.begin(), up.end());
    };
    both(layout.majorX, layout.centreX, rect.left, rect.right, major);
    both(layout.majorY, layout.centreY, rect.top, rect.bottom, major);
    // The minor walk cycles through the ten minor steps, whose sum is the major spacing. So every
    // tenth minor tick falls on a major one.
    both(layout.minorX, layout.centreX, rect.left, rect.right, spacing.minor);
    both(layout.minorY, layout.centreY, rect.top, rect.bottom, spacing.minor);
    return layout;
}

bool HitsRulerBands(const CxRect& rect, int x, int y)
{
    const int cx = rect.left + (rect.right - rect.left) / 2;
    const int cy = rect.top + (rect.bottom - rect.top) / 2;
    // Each band is 16 pixels across the centre line, from cy-8 up to cy+8 exclusive, and reaches
    // only as far as the rectangle does along the line.
    const bool horizontal = x >= rect.left && x < rect.right && y >= cy - 8 && y < cy + 8;
    const bool vertical = x >= cx - 8 && x < cx + 8 && y >= rect.top && y < rect.bottom;
    return horizontal || vertical;
}

StampLayout LayoutStamps(const CxRect& rect, int width, int height, float zoom, int dateLength,
    int timeLength, int captionLength)
{
    const double w = double(width) * zoom;
    const double h = double(height) * zoom;
    StampLayout layout;
    // The font height is 3% of the zoomed height and at least 1. The width is 2% of the zoomed
    // width, which truncates to 0 for a picture under 50 zoomed pixels.
    layout.fontHeight = int(std::max(1.0, h * 0.03));
    layout.fontWidth = int(w * 0.02);
    // The texts are placed by an assumed character width rather than measured, so they
    // keep their place whatever the font turns out to be.
    const double character = std::max(1.0, w * 0.02);
    // With right 1000, w 1000 (character 20), date 10 and time 8, the date starts at 1000 - 24 x
    // 20 = 520 and the time at 1000 - 11 x 20 = 780. A date that would start left of the picture
    // starts at its edge instead.
    const double dateX = rect.right - (dateLength + timeLength + 6) * character;
    layout.dateX = dateX < rect.left ? rect.left : int(dateX);
    layout.timeX = int(rect.right - (timeLength + 3) * character);
    layout.textY = int(rect.top + h * 0.03);
    // Caption characters are assumed half as wide again as those of the date, and the caption sits
    // 9% of the height above the bottom.
    const double captionCharacter = std::max(1.0, w * 0.03);
    const double captionX = rect.right - (captionLength + 2) * captionCharacter;
    layout.captionX = captionX < rect.left ? rect.left : int(captionX);
    layout.captionY = int(rect.bottom - h * 0.09);
    return layout;
}

std::optional<CxRect> CropBox(const CxRect& selection, int width, int height)
{
    CxRect box;
    // Taking min and max accepts a selection dragged in any direction. Each side is then clamped
    // into the picture.
    box.left = std::clamp(std::min(selection.left, selection.right), 0, width);
    box.right = std::clamp(std::max(selection.left, selection.right), 0, width);
    box.top = std::clamp(std::min(selection.top, selection.bottom), 0, height);
    box.bottom = std::clamp(std::max(selection.top, selection.bottom), 0, height);
    // Left 3 and right 14 give width 11, so right becomes 11 and the width 8.
    box.right -= (box.right - box.left) % 4;
    // The box must be at least 4 pixels wide and 1 high.
    if (box.right - box.left < 4 || box.bottom <= box.top)
        return std::nullopt;
    return box;
}

VisiblePart VisiblePartOf(const CxRect& target, int width, int height, const CxRect& visible)
{
    VisiblePart part;
    const int targetWidth = target.right - target.left;
    const int targetHeight = target.bottom - target.top;
    // A zero size would make a scale below zero or infinite.
    if (width <= 0 || height <= 0 || targetWidth <= 0 || targetHeight <= 0)
        return part;
    // These four values are the intersection of target and visible.
    const int left = std::max(target.left, visible.left);
    const int top = std::max(target.top, visible.top);
    const int right = std::min(target.right, visible.right);
    const int bottom = std::min(target.bottom, visible.bottom);
    if (right <= left || bottom <= top)
        return part;
    // For example, target 0..200 for a 100-pixel-wide picture gives sx 2. Visible left 51 gives
    // floor(25.5) = 25 and x = 50, and visible right 101 gives ceil(50.5) = 51. Whole pixels cover
    // the visible edges even where they reach slightly past them.
    const double sx = double(targetWidth) / width;
    const double sy = double(targetHeight) / height;
    auto first = [](int at, int origin, double scale, int size) {
        return std::clamp(int(std::floor((at - origin) / scale)), 0, size);
    };
    auto last = [](int at, int origin, double scale, int size) {
        return std::clamp(int(std::ceil((at - origin) / scale)), 0, size);
    };
    part.source.left = first(left, target.left, sx, width);
    part.source.top = first(top, target.top, sy, height);
    part.source.right = last(right, target.left, sx, width);
    part.source.bottom = last(bottom, target.top, sy, height);
    // The double values keep the exact place of a pixel edge under a fractional scale.
    part.x = target.left + part.source.left * sx;
    part.y = target.top + part.source.top * sy;
    part.width = (part.source.right - part.source.left) * sx;
    part.height = (part.source.bottom - part.source.top) * sy;
    return part;
}

} // namespace picture
