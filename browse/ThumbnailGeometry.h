// Rectangles of the thumbnail cells and of the strip around them: where a picture is drawn
// in its cell, the film-strip symbol of a video, and the strip's buttons, list and caption.
#pragma once

#include <vector>

namespace browse {

// Right and bottom exclusive.
struct CellRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    friend bool operator==(const CellRect&, const CellRect&) = default;
};

inline constexpr int kCellWidth = 100;
inline constexpr int kCellHeight = 80;
// The picture sits this much lower than its fitted place in the cell.
inline constexpr int kPictureDrop = 3;

// A picture of w x h scaled into a cell of cw x ch (ratios in single precision, truncated):
// reduced by the larger of the two ratios when it is at least as large as the cell in one
// direction, else kept at its size and centred. Empty for an empty picture or cell.
CellRect FitImageInCell(int imageWidth, int imageHeight, int cellWidth, int cellHeight);

// The film strip of a video cell: the two dark bands, then the white holes of both bands.
struct FilmStrip
{
    std::vector<CellRect> bands;
    std::vector<CellRect> holes;
};
FilmStrip FilmStripRects(int cellWidth, int cellHeight);

// The strip panel's children for its client size and the page buttons' size.
struct StripLayout
{
    CellRect previous;
    CellRect next;
    CellRect list;
    CellRect caption;
};
StripLayout LayoutStrip(int width, int height, int buttonWidth, int buttonHeight);

} // namespace browse
