// Scaling live frames for display: the 32-bit conversion's wide-register path against its
// plain loop, every kind of scale against a plain reference (box means, then bilinear), a
// part of the scaled picture written alone, and every vector level against the plain loops.
#include "platform/cameramgr/DisplayScaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr std::uint8_t kPoison = 0xA5;

// A random picture inside a larger one whose border holds values the scaler must not read.
struct Source
{
    Source(int width, int height, std::uint32_t seed)
        : width(width)
        , height(height)
        , stride(std::size_t(width + 5) * 3)
        , bytes(stride * std::size_t(height + 2), kPoison)
    {
        std::mt19937 random(seed);
        for (int y = 0; y < height; ++y)
            for (int i = 0; i < width * 3; ++i)
                bytes[Offset(y) + std::size_t(i)] = std::uint8_t(random() & 0xFF);
    }
    std::size_t Offset(int y) const { return std::size_t(y + 1) * stride + 6; }
    BgrPicture Picture() const { return {bytes.data() + Offset(0), stride, width, height}; }
    int At(int x, int y, int c) const { return bytes[Offset(y) + std::size_t(3 * x + c)]; }

    int width, height;
    std::size_t stride;
    std::vector<std::uint8_t> bytes;
};

// The plain reference: means of k x k boxes for the largest whole factor, then bilinear
// with pixel centres aligned, in doubles.
double Reference(const Source& s, int width, int height, int x, int y, int c)
{
    const int k = std::max(1, std::min(s.width / width, s.height / height));
    const int rw = s.width / k, rh = s.height / k;
    const auto reduced = [&](int u, int v) {
        double sum = 0;
        for (int j = 0; j < k; ++j)
            for (int i = 0; i < k; ++i)
                sum += s.At(u * k + i, v * k + j, c);
        return sum / (k * k);
    };
    const auto axis = [](int i, int in, int out, int& first, int& second, double& t) {
        const double at = std::max(0.0, (i + 0.5) * in / out - 0.5);
        first = std::min(int(at), in - 1);
        second = std::min(first + 1, in - 1);
        t = first == in - 1 ? 0.0 : at - first;
    };
    int x0, x1, y0, y1;
    double tx, ty;
    axis(x, rw, width, x0, x1, tx);
    axis(y, rh, height, y0, y1, ty);
    const double top = reduced(x0, y0) * (1 - tx) + reduced(x1, y0) * tx;
    const double bottom = reduced(x0, y1) * (1 - tx) + reduced(x1, y1) * tx;
    return top * (1 - ty) + bottom * ty;
}

std::vector<std::uint8_t> Scaled(const Source& s, int width, int height)
{
    std::vector<std::uint8_t> out(std::size_t(width) * std::size_t(height) * 4, 0);
    DisplayScaler().Scale(
        s.Picture(), width, height, 0, 0, {out.data(), std::size_t(width) * 4, width, height});
    return out;
}

} // namespace

TEST(DisplayScaler, WideRegisterConversionMatchesThePlainLoop)
{
    std::mt19937 random(5);
    // Lengths around the eight-pixel step and its read-ahead, so the plain tail runs too.
    for (const int count : {0, 1, 8, 9, 10, 11, 17, 18, 2051}) {
        SCOPED_TRACE(count);
        std::vector<std::uint8_t> bgr(std::size_t(count) * 3);
        for (auto& b : bgr)
            b = std::uint8_t(random() & 0xFF);
        std::vector<std::uint8_t> wide(std::size_t(count) * 4 + 4, kPoison), plain = wide;
        BgrToBgrx(bgr.data(), wide.data(), count);
        BgrToBgrxPortable(bgr.data(), plain.data(), count);
        EXPECT_EQ(wide, plain);
        for (int i = 0; i < count; ++i) {
            const std::size_t o = std::size_t(i) * 4, p = std::size_t(i) * 3;
            ASSERT_EQ(plain[o], bgr[p]);
            ASSERT_EQ(plain[o + 1], bgr[p + 1]);
            ASSERT_EQ(plain[o + 2], bgr[p + 2]);
            ASSERT_EQ(plain[o + 3], 0xFF);
        }
        EXPECT_EQ(plain[std::size_t(count) * 4], kPoison) << "nothing past the row";
    }
}

