// Frame rates as fractions.
#include "platform/video/FrameRate.h"

#include <algorithm>
#include <cmath>
#include <numeric>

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

FrameRate AchievedFrameRate(
    FrameRate nominal, std::uint64_t frames, std::uint64_t firstMs, std::uint64_t lastMs)
{
    if (frames < 2 || lastMs <= firstMs || nominal.rate == 0 || nominal.scale == 0)
        return nominal;
    const std::uint64_t intervals = frames - 1;
    const std::uint64_t spanMs = lastMs - firstMs;
    const double frameMs = 1000.0 * nominal.scale / nominal.rate;
    // A camera never delivers faster than its rate: frames that seem to were taken in a
    // burst after a hold-up, and they keep the camera's rate.
    if (double(spanMs) < (double(intervals) + 0.5) * frameMs)
        return nominal;
    // Kept as the exact fraction, so the file's duration is the measured one to the
    // millisecond; a recording too long for 32-bit terms loses the fraction's last bits.
    std::uint64_t rate = intervals * 1000;
    std::uint64_t scale = spanMs;
    const std::uint64_t common = std::gcd(rate, scale);
    rate /= common;
    scale /= common;
    while (rate > 0xFFFFFFFFu || scale > 0xFFFFFFFFu) {
        rate = (rate + 1) / 2;
        scale = (scale + 1) / 2;
    }
    return {std::uint32_t(rate), std::uint32_t(scale)};
}

} // namespace video
