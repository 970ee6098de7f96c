// The resize formula written out plainly, one destination sample at a time with every
// position recomputed: the oracle the library's resize is tested against and benchmarked beside.
#pragma once

#include "Ostrelin.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace ostrelin::test {

// Sample (row j, column k, channel c) of `source` resized to dw x dh, 8- or 16-bit as the
// source is. Neighbours beyond the source's two ends are clamped to them.
inline int ResizedSample(const HdImageHeader& source, int dw, int dh, int j, int k, int c)
{
    const int n = source.channelCount;
    const float rx = static_cast<float>(source.width) / static_cast<float>(dw);
    const float ry = static_cast<float>(source.height) / static_cast<float>(dh);
    const float sx = static_cast<float>(k) * rx;
    const float sy = static_cast<float>(j) * ry;
    const int ix = static_cast<int>(sx);
    const int iy = static_cast<int>(sy);
    const double fx = sx - static_cast<float>(ix);
    const double fy = sy - static_cast<float>(iy);
    const int64_t last = int64_t {source.width} * source.height - 1;
    const auto at = [&](int64_t pixel) -> double {
        const int64_t index = std::clamp<int64_t>(pixel, 0, last) * n + c;
        if (source.bitsPerSample != 16)
            return source.pixels[index];
        uint16_t value;
        std::memcpy(&value, source.pixels + 2 * index, sizeof value);
        return value;
    };
    const int64_t p = int64_t {iy} * source.width + ix;
    const int64_t w = source.width;
    double value;
    if (j < dh - 3)
        value = fx * (fy * at(p + w + 1) + (1 - fy) * at(p + 1))
            + (1 - fx) * ((1 - fy) * at(p) + fy * at(p + w));
    else
        value = fx * (fy * at(p - w - 1) + (1 - fy) * at(p - 1))
            + (1 - fx) * ((1 - fy) * at(p) + fy * at(p - w));
    return static_cast<int>(value);
}

// The whole destination at its own size, row after row.
inline void ReferenceResize(const HdImageHeader& source, HdImageHeader& destination)
{
    const int n = destination.channelCount;
    int64_t out = 0;
    for (int j = 0; j < destination.height; ++j)
        for (int k = 0; k < destination.width; ++k)
            for (int c = 0; c < n; ++c, ++out) {
                const int value
                    = ResizedSample(source, destination.width, destination.height, j, k, c);
                if (source.bitsPerSample == 16) {
                    const auto sample = static_cast<uint16_t>(value);
                    std::memcpy(destination.pixels + 2 * out, &sample, sizeof sample);
                } else {
                    destination.pixels[out] = static_cast<uint8_t>(value);
                }
            }
}

} // namespace ostrelin::test
