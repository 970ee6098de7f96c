// Flip, crop and bilinear resize of images described by an HdImageHeader.
#pragma once

#include "Ostrelin.h"

namespace ostrelin {

inline constexpr int kFlipKeepRows = 2; // without it the rows are turned upside down
inline constexpr int kFlipMirror = 1; // mirror every row left to right

void FlipImage(HdImageHeader& image, int flags);

// In place: packs the rectangle's rows at the start of the pixel area and describes the
// image as w x h. The full size leaves the image as it is whatever x and y say; a
// rectangle outside the image changes nothing.
void CropImage(HdImageHeader& image, int x, int y, int w, int h);

// Bilinear resize of the source's pixels to the destination's size and pixel area.
// Both have the destination's channel count; 16-bit samples when the source has them.
void ResizeImage(const HdImageHeader& source, HdImageHeader& destination);

} // namespace ostrelin
