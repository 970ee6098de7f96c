// BGR to planar YUV: integer BT.601 with rounding, chroma averaged over the pixels it covers.
#include "platform/video/YuvConverter.h"

#include <algorithm>

namespace video {

namespace {

constexpr int kShift = 16;

constexpr int Fixed(double value)
{
    return int(value * (1 << kShift) + (value < 0 ? -0.5 : 0.5));
}

struct Coefficients
{
    int yR, yG, yB, yOffset;
    int uR, uG, uB;
    int vR, vG, vB;
};

// Y scaled into [yLow, yLow + ySpan], chroma into 128 ± cSpan / 2, all from 0..255 inputs.
constexpr Coefficients Make(double yLow, double ySpan, double cSpan)
{
    constexpr double kr = 0.299, kg = 0.587, kb = 0.114;
    const double y = ySpan / 255.0, c = cSpan / 255.0;
    return {Fixed(kr * y), Fixed(kg * y), Fixed(kb * y), Fixed(yLow), Fixed(-kr / (1 - kb) / 2 * c),
        Fixed(-kg / (1 - kb) / 2 * c), Fixed(0.5 * c), Fixed(0.5 * c),
        Fixed(-kg / (1 - kr) / 2 * c), Fixed(-kb / (1 - kr) / 2 * c)};
}

constexpr Coefficients kLimited = Make(16, 219, 224);
constexpr Coefficients kFull = Make(0, 255, 255);

std::uint8_t Clamp(int value)
{
    return std::uint8_t(std::clamp(value, 0, 255));
}

void LumaRow(const std::uint8_t* bgr, int width, const Coefficients& k, std::uint8_t* out)
{
    const int bias = k.yOffset + (1 << (kShift - 1));
    for (int x = 0; x < width; ++x) {
        const std::uint8_t* p = bgr + 3 * x;
        out[x] = std::uint8_t((k.yB * p[0] + k.yG * p[1] + k.yR * p[2] + bias) >> kShift);
    }
}

// Chroma of one output row from the two source rows it covers (the same row twice when
// the layout keeps full vertical resolution or at an odd last row).
void ChromaRow(const std::uint8_t* top, const std::uint8_t* bottom, int width,
    const Coefficients& k, std::uint8_t* cb, std::uint8_t* cr)
{
    // Four samples summed: two more bits of fraction, and 128 in the same scale.
    constexpr int kSumShift = kShift + 2;
    const int bias = (128 << kSumShift) + (1 << (kSumShift - 1));
    const int pairs = width / 2;
    for (int cx = 0; cx < pairs; ++cx) {
        const std::uint8_t* a = top + 6 * cx;
        const std::uint8_t* b = bottom + 6 * cx;
        const int sb = a[0] + a[3] + b[0] + b[3];
        const int sg = a[1] + a[4] + b[1] + b[4];
        const int sr = a[2] + a[5] + b[2] + b[5];
        cb[cx] = Clamp((k.uB * sb + k.uG * sg + k.uR * sr + bias) >> kSumShift);
        cr[cx] = Clamp((k.vB * sb + k.vG * sg + k.vR * sr + bias) >> kSumShift);
    }
    if (width % 2 != 0) {
        const std::uint8_t* a = top + 6 * pairs;
        const std::uint8_t* b = bottom + 6 * pairs;
        const int sb = 2 * (a[0] + b[0]);
        const int sg = 2 * (a[1] + b[1]);
        const int sr = 2 * (a[2] + b[2]);
        cb[pairs] = Clamp((k.uB * sb + k.uG * sg + k.uR * sr + bias) >> kSumShift);
        cr[pairs] = Clamp((k.vB * sb + k.vG * sg + k.vR * sr + bias) >> kSumShift);
    }
}

} // namespace

int ChromaWidth(YuvLayout, int width)
{
    return (width + 1) / 2;
}

int ChromaHeight(YuvLayout layout, int height)
{
    return layout == YuvLayout::k422Limited ? height : (height + 1) / 2;
}

void ConvertBgrToYuv(const std::uint8_t* bgr, std::size_t rowBytes, int width, int height,
    YuvLayout layout, const YuvPlanes& planes)
{
    const Coefficients& k = layout == YuvLayout::k420Full ? kFull : kLimited;
    const int rowsPerChroma = layout == YuvLayout::k422Limited ? 1 : 2;
    const int chromaRows = ChromaHeight(layout, height);
    for (int cy = 0; cy < chromaRows; ++cy) {
        const int first = cy * rowsPerChroma;
        const int last = std::min(first + rowsPerChroma, height) - 1;
        for (int y = first; y <= last; ++y)
            LumaRow(bgr + std::size_t(y) * rowBytes, width, k,
                planes.data[0] + std::ptrdiff_t(y) * planes.stride[0]);
        ChromaRow(bgr + std::size_t(first) * rowBytes, bgr + std::size_t(last) * rowBytes, width, k,
            planes.data[1] + std::ptrdiff_t(cy) * planes.stride[1],
            planes.data[2] + std::ptrdiff_t(cy) * planes.stride[2]);
    }
}

} // namespace video
