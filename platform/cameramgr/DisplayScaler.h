// Scales a live frame to the size it is shown at, straight into the 32-bit pixels a painter
// copies (Qt-free).
//
// Runs on the painting thread alone and in one pass per output row: the live picture is
// painted on every frame, and a library's parallel loops would wake (and leave spinning) a
// team of worker threads thirty times a second for a few milliseconds of work.
#pragma once

#include "platform/imagekit/SimdLevel.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Rows of 24-bit B,G,R pixels.
struct BgrPicture
{
    const std::uint8_t* bits = nullptr;
    std::size_t stride = 0;
    int width = 0;
    int height = 0;
};

// Rows of 32-bit B,G,R,255 pixels (a little-endian 0xFFRRGGBB word, as Qt's RGB32 format).
struct BgrxPicture
{
    std::uint8_t* bits = nullptr;
    std::size_t stride = 0;
    int width = 0;
    int height = 0;
};

class DisplayScaler
{
public:
    // Every level gives the same pixels; a lower one than the processor's is for the tests.
    explicit DisplayScaler(imagekit::SimdLevel level = imagekit::BestSimdLevel())
        : level_(level)
    { }

    // Scales `source` to `width` x `height` and writes the part of the result that `out`
    // covers: its first pixel is column `left`, row `top` of the scaled picture (what lies
    // outside the scaled picture is left alone). Shrunk by a whole factor k or more, each
    // shown pixel is first the mean of a k x k box (a few edge pixels may be left out to
    // make the factor exact); what is left, under 2:1 or any enlargement, is bilinear.
    void Scale(
        const BgrPicture& source, int width, int height, int left, int top, const BgrxPicture& out);

private:
    // Row `index` of the source shrunk by the whole factor, from one of two slots (bilinear
    // steps need two neighbouring rows, which always differ in parity).
    const std::uint8_t* ReducedRow(const BgrPicture& source, int index);

    imagekit::SimdLevel level_;
    int factor_ = 1;
    int reducedWidth_ = 0;
    std::vector<std::uint16_t> columnSums_;
    std::vector<std::uint8_t> reduced_[2];
    int reducedIndex_[2] = {-1, -1};
    std::vector<std::uint8_t> blended_;
    std::vector<int> left_, right_, weight_; // per shown column: source byte offsets, weight
    std::vector<std::uint64_t> weights_; // the weight in four 16-bit words, for the wide path
};

// One row of `count` B,G,R pixels to B,G,R,255; the plain loop is the reference the
// wide-register path is held to.
void BgrToBgrx(const std::uint8_t* bgr, std::uint8_t* bgrx, int count,
    imagekit::SimdLevel level = imagekit::BestSimdLevel());
void BgrToBgrxPortable(const std::uint8_t* bgr, std::uint8_t* bgrx, int count);
