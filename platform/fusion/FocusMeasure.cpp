// The focus measure in row bands: the picture at half size, the squared Laplacian of each
// channel, two box passes across and two down, made row by row through each band, every
// stage keeping only the few rows the next one reads.
#include "platform/fusion/FocusMeasure.h"

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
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

// Rows of block values made one after another on demand, of which only the last `kept`
// stay readable: each stage of a band needs a few rows of the one before at a time, so no
// stage holds the band (which, over all the bands, would be a quarter-size copy of the
// picture per stage beside the two pictures and two maps the fusion holds).
template <typename T>
class RowRing
{
public:
    // Rows from `first` on, `width` values each.
    void Reset(int width, int kept, int first)
    {
        width_ = width;
        kept_ = kept;
        first_ = first;
        next_ = first;
        rows_.resize(std::size_t(width) * std::size_t(kept));
    }

    // Row `row`, which must not lie before the last `kept` made; make(index, out) makes
    // every row up to it first, in order.
    template <typename Make>
    T* Get(int row, Make&& make)
    {
        for (; next_ <= row; ++next_)
            make(next_, Slot(next_));
        return Slot(row);
    }

private:
    T* Slot(int row) { return rows_.data() + std::size_t((row - first_) % kept_) * width_; }

    std::vector<T> rows_;
    int width_ = 0;
    int kept_ = 1;
    int first_ = 0;
    int next_ = 0;
};

// Rows a running sum down reads at a time: its window. The row that leaves the window is
// read before the entering one is made in its place.
constexpr int kSlidingRows = kBoxWidth;

// The running sum down for row y, rows y - kBox ... y + kBox of `get`, where rows beyond
// 0..height-1 repeat the end rows. Called for first, first + 1, ... in turn: `sum` keeps
// the row before. The sums are exact integers, so they equal the sums taken afresh.
template <typename Get>
void SlideDown(int y, int first, int height, int width, std::vector<std::int32_t>& sum, Get&& get)
{
    const auto clamped = [height](int row) { return std::clamp(row, 0, height - 1); };
    if (y == first) {
        sum.assign(static_cast<std::size_t>(width), 0);
        for (int k = -kBox; k <= kBox; ++k) {
            const std::int32_t* source = get(clamped(y + k));
            for (int x = 0; x < width; ++x)
                sum[std::size_t(x)] += source[x];
        }
        return;
    }
    // The leaving row first: getting the entering one may make it in the leaving one's
    // place.
    const std::int32_t* leaving = get(clamped(y - kBox - 1));
    for (int x = 0; x < width; ++x)
        sum[std::size_t(x)] -= leaving[x];
    const std::int32_t* entering = get(clamped(y + kBox));
    for (int x = 0; x < width; ++x)
        sum[std::size_t(x)] += entering[x];
}

// The picture at half size for a band's block rows, each block its four pixels' mean,
// made a few block rows at a time (resizing each pair of picture rows alone would cost
// the resize's set-up for every one); a block row and the two before it stay readable.
// Resizing the rows in parts gives each block row what resizing the band's rows at once
// gives it, as long as the rows halve exactly.
class HalfRows
{
public:
    static constexpr int kPart = 4;

    void Reset(const cv::Mat& image, int blockCols, int first, int last)
    {
        image_ = &image;
        first_ = first;
        last_ = last;
        made_ = first;
        bufferFirst_ = first;
        if (rows_.rows != kPart + 2 || rows_.cols != blockCols || rows_.type() != image.type())
            rows_.create(kPart + 2, blockCols, image.type());
    }

    // Block row `row`, asked for in order: never more than two before the last one.
    const std::uint8_t* Get(int row)
    {
        while (row >= made_)
            MakePart();
        return rows_.ptr<std::uint8_t>(row - bufferFirst_);
    }

private:
    void MakePart()
    {
        const int keep = std::min(2, made_ - first_);
        const std::size_t rowBytes = rows_.cols * rows_.elemSize();
        for (int k = 0; k < keep; ++k)
            std::memmove(rows_.ptr(k), rows_.ptr(made_ - keep + k - bufferFirst_), rowBytes);
        bufferFirst_ = made_ - keep;
        const int count = std::min(kPart, last_ - made_);
        if (image_->cols % 2 == 0) {
            for (int b = 0; b < count; ++b)
                HalveRows(image_->ptr<std::uint8_t>(2 * (made_ + b)),
                    image_->ptr<std::uint8_t>(2 * (made_ + b) + 1), rows_.cols, image_->channels(),
                    rows_.ptr<std::uint8_t>(keep + b));
        } else {
            // A last block of one column: the resize's area weights, as the band always had.
            cv::Mat part = rows_.rowRange(keep, keep + count);
            cv::resize(image_->rowRange(2 * made_, 2 * (made_ + count)), part, part.size(), 0, 0,
                cv::INTER_AREA);
        }
        made_ += count;
    }

