// Hand-built baseline frames whose blocks carry only a DC value, so every decoded sample is known
// exactly; also the place to inject entropy data no encoder would write.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

namespace mjpeg_fixtures {

struct FlatFrameOptions
{
    int width = 8;
    int height = 8;
    int components = 3; // written as the frame's and the scan's component count
    std::array<std::uint8_t, 3> sampling = {0x11, 0x11, 0x11};
    // Sample of every block of each component before the luminance level shift, in -256..255,
    // for the MCU at column mcuX, row mcuY.
    std::function<std::array<int, 3>(int mcuX, int mcuY)> levelAt = [](int, int) {
        return std::array<int, 3> {0, 0, 0};
    };
    // Every entry of both quantisation tables. With 2 a level L is the coefficient 4L, which fits
    // the size categories and decodes exactly.
    int quantiser = 2;
    int restartInterval = 0;
    // Sends a luminance DC table of its own (all twelve codes 4 bits long) instead of relying
    // on the standard one; the other three tables stay standard.
    bool ownLumaDcTable = false;
    // When set, written as the entropy-coded data instead of the coded blocks.
    std::vector<std::uint8_t> scanData {};
};

std::vector<std::uint8_t> MakeFlatFrame(const FlatFrameOptions& options);

struct Bits
{
    std::uint32_t value;
    int length;
};

// Entropy-coded bytes from codes written most significant bit first: 0x00 stuffed after every
// 0xFF, the last byte padded with 1 bits.
std::vector<std::uint8_t> PackBits(std::initializer_list<Bits> codes);

} // namespace mjpeg_fixtures
