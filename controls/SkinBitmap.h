// Loading and painting the skin bitmaps, with a flat look for any bitmap that is missing.
#pragma once

#include "platform/ui/WinTypes.h"

#include <QColor>
#include <QImage>
#include <QString>

class QPainter;
class QRect;

namespace SkinBitmap {

// COLORREF is 0x00BBGGRR.
constexpr COLORREF Rgb(int red, int green, int blue)
{
    return static_cast<COLORREF>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
QColor ToColor(COLORREF colour);

// The system colours the skinned controls fall back on.
inline constexpr COLORREF kButtonFace = Rgb(240, 240, 240);
inline constexpr COLORREF kButtonText = Rgb(0, 0, 0);
inline constexpr COLORREF kButtonHighlight = Rgb(255, 255, 255);
inline constexpr COLORREF kGrayText = Rgb(109, 109, 109);
// The solid colour of the panel bars and the fill used where the panel background is missing.
inline constexpr COLORREF kPanelBar = Rgb(195, 205, 227);

// The numbered bitmap resource; only the low 16 bits name it, 0 means none. A null
// image when there is none or it cannot be read.
QImage Load(UINT id);
// A named bitmap of the skin folder ("panel_small_bg.bmp"); null when missing.
QImage LoadFile(const QString& fileName);

// `image` with every pixel equal to `key` (alpha ignored) made fully transparent.
QImage WithTransparentColour(const QImage& image, QRgb key);
// `image` made transparent wherever `mask` is white; the mask is read at the image's
// size (nearest pixel) so a mask of another size still lines up.
QImage WithMask(const QImage& image, const QImage& mask);

// The states a control can show when its bitmap is missing.
enum class FlatLook
{
    Normal,
    Hover,
    Focus,
    Pressed,
    Disabled,
};

// A plain bevelled face in the given state, clearly different for each state.
void PaintFlatFace(QPainter& painter, const QRect& rect, FlatLook look);

} // namespace SkinBitmap
