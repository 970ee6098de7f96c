// A picture buffer laid out as a host allocates it: head, pixel area, statistics area.
#pragma once

#include "Ostrelin.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace ostrelin::test {

// The buffer is zero-filled, with an HdImageHeader at its start, the pixel area headLength bytes
// in, and an optional statistics area directly after the pixels.
struct HostImage
{
    // The buffer is exactly as long as its areas, so a read past them is caught.
    HostImage(int width, int height, int channels, int bits, int headLength = 512,
        bool withStatistics = false)
    {
        // The stride has no row padding. For example, width 3 with 3 channels of 16 bits gives 3 ×
        // 3 × 16 / 8 = 18 bytes.
        const std::size_t stride = std::size_t(width) * channels * bits / 8;
        // A statistics block is 258 four-byte counters, 1032 bytes. Colour images get four blocks
        // (4128 bytes) and grey images get one.
        const std::size_t statistics = withStatistics ? (channels == 3 ? 4128 : 1032) : 0;
        buffer.assign(headLength + stride * height + statistics, 0);
        HdImageHeader* h = header();
        std::memcpy(h->magic, "VlEZ", 4);
        h->width = static_cast<uint16_t>(width);
        h->height = static_cast<uint16_t>(height);
        h->channelCount = static_cast<uint8_t>(channels);
        h->bitsPerSample = static_cast<uint8_t>(bits);
        h->headLength = static_cast<uint16_t>(headLength);
        h->stride = static_cast<uint16_t>(stride);
        // The header pointers point into this vector, so a copied HostImage still points at the
        // original's storage.
        h->pixels = buffer.data() + headLength;
        h->statistics = h->pixels + stride * height;
        h->bayerCode = 5;
    }

    HdImageHeader* header() { return reinterpret_cast<HdImageHeader*>(buffer.data()); }
    uint8_t* pixels() { return header()->pixels; }
    uint8_t* row(int y) { return pixels() + std::size_t {header()->stride} * y; }
    void set16(std::size_t sample, uint16_t value)
    {
        // memcpy avoids an unaligned 16-bit access; samples are stored in native byte order.
        std::memcpy(pixels() + 2 * sample, &value, 2);
    }
    uint16_t get16(std::size_t sample)
    {
        uint16_t value;
        std::memcpy(&value, pixels() + 2 * sample, 2);
        return value;
    }
    int32_t statistic(int block, int index)
    {
        int32_t value;
        // Counter index of block b sits 4 × (258 × b + index) bytes into the statistics area.
        // Indices 256 and 257 follow the 256 bins.
        std::memcpy(&value, header()->statistics + 4 * (258 * block + index), 4);
        return value;
    }

    std::vector<uint8_t> buffer;
};

} // namespace ostrelin::test