    // Each block of two rows and two columns to its mean, rounded half up: what the area
    // resize gives for exact halving, without its set-up for every few rows.
    static void HalveRows(const std::uint8_t* upper, const std::uint8_t* lower, int blocks,
        int channels, std::uint8_t* out)
    {
        const auto halve = [&]<int kChannels>() {
            for (int x = 0; x < blocks; ++x)
                for (int c = 0; c < kChannels; ++c) {
                    const int left = 2 * kChannels * x + c;
                    out[kChannels * x + c]
                        = std::uint8_t((upper[left] + upper[left + kChannels] + lower[left]
                                           + lower[left + kChannels] + 2)
                            >> 2);
                }
        };
        if (channels == 1)
            halve.template operator()<1>();
        else
            halve.template operator()<3>();
    }

    const cv::Mat* image_ = nullptr;
    cv::Mat rows_;
    int first_ = 0;
    int last_ = 0;
    int made_ = 0; // the first block row not made yet
    int bufferFirst_ = 0; // the block row in the buffer's first row
};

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
    cv::Mat bandHalf; // only for a band the resize cannot take two rows at a time
    HalfRows half;
    RowRing<std::int32_t> energy, down;
    std::vector<std::int32_t> squared, blocks, across, padded, downSum, focusSum;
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
    const int channels = image.channels();
    // The picture at half size, each block its four pixels' mean, for the block rows the
    // Laplacians need.
    const int halfFirst = std::max(0, energyFirst - 1);
    const int halfLast = std::min(blockRows, energyLast + 1);
    const auto clampedBlock = [blockRows](int b) { return std::clamp(b, 0, blockRows - 1); };

    // The band that ends at an odd picture height does not halve exactly: its area weights
    // spread over the band, so it is resized whole, as it always was.
    const bool wholeBand = 2 * halfLast > height;
    if (wholeBand) {
        const cv::Mat rows = image.rowRange(2 * halfFirst, height);
        const int halfRows = halfLast - halfFirst;
        if (scratch.bandHalf.rows < halfRows || scratch.bandHalf.cols < blockCols
            || scratch.bandHalf.type() != image.type())
            scratch.bandHalf.create(halfRows, blockCols, image.type());
        cv::Mat half = scratch.bandHalf(cv::Rect(0, 0, blockCols, halfRows));
        cv::resize(rows, half, half.size(), 0, 0, cv::INTER_AREA);
    } else {
        scratch.half.Reset(image, blockCols, halfFirst, halfLast);
    }
    const auto halfRow = [&](int b) -> const std::uint8_t* {
        if (wholeBand)
            return scratch.bandHalf.ptr<std::uint8_t>(clampedBlock(b) - halfFirst);
        return scratch.half.Get(clampedBlock(b));
    };

    scratch.squared.resize(std::size_t(blockCols) * channels);
    scratch.blocks.resize(static_cast<std::size_t>(blockCols));
    scratch.across.resize(static_cast<std::size_t>(blockCols));
    scratch.padded.resize(std::size_t(blockCols) + kBoxWidth);
    const auto makeEnergy = [&](int b, std::int32_t* out) {
        // The row below first: getting it makes the rows up to it.
        const std::uint8_t* below = halfRow(b + 1);
        SquaredLaplacian(
            halfRow(b - 1), halfRow(b), below, blockCols, channels, scratch.squared.data());
        SumChannels(scratch.squared.data(), blockCols, channels, scratch.blocks.data());
        BoxAcross(scratch.blocks.data(), scratch.across.data(), blockCols, scratch.padded.data());
        BoxAcross(scratch.across.data(), out, blockCols, scratch.padded.data());
        for (int x = 0; x < blockCols; ++x)
            out[x] >>= kDropBits;
    };
    scratch.energy.Reset(blockCols, kSlidingRows, energyFirst);
    const auto makeDown = [&](int b, std::int32_t* out) {
        SlideDown(b, downFirst, blockRows, blockCols, scratch.downSum,
            [&](int row) { return scratch.energy.Get(row, makeEnergy); });
        std::copy(scratch.downSum.begin(), scratch.downSum.end(), out);
    };
    scratch.down.Reset(blockCols, kSlidingRows, downFirst);
    for (int b = first; b < last; ++b) {
        SlideDown(b, first, blockRows, blockCols, scratch.focusSum,
            [&](int row) { return scratch.down.Get(row, makeDown); });
        float* upper = focus.ptr<float>(2 * b);
        float* lower = focus.ptr<float>(std::min(2 * b + 1, height - 1));
        WriteBlockRow(scratch.focusSum.data(), width, upper, lower);
    }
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
