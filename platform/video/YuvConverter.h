// Camera frames (BGR, 8 bits a channel) to the planar YUV layouts the recording encoders take.
#pragma once

#include <cstddef>
#include <cstdint>

namespace video {

// The chroma layouts and ranges covered here; other encoder formats go through the general
// scaler.
enum class YuvLayout
{
    k420Limited, // chroma halved both ways, Y 16..235, chroma 16..240
    k420Full, // chroma halved both ways, every channel 0..255
    k422Limited, // chroma halved across only, Y 16..235, chroma 16..240
};

struct YuvPlanes
{
    std::uint8_t* data[3] = {}; // Y, Cb, Cr
    int stride[3] = {};
};

// Chroma plane size of a width × height picture in this layout (an odd last column or row
// keeps a chroma sample of its own).
int ChromaWidth(YuvLayout layout, int width);
int ChromaHeight(YuvLayout layout, int height);

// Converts with the BT.601 matrix in one pass over the picture; each chroma sample is the
// mean of the pixels it covers, an odd edge repeating its last pixel.
void ConvertBgrToYuv(const std::uint8_t* bgr, std::size_t rowBytes, int width, int height,
    YuvLayout layout, const YuvPlanes& planes);

} // namespace video
