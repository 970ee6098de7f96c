// The HDR average, fused into one pass per row: three conversions, the mean and the
// conversion back happen in registers, so no picture-sized matrix of doubles exists.
#include "picture/HdrAverage.h"

#include "picture/PictureCombine.h"
#include "platform/imagekit/CxImage.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

namespace picture {

namespace {

struct Yuv
{
    double y, u, v;
};

// The operations keep the written order, so each value is bit for bit the one the
// matrix form computes (no reassociation, no contraction into fused multiply-adds).
inline Yuv ToYuv(const std::uint8_t* p)
{
    const double p0 = p[0];
    const double p1 = p[1];
    const double p2 = p[2];
    return {0.299 * p0 + 0.587 * p1 + 0.114 * p2, 0.436 * p2 - 0.289 * p1 - 0.147 * p0,
        0.615 * p0 - 0.515 * p1 - 0.1 * p2};
}

inline std::uint8_t TruncateToByte(double value)
{
    return std::uint8_t(std::clamp(int(value), 0, 255));
}

// One row: a, b, c are blue, green, red bytes; out may be a.
void AverageRow(const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* c,
    std::uint8_t* out, int width)
{
    constexpr double kThird = 0.3333333333333333;
    for (int x = 0; x < width; ++x, a += 3, b += 3, c += 3, out += 3) {
        const Yuv ya = ToYuv(a);
        const Yuv yb = ToYuv(b);
        const Yuv yc = ToYuv(c);
        const double y = (ya.y + yb.y + yc.y) * kThird;
        const double u = (ya.u + yb.u + yc.u) * kThird;
        const double v = (ya.v + yb.v + yc.v) * kThird;
        out[0] = TruncateToByte(y + 1.14 * v);
        out[1] = TruncateToByte(y - 0.39 * u - 0.58 * v);
        out[2] = TruncateToByte(y + 2.03 * u);
    }
}

// The row of a 24-bit picture, or of an 8-bit one expanded into `scratch`.
const std::uint8_t* BgrRow(const CxImage& picture, int y, std::vector<std::uint8_t>& scratch)
{
    if (picture.GetBpp() == 24)
        return picture.GetRow(y);
    scratch.resize(std::size_t(picture.GetWidth()) * 3);
    ReadBgrRow(picture, y, scratch.data());
    return scratch.data();
}

} // namespace

bool AverageExposures(
    CxImage& first, const CxImage& second, const CxImage& third, const std::function<bool()>& stop)
{
    if (!first.IsValid() || !second.IsValid() || !third.IsValid())
        return false;
    const int width = first.GetWidth();
    const int height = first.GetHeight();
    if (second.GetWidth() != width || second.GetHeight() != height || third.GetWidth() != width
        || third.GetHeight() != height)
        return false;
    if (first.GetBpp() != 24) {
        CxImage colour;
        if (!ToColourPicture(first, colour))
            return false;
        first.Transfer(colour);
    }
    // Bands of rows on OpenCV's worker pool; rows are independent, so the result does not
    // depend on how they are split.
    std::atomic<bool> stopped {false};
    cv::parallel_for_(
        cv::Range(0, height),
        [&](const cv::Range& rows) {
            std::vector<std::uint8_t> scratchB;
            std::vector<std::uint8_t> scratchC;
            for (int y = rows.start; y < rows.end; ++y) {
                if (stopped.load(std::memory_order_relaxed) || (stop && stop())) {
                    stopped = true;
                    return;
                }
                std::uint8_t* row = first.GetRow(y);
                AverageRow(
                    row, BgrRow(second, y, scratchB), BgrRow(third, y, scratchC), row, width);
            }
        },
        std::max(1.0, height / 64.0));
    return !stopped.load();
}

} // namespace picture
