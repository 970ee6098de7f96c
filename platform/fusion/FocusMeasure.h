// How sharp a picture is around every pixel: the energy of its Laplacian, every colour
// channel's, summed over a window around the pixel. (The grey levels alone miss edges
// between colours of one brightness, a stained cell on a background of its luminance.)
#pragma once

#include <opencv2/core.hpp>

namespace fusion {

// Half-width, in pixels, of the window the energy is summed over: a triangle, made of
// two box passes over the picture's 2 x 2 blocks. A defocused copy of an edge
// spreads its detail over a few pixels beside the edge; summed over a wider window, the
// sharp copy's concentrated detail still outweighs it there, so the choice between the
// two never takes the blurred copy's ramp beside a sharp edge (the halo a per-pixel
// choice makes). The measure is constant over each 2 x 2 block.
inline constexpr int kFocusWindowRadius = 12;

// Fills `focus` (CV_32F, the image's size, allocated when it is not) with the measure for
// the 8-bit grey or colour `image`; non-negative, larger where sharper. Rows are done in
// bands on OpenCV's worker threads. False for an empty image or another type.
bool MeasureFocus(const cv::Mat& image, cv::Mat& focus);

} // namespace fusion