TEST(DisplayScaler, EveryScaleMatchesBoxMeansThenBilinear)
{
    struct Case
    {
        int sw, sh, dw, dh;
    };
    // Same size; whole factors 2 and 3 (with edge pixels left out); shrinks under 2:1;
    // a whole factor then a bilinear remainder; enlargements; a single pixel; a box of 200 x
    // 200, whose mean needs a finer reciprocal than small boxes do.
    for (const Case c :
        {Case {37, 23, 37, 23}, Case {40, 30, 20, 15}, Case {41, 32, 13, 10}, Case {40, 30, 23, 17},
            Case {64, 48, 35, 26}, Case {40, 30, 15, 11}, Case {10, 8, 37, 29},
            Case {33, 9, 40, 30}, Case {19, 13, 1, 1}, Case {450, 200, 2, 1}}) {
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh);
        const Source source(c.sw, c.sh, std::uint32_t(c.sw * 31 + c.dw));
        const std::vector<std::uint8_t> out = Scaled(source, c.dw, c.dh);
        double worst = 0;
        for (int y = 0; y < c.dh; ++y)
            for (int x = 0; x < c.dw; ++x) {
                const std::size_t o = (std::size_t(y) * std::size_t(c.dw) + std::size_t(x)) * 4;
                for (int ch = 0; ch < 3; ++ch) {
                    const double want = Reference(source, c.dw, c.dh, x, y, ch);
                    worst = std::max(worst, std::abs(out[o + std::size_t(ch)] - want));
                }
                ASSERT_EQ(out[o + 3], 0xFF);
            }
        // Two roundings and weights in 256ths (half a level each between a 0 and a 255
        // neighbour) keep every level within two of the reference; a pixel taken from the
        // wrong place is off by tens.
        EXPECT_LT(worst, 2.0);
    }
}

TEST(DisplayScaler, APartIsThatPartOfTheWholeAndNothingElse)
{
    const Source source(64, 48, 9);
    struct Case
    {
        int width, height, left, top, outWidth, outHeight;
    };
    // Shrunk under 2:1, by a whole factor, kept, enlarged; a part running past the scaled
    // picture's right and bottom edges writes only what lies inside.
    for (const Case c :
        {Case {45, 33, 7, 5, 20, 11}, Case {32, 24, 3, 9, 16, 15}, Case {64, 48, 17, 1, 30, 40},
            Case {100, 75, 60, 50, 40, 25}, Case {45, 33, 40, 30, 10, 10}}) {
        SCOPED_TRACE(
            testing::Message() << c.width << "x" << c.height << " at " << c.left << "," << c.top);
        const std::vector<std::uint8_t> whole = Scaled(source, c.width, c.height);
        // Four spare pixels on each row of the part, which must stay as they were.
        const std::size_t stride = std::size_t(c.outWidth + 4) * 4;
        std::vector<std::uint8_t> part(stride * std::size_t(c.outHeight), kPoison);
        DisplayScaler().Scale(source.Picture(), c.width, c.height, c.left, c.top,
            {part.data(), stride, c.outWidth, c.outHeight});
        for (int y = 0; y < c.outHeight; ++y)
            for (int x = 0; x < c.outWidth + 4; ++x)
                for (int b = 0; b < 4; ++b) {
                    const std::uint8_t got = part[std::size_t(y) * stride + std::size_t(x * 4 + b)];
                    const int wx = c.left + x, wy = c.top + y;
                    if (x < c.outWidth && wx < c.width && wy < c.height)
                        ASSERT_EQ(got,
                            whole[(std::size_t(wy) * std::size_t(c.width) + std::size_t(wx)) * 4
                                + std::size_t(b)])
                            << x << "," << y;
                    else
                        ASSERT_EQ(got, kPoison) << x << "," << y;
                }
    }
}

TEST(DisplayScaler, EveryLevelGivesThePlainLoopsPixels)
{
    struct Case
    {
        int sw, sh, width, height, left, top, outWidth, outHeight;
    };
    // The usual fit (a little under 2:1) at a quarter of the sensor, whole and from an odd
    // column; same size; halving and a box of 3 with a bilinear remainder; a shrink under
    // 2:1 whose rows end inside a wide step; an enlargement; a single pixel.
    const Case cases[] = {
        {512, 384, 276, 207, 0, 0, 276, 207},
        {512, 384, 276, 207, 13, 5, 101, 60},
        {37, 23, 37, 23, 3, 1, 30, 20},
        {40, 30, 20, 15, 0, 0, 20, 15},
        {41, 32, 13, 10, 0, 0, 13, 10},
        {130, 98, 41, 31, 0, 0, 41, 31},
        {64, 48, 35, 26, 0, 0, 35, 26},
        {10, 8, 37, 29, 0, 0, 37, 29},
        {19, 13, 1, 1, 0, 0, 1, 1},
    };
    const auto best = imagekit::BestSimdLevel();
    for (const Case& c : cases) {
        const Source source(c.sw, c.sh, std::uint32_t(c.sw * 7 + c.width));
        const std::size_t stride = std::size_t(c.outWidth) * 4;
        const auto scaled = [&](imagekit::SimdLevel level) {
            std::vector<std::uint8_t> out(stride * std::size_t(c.outHeight), kPoison);
            DisplayScaler(level).Scale(source.Picture(), c.width, c.height, c.left, c.top,
                {out.data(), stride, c.outWidth, c.outHeight});
            return out;
        };
        const std::vector<std::uint8_t> plain = scaled(imagekit::SimdLevel::Portable);
        for (const auto level : {imagekit::SimdLevel::Avx2, imagekit::SimdLevel::Wide}) {
            if (level > best)
                continue;
            SCOPED_TRACE(testing::Message()
                << c.sw << "x" << c.sh << " to " << c.width << "x" << c.height << " at " << c.left
                << "," << c.top << ", level " << int(level));
            EXPECT_EQ(scaled(level), plain);
        }
    }
}
