// Packed 4:2:2 YUV to bottom-up BGR in one pass, with the formula's terms in tables.
#include "capture/YuvConversion.h"

#include <algorithm>
#include <array>

namespace ostrelin {
namespace {

// Each term of the BT.601 studio-range formula for every byte value, the rounding constant
// folded into the chroma terms: blue = (298c + 516d + 128) >> 8, green = (298c - 100d - 208e
// + 128) >> 8, red = (298c + 409e + 128) >> 8, with c = Y - 16, d = U - 128, e = V - 128.
struct Terms
{
    std::array<std::int32_t, 256> luma {};
    std::array<std::int32_t, 256> blueU {};
    std::array<std::int32_t, 256> greenU {};
    std::array<std::int32_t, 256> greenV {};
    std::array<std::int32_t, 256> redV {};
};

constexpr Terms MakeTerms()
{
    Terms t;
    for (int i = 0; i < 256; ++i) {
        t.luma[i] = 298 * (i - 16);
        t.blueU[i] = 516 * (i - 128) + 128;
        t.greenU[i] = -100 * (i - 128);
        t.greenV[i] = -208 * (i - 128) + 128;
        t.redV[i] = 409 * (i - 128) + 128;
    }
    return t;
}

constexpr Terms kTerms = MakeTerms();

inline std::uint8_t Clamp(std::int32_t scaled)
{
    // An arithmetic shift, then the clamp to a byte.
    return static_cast<std::uint8_t>(std::clamp(scaled >> 8, 0, 255));
}

inline void StorePixel(
    std::uint8_t* out, std::uint8_t y, std::int32_t blue, std::int32_t green, std::int32_t red)
{
    const std::int32_t luma = kTerms.luma[y];
    out[0] = Clamp(luma + blue);
    out[1] = Clamp(luma + green);
    out[2] = Clamp(luma + red);
}

} // namespace

std::size_t YuvFrameBytes(std::int32_t width, std::int32_t height)
{
    if (width <= 0 || height <= 0)
        return 0;
    const auto pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    return (pixels + 1) / 2 * 4;
}

bool ConvertYuvToRgb24(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination,
    std::int32_t width, std::int32_t height, YuvLayout layout)
{
    if (width <= 0 || height <= 0)
        return false;
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    if (source.size() < YuvFrameBytes(width, height) || destination.size() / 3 / w < h)
        return false;
    const bool yuy2 = layout == YuvLayout::Yuy2;
    const std::size_t y0 = yuy2 ? 0 : 1, y1 = yuy2 ? 2 : 3, u = yuy2 ? 1 : 0, v = yuy2 ? 3 : 2;
    const std::size_t pixels = w * h;
    // Pixel p of the source lands in row h - 1 - p / w: the row flip costs nothing extra.
    // Groups are read as one run, so with an odd width a group spans two rows.
    std::size_t row = 0, column = 0;
    std::uint8_t* out = destination.data() + (h - 1) * w * 3;
    const auto advance = [&] {
        if (++column == w) {
            column = 0;
            ++row;
            out = row < h ? destination.data() + (h - 1 - row) * w * 3 : nullptr;
        } else {
            out += 3;
        }
    };
    for (std::size_t p = 0; p < pixels; p += 2) {
        const std::uint8_t* group = source.data() + p * 2;
        const std::int32_t blue = kTerms.blueU[group[u]];
        const std::int32_t green = kTerms.greenU[group[u]] + kTerms.greenV[group[v]];
        const std::int32_t red = kTerms.redV[group[v]];
        StorePixel(out, group[y0], blue, green, red);
        advance();
        if (p + 1 < pixels) {
            StorePixel(out, group[y1], blue, green, red);
            advance();
        }
    }
    return true;
}

} // namespace ostrelin
