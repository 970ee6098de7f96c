// The focus measure in row bands: the picture at half size, the squared Laplacian of each
// channel, two box passes across and two down, all while a band's rows are in cache.
#include "platform/fusion/FocusMeasure.h"

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

namespace fusion {
namespace {

// The measure works on 2 x 2 blocks (the picture at half size, each block its pixels'
// mean): the window is several blocks wide anyway, a quarter of the positions make it
// cheaper than the picture's own reading, and the finest detail, a pixel wide, is
// mostly the sensor's noise.
constexpr int kBox = kFocusWindowRadius / 4; // radius of each box pass, in blocks
constexpr int kBoxWidth = 2 * kBox + 1;
// The energies are summed in 32-bit integers, exactly: a squared Laplacian is at most
// 1020^2 per channel, a block has three channels, the two passes across multiply by
// kBoxWidth^2, and after dropping the low bits the two passes down stay below 2^31 too.
constexpr int kDropBits = 4;
static_assert(3LL * 1020 * 1020 * kBoxWidth * kBoxWidth / (1 << kDropBits) * kBoxWidth * kBoxWidth
    < (1LL << 31));

// Fewest block rows per band: the margin each band computes again (4 box radii) stays a
// small share.
constexpr int kMinBandBlocks = 48;

// Sum over [x - kBox, x + kBox] with the end values repeated beyond the row. `padded`
// is scratch of width + 2 * kBox + 1 values.
void BoxAcross(const std::int32_t* in, std::int32_t* out, int width, std::int32_t* padded)
{
    std::fill(padded, padded + kBox, in[0]);
    std::copy(in, in + width, padded + kBox);
    std::fill(padded + kBox + width, padded + width + 2 * kBox + 1, in[width - 1]);
    std::int32_t sum = 0;
    for (int k = 0; k < kBoxWidth; ++k)
        sum += padded[k];
    for (int x = 0; x < width; ++x) {
        out[x] = sum;
        sum += padded[x + kBoxWidth] - padded[x];
    }
}

// Running sums down: for y in [first, last), store(y, row y - kBox + ... + row y + kBox
// of `in`), whose rows start at `inFirst`; rows beyond 0..height-1 repeat the end rows.
template <typename Store>
void BoxDown(const std::vector<std::int32_t>& in, int inFirst, int height, int width, int first,
    int last, std::vector<std::int32_t>& sum, Store store)
{
    auto row = [&](int y) {
        return in.data() + std::size_t(std::clamp(y, 0, height - 1) - inFirst) * width;
    };
    sum.assign(static_cast<std::size_t>(width), 0);
    for (int k = -kBox; k <= kBox; ++k) {
        const std::int32_t* source = row(first + k);
        for (int x = 0; x < width; ++x)
            sum[std::size_t(x)] += source[x];
    }
    for (int y = first; y < last; ++y) {
        store(y, sum.data());
        if (y + 1 == last)
            break;
        const std::int32_t* entering = row(y + kBox + 1);
        const std::int32_t* leaving = row(y - kBox);
        for (int x = 0; x < width; ++x)
            sum[std::size_t(x)] += entering[x] - leaving[x];
    }
}

// Squared Laplacian of each sample of picture row `row` (with `above` and `below`),
// `channels` interleaved, into `out`; the first and last pixels repeat beyond the row.
void SquaredLaplacian(const std::uint8_t* above, const std::uint8_t* row, const std::uint8_t* below,
    int width, int channels, std::int32_t* out)
{
    const int samples = width * channels;
    auto at = [&](int i, int left, int right) {
        const int l = above[i] + below[i] + left + right - 4 * row[i];
        return l * l;
    };
    if (width == 1) {
        for (int c = 0; c < channels; ++c)
            out[c] = at(c, row[c], row[c]);
        return;
    }
    for (int c = 0; c < channels; ++c)
        out[c] = at(c, row[c], row[channels + c]);
    for (int i = channels; i < samples - channels; ++i)
        out[i] = at(i, row[i - channels], row[i + channels]);
    for (int i = samples - channels; i < samples; ++i)
        out[i] = at(i, row[i - channels], row[i]);
}

// Sums each pixel's channels.
void SumChannels(const std::int32_t* in, int width, int channels, std::int32_t* out)
{
    if (channels == 1) {
        std::copy(in, in + width, out);
        return;
    }
    for (int x = 0; x < width; ++x)
        out[x] = in[3 * x] + in[3 * x + 1] + in[3 * x + 2];
}

// Writes a row of block values to the map's two rows of the block, each value twice.
// The map is far larger than the caches and is not read again until the next picture's
// choice, so where the rows are aligned it bypasses the caches: it is written without
// first being read in, which is a good part of the measure's memory traffic.
void WriteBlockRow(const std::int32_t* sum, int width, float* upper, float* lower)
{
    int x = 0;
    constexpr std::uintptr_t kAlign = 16;
    if (reinterpret_cast<std::uintptr_t>(upper) % kAlign == 0
        && reinterpret_cast<std::uintptr_t>(lower) % kAlign == 0) {
        for (; x + 4 <= width; x += 4) {
            const cv::v_float32x4 pair = cv::v_cvt_f32(
                cv::v_int32x4(sum[x >> 1], sum[x >> 1], sum[(x >> 1) + 1], sum[(x >> 1) + 1]));
            cv::v_store_aligned_nocache(upper + x, pair);
            cv::v_store_aligned_nocache(lower + x, pair);
        }
    }
    for (; x + 1 < width; x += 2) {
        const float value = float(sum[x >> 1]);
        upper[x] = upper[x + 1] = lower[x] = lower[x + 1] = value;
    }
    if (x < width)
        upper[x] = lower[x] = float(sum[x >> 1]);
}

// Buffers a worker thread keeps from band to band and picture to picture: fresh ones
// cost a page fault per page, which is most of the time on some systems.
struct Scratch
{
    cv::Mat half;
    std::vector<std::int32_t> energy, down, sum, squared, blocks, across, padded;
};

void MeasureBand(const cv::Mat& image, cv::Mat& focus, int first, int last)
{
    thread_local Scratch scratch;
    const int height = image.rows;
    const int width = image.cols;
    const int blockRows = (height + 1) / 2;
    const int blockCols = (width + 1) / 2;
    // Block rows of energy the two passes down need.
    const int energyFirst = std::max(0, first - 2 * kBox);
    const int energyLast = std::min(blockRows, last + 2 * kBox);
    const int downFirst = std::max(0, first - kBox);
    const int downLast = std::min(blockRows, last + kBox);
    const int channels = image.channels();
    // The picture at half size, each block its four pixels' mean, for the block rows the
    // Laplacians need.
    const int halfFirst = std::max(0, energyFirst - 1);
    const int halfLast = std::min(blockRows, energyLast + 1);
    const cv::Mat rows = image.rowRange(2 * halfFirst, std::min(height, 2 * halfLast));
    // Bands differ in height; a part of one buffer of the largest keeps the resize from
    // allocating afresh for every band.
    const int halfRows = halfLast - halfFirst;
    if (scratch.half.rows < halfRows || scratch.half.cols < blockCols
        || scratch.half.type() != image.type())
        scratch.half.create(halfRows, blockCols, image.type());
    cv::Mat half = scratch.half(cv::Rect(0, 0, blockCols, halfRows));
    cv::resize(rows, half, half.size(), 0, 0, cv::INTER_AREA);
    auto halfRow = [&](int b) {
        return half.ptr<std::uint8_t>(std::clamp(b, 0, blockRows - 1) - halfFirst);
    };

    std::vector<std::int32_t>& energy = scratch.energy;
    std::vector<std::int32_t>& blocks = scratch.blocks;
    std::vector<std::int32_t>& across = scratch.across;
    energy.resize(std::size_t(energyLast - energyFirst) * blockCols);
    blocks.resize(static_cast<std::size_t>(blockCols));
    scratch.squared.resize(std::size_t(blockCols) * channels);
    across.resize(static_cast<std::size_t>(blockCols));
    scratch.padded.resize(std::size_t(blockCols) + kBoxWidth);
    for (int b = energyFirst; b < energyLast; ++b) {
        SquaredLaplacian(halfRow(b - 1), halfRow(b), halfRow(b + 1), blockCols, channels,
            scratch.squared.data());
        SumChannels(scratch.squared.data(), blockCols, channels, blocks.data());
        BoxAcross(blocks.data(), across.data(), blockCols, scratch.padded.data());
        std::int32_t* out = energy.data() + std::size_t(b - energyFirst) * blockCols;
        BoxAcross(across.data(), out, blockCols, scratch.padded.data());
        for (int x = 0; x < blockCols; ++x)
            out[x] >>= kDropBits;
    }

    std::vector<std::int32_t>& down = scratch.down;
    down.resize(std::size_t(downLast - downFirst) * blockCols);
    BoxDown(energy, energyFirst, blockRows, blockCols, downFirst, downLast, scratch.sum,
        [&](int b, const std::int32_t* sum) {
            std::copy(sum, sum + blockCols, down.data() + std::size_t(b - downFirst) * blockCols);
        });
    BoxDown(down, downFirst, blockRows, blockCols, first, last, scratch.sum,
        [&](int b, const std::int32_t* sum) {
            float* upper = focus.ptr<float>(2 * b);
            float* lower = focus.ptr<float>(std::min(2 * b + 1, height - 1));
            WriteBlockRow(sum, width, upper, lower);
        });
    // The stores that bypassed the caches are ordered before the band is reported done
    // (a full fence orders them too).
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

} // namespace

bool MeasureFocus(const cv::Mat& image, cv::Mat& focus)
{
    if (image.empty() || image.depth() != CV_8U || image.dims != 2
        || (image.channels() != 1 && image.channels() != 3))
        return false;
    focus.create(image.size(), CV_32F);
    const int blockRows = (image.rows + 1) / 2;
    // One band per worker: more, smaller bands cost their margins and their hand-overs,
    // which on a busy machine outweigh the balance they would give.
    const int bands = std::clamp(blockRows / kMinBandBlocks, 1, std::max(1, cv::getNumThreads()));
    const int perBand = (blockRows + bands - 1) / bands;
    cv::parallel_for_(cv::Range(0, bands), [&](const cv::Range& range) {
        for (int band = range.start; band < range.end; ++band)
            MeasureBand(image, focus, band * perBand, std::min(blockRows, (band + 1) * perBand));
    });
    return true;
}

} // namespace fusion
