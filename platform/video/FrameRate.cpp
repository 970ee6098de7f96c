// Frame rates as fractions.
#include "platform/video/FrameRate.h"

#include <algorithm>
#include <cmath>

namespace video {

FrameRate FrameRateOf(double framesPerSecond)
{
    constexpr std::uint64_t kMaxScale = 1001;
    if (!(framesPerSecond > 0.0) || !std::isfinite(framesPerSecond))
        return {};
    // Continued fractions: the convergents are the best approximations for their size.
    std::uint64_t p0 = 0, q0 = 1, p1 = 1, q1 = 0;
    double x = framesPerSecond;
    for (int i = 0; i < 32; ++i) {
        const double whole = std::floor(x);
        if (whole > 4e9)
            break;
        const auto a = std::uint64_t(whole);
        const std::uint64_t p2 = a * p1 + p0;
        const std::uint64_t q2 = a * q1 + q0;
        if (q2 > kMaxScale || p2 > 0xFFFFFFFFu)
            break;
        p0 = p1;
        q0 = q1;
        p1 = p2;
        q1 = q2;
        const double rest = x - whole;
        if (rest < 1e-9)
            break;
        x = 1.0 / rest;
    }
    if (q1 == 0 || p1 == 0)
        return {std::uint32_t(std::max(1.0, std::round(framesPerSecond))), 1};
    return {std::uint32_t(p1), std::uint32_t(q1)};
}

} // namespace video
