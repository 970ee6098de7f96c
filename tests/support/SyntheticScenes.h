// Synthetic microscope scenes for the stitching and fusion tests and their benchmarks
// (no Qt).
#pragma once

#include <opencv2/core.hpp>

namespace synthetic {

enum class Scene
{
    // Soft round cells on a faintly shaded background, as a brightfield slide with few
    // cells looks: smooth everywhere, so corner detectors find next to nothing.
    Cells,
    // Dense sharp shapes of many colours: corners and edges everywhere.
    Shapes,
};

// An 8-bit colour picture of the scene; the same seed gives the same picture.
cv::Mat MakeScene(Scene scene, cv::Size size, unsigned seed);

} // namespace synthetic
