// Block averaging of full-size rows into a reduced picture, and the choice of the factor.
#include "platform/imagekit/codecs/RowReducer.h"

#include "platform/imagekit/codecs/Codecs.h"

#include <algorithm>

namespace imagekit {

// The factor is the larger of the two size-to-cell ratios, truncated, capped at maxFactor and
// never below 1. For example, 4000 x 3000 into 200 x 200 cells gives max(20, 15) = 20. A cell side
// of zero or less means no reduction.
int CellReduction(int width, int height, const DecodeRequest& request, int maxFactor)
{
    if (request.cellWidth <= 0 || request.cellHeight <= 0)
        return 1;
    const double scale
        = std::max(double(width) / request.cellWidth, double(height) / request.cellHeight);
    return std::clamp(int(std::min(scale, double(maxFactor))), 1, std::max(maxFactor, 1));
}

bool RowReducer::Begin(CxImage& image, int width, int height, int factor, int bpp, bool alpha,
    bool firstPixel, std::string& error)
{
    image_ = &image;
    width_ = width;
    height_ = height;
    // Sums of 4095 x 4095 bytes still fit 32 bits.
    factor_ = std::clamp(factor, 1, 4095);
    channels_ = bpp / 8;
    alpha_ = alpha;
    firstPixel_ = firstPixel;
    row_ = 0;
    // Rounded up, so a partial block at the right or bottom still makes a pixel. For example,
    // width 10 with factor 4 gives 3 columns.
    const int outWidth = (width + factor_ - 1) / factor_;
    const int outHeight = (height + factor_ - 1) / factor_;
    if (!CxImageAccess::CreateUninitialized(image, outWidth, outHeight, bpp, error))
        return false;
    if (alpha && !CxImageAccess::CreateAlpha(image, error))
        return false;
    // This holds one block row of accumulators. Flush turns them into pixels and zeroes them
    // before the next block row starts.
    sums_.assign(std::size_t(outWidth) * (channels_ + (alpha ? 1 : 0)), 0);
    return true;
}

void RowReducer::AddRow(const std::uint8_t* pixels, const std::uint8_t* alpha)
{
    if (row_ >= height_)
        return;
    const int stride = channels_ + (alpha_ ? 1 : 0);
    // Averaging: each full-size pixel adds into the accumulator of its reduced column x / factor_.
    if (!firstPixel_) {
        for (int x = 0; x < width_; ++x) {
            std::uint32_t* sum = sums_.data() + std::size_t(x / factor_) * stride;
            for (int c = 0; c < channels_; ++c)
                sum[c] += pixels[x * channels_ + c];
            if (alpha_)
                sum[channels_] += alpha[x];
        }
    } else if (row_ % factor_ == 0) {
        // Top-left pixel: only the first row of each block row is used, and only every factor_-th
        // pixel of it, so each accumulator ends up holding exactly one sample.
        for (int x = 0, o = 0; x < width_; x += factor_, ++o) {
            std::uint32_t* sum = sums_.data() + std::size_t(o) * stride;
            for (int c = 0; c < channels_; ++c)
                sum[c] = pixels[x * channels_ + c];
            if (alpha_)
                sum[channels_] = alpha[x];
        }
    }
    ++row_;
    // The last row also flushes, so a bottom block row shorter than factor_ is written here rather
    // than by Finish.
    if (row_ % factor_ == 0 || row_ == height_)
        Flush();
}

void RowReducer::Finish()
{
    // This only fires when fewer rows than the height were added and a block row is part-filled.
    // With row_ 0 nothing is written.
    if (row_ < height_ && row_ % factor_ != 0)
        Flush();
}

void RowReducer::Flush()
{
    // rows is how many full-size rows this block row received. For example, height 10, factor 4,
    // row_ 10 gives outY 2 and rows 2.
    const int outY = (row_ - 1) / factor_;
    const int rows = row_ - outY * factor_;
    const int stride = channels_ + (alpha_ ? 1 : 0);
    const int outWidth = image_->GetWidth();
    std::uint8_t* out = image_->GetRow(outY);
    std::uint8_t* a = alpha_ ? image_->AlphaGetPointer() + std::size_t(outY) * outWidth : nullptr;
    for (int o = 0; o < outWidth; ++o) {
        std::uint32_t* sum = sums_.data() + std::size_t(o) * stride;
        // The right-most block may be narrower. With width 10, factor 4 and o = 2, min(4, 10 - 8)
        // = 2 columns, so count = rows x 2. Adding count / 2 rounds to nearest.
        const std::uint32_t count = firstPixel_
            ? 1
            : std::uint32_t(rows) * std::uint32_t(std::min(factor_, width_ - o * factor_));
        for (int c = 0; c < channels_; ++c)
            out[o * channels_ + c] = std::uint8_t((sum[c] + count / 2) / count);
        if (a)
            a[o] = std::uint8_t((sum[channels_] + count / 2) / count);
    }
    std::fill(sums_.begin(), sums_.end(), 0u);
}

} // namespace imagekit
