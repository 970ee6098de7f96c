// A thumbnail built while a decoder hands over full-size rows: every block of factor x
// factor pixels becomes one, so the full-size picture is never held in memory.
#pragma once

#include "platform/imagekit/CxImage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace imagekit {

class RowReducer
{
public:
    // Creates image as ceil(width / factor) x ceil(height / factor) pixels of bpp 8 or 24,
    // with an alpha plane when alpha is set. A block's samples are averaged (rounded), or,
    // with firstPixel, the block keeps its top-left pixel (palette indices of a colour
    // palette cannot be averaged). False with the loader's text when image cannot be made.
    bool Begin(CxImage& image, int width, int height, int factor, int bpp, bool alpha,
        bool firstPixel, std::string& error);
    // The next full-size row, top-down: width pixels of bpp / 8 bytes, and width alpha
    // bytes when the picture has an alpha plane. Rows past the height are ignored.
    void AddRow(const std::uint8_t* pixels, const std::uint8_t* alpha);
    // Writes a last block row cut short by the picture's height; AddRow writes the others.
    void Finish();

private:
    void Flush();

    CxImage* image_ = nullptr;
    int width_ = 0, height_ = 0, factor_ = 1, channels_ = 1;
    bool alpha_ = false, firstPixel_ = false;
    int row_ = 0; // full-size rows taken
    std::vector<std::uint32_t> sums_; // channels_ (+1 for alpha) per reduced pixel
};

} // namespace imagekit
