// Window regions cut from mask bitmaps: one rectangle per horizontal run of opaque pixels.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// One pixel-high run [left, right) of row `top`.
struct MaskRun
{
    int left = 0;
    int top = 0;
    int right = 0;

    friend bool operator==(const MaskRun&, const MaskRun&) = default;
};

// The runs of pixels whose value differs from `transparent`, row by row, left to right;
// a run never continues into the next row. `pixels` holds `height` rows of `width`
// values (any encoding, as long as `transparent` uses the same one). Returns no runs
// when the sizes do not fit the pixel count.
std::vector<MaskRun> MaskRunsFromPixels(
    std::span<const std::uint32_t> pixels, int width, int height, std::uint32_t transparent);
