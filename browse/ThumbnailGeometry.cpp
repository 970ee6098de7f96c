// Cell fitting, the film strip and the strip's layout.
#include "browse/ThumbnailGeometry.h"

#include <algorithm>

namespace browse {

CellRect FitImageInCell(int w, int h, int cw, int ch)
{
    if (w <= 0 || h <= 0 || cw <= 0 || ch <= 0)
        return {};
    const float rw = float(w) / float(cw);
    const float rh = float(h) / float(ch);
    CellRect fit;
    // Example: a 400x300 picture in a 100x80 cell has ratios 4 and 3.75. The larger ratio, 4,
    // scales it to 100x75 at left 0, top 2, right 100, bottom 77. A 50x40 picture keeps its size
    // at left 25, top 20.
    if (rw >= 1.0f || rh >= 1.0f) {
        // When the two ratios are equal or differ by no more than 0.00001, the height ratio is
        // used.
        const float s = rw - rh > 0.00001f ? rw : rh;
        const float sw = float(w) / s;
        const float sh = float(h) / s;
        fit.left = int((float(cw) - sw) * 0.5f);
        fit.top = int((float(ch) - sh) * 0.5f);
        fit.right = int(float(fit.left) + sw);
        fit.bottom = int(float(fit.top) + sh);
    } else {
        fit.left = (cw - w) / 2;
        fit.top = (ch - h) / 2;
        fit.right = fit.left + w;
        fit.bottom = fit.top + h;
    }
    // A picture thousands of times longer than wide still keeps a visible line.
    if (fit.right <= fit.left)
        fit.right = fit.left + 1;
    if (fit.bottom <= fit.top)
        fit.bottom = fit.top + 1;
    return fit;
}

FilmStrip FilmStripRects(int w, int h)
{
    FilmStrip strip;
    // Each band gets ten holes, one per tenth of the width. In a 100x80 cell the first holes span
    // x 3 to 7, at y 3 to 7 in the top band (0 to 9) and at y 73 to 77 in the bottom band (71 to
    // 80).
    const int pitch = w / 10;
    strip.bands = {{0, 0, w, 9}, {0, h - 9, w, h}};
    for (int k = 0; k < 10; ++k) {
        strip.holes.push_back({3 + k * pitch, 3, pitch - 3 + k * pitch, 7});
        strip.holes.push_back({3 + k * pitch, h - 7, pitch - 3 + k * pitch, h - 3});
    }
    return strip;
}

StripLayout LayoutStrip(int width, int height, int bw, int bh)
{
    StripLayout layout;
    // The page buttons sit 5 pixels in from each side, centred in the height less 20. The list and
    // the caption share the middle, which is 2 * bw + 24 narrower than the panel and never below
    // 0. The caption's left edge sits 3 pixels left of the list's.
    const int buttonTop = (height - bh - 20) / 2;
    layout.previous = {5, buttonTop, 5 + bw, buttonTop + bh};
    layout.next = {width - bw - 5, buttonTop, width - 5, buttonTop + bh};
    const int middle = std::max(width - 2 * bw - 24, 0);
    layout.list = {bw + 15, 0, bw + 15 + middle, std::max(height - 15, 0)};
    layout.caption = {bw + 12, height - 15, bw + 12 + middle, height};
    return layout;
}

} // namespace browse
