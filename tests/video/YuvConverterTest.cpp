// The camera-frame to YUV converter against libswscale: same matrix, range and plane sizes.
#include "platform/video/YuvConverter.h"

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace video {
namespace {

struct Plane
{
    int width = 0, height = 0, stride = 0;
    std::vector<std::uint8_t> bytes;
    Plane(int w, int h)
        : width(w)
        , height(h)
        , stride(w + 13)
        , bytes(std::size_t(stride) * h, 0xAA)
    { }
    std::uint8_t At(int x, int y) const { return bytes[std::size_t(y) * stride + x]; }
};

struct Picture
{
    int width, height;
    std::size_t rowBytes;
    std::vector<std::uint8_t> bgr;
};

Picture Random(int width, int height)
{
    Picture p {width, height, std::size_t(width) * 3 + 5, {}};
    p.bgr.resize(p.rowBytes * height);
    std::mt19937 random(width * 1000 + height);
    for (auto& b : p.bgr)
        b = std::uint8_t(random());
    return p;
}

// Gentle slopes in every channel, reaching both ends of the range, so the chroma of a block
// hardly depends on which of its pixels a converter samples.
Picture Ramp(int width, int height)
{
    Picture p {width, height, std::size_t(width) * 3, {}};
    p.bgr.resize(p.rowBytes * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* px = &p.bgr[y * p.rowBytes + 3 * x];
            px[0] = std::uint8_t(255 * x / std::max(1, width - 1));
            px[1] = std::uint8_t(255 * y / std::max(1, height - 1));
            px[2] = std::uint8_t(255 - 255 * (x + y) / std::max(1, width + height - 2));
        }
    return p;
}

// libswscale's planes for the picture in `format`.
std::vector<Plane> Reference(const Picture& p, AVPixelFormat format, int chromaW, int chromaH)
{
    std::vector<Plane> planes {
        Plane(p.width, p.height), Plane(chromaW, chromaH), Plane(chromaW, chromaH)};
    SwsContext* sws = sws_getContext(p.width, p.height, AV_PIX_FMT_BGR24, p.width, p.height, format,
        SWS_POINT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    EXPECT_NE(sws, nullptr);
    const std::uint8_t* source[1] = {p.bgr.data()};
    const int sourceStride[1] = {int(p.rowBytes)};
    std::uint8_t* out[3] = {planes[0].bytes.data(), planes[1].bytes.data(), planes[2].bytes.data()};
    const int outStride[3] = {planes[0].stride, planes[1].stride, planes[2].stride};
    sws_scale(sws, source, sourceStride, 0, p.height, out, outStride);
    sws_freeContext(sws);
    return planes;
}

// The mean of the full-resolution chroma over the pixels each sample covers (an odd edge
// repeating its last pixel), rounded.
Plane Subsampled(const Plane& full, int across, int down, int chromaW, int chromaH)
{
    Plane out(chromaW, chromaH);
    for (int cy = 0; cy < chromaH; ++cy)
        for (int cx = 0; cx < chromaW; ++cx) {
            int sum = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const int x = std::min(cx * across + dx * (across - 1), full.width - 1);
                    const int y = std::min(cy * down + dy * (down - 1), full.height - 1);
                    sum += full.At(x, y);
                }
            out.bytes[std::size_t(cy) * out.stride + cx] = std::uint8_t((sum + 2) / 4);
        }
    return out;
}

int MaxDifference(const Plane& a, const Plane& b)
{
    int worst = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            worst = std::max(worst, std::abs(int(a.At(x, y)) - int(b.At(x, y))));
    return worst;
}

// Whether anything was written beyond each row's samples (the padding of the strides).
bool PaddingUntouched(const Plane& p)
{
    for (int y = 0; y < p.height; ++y)
        for (int x = p.width; x < p.stride; ++x)
            if (p.At(x, y) != 0xAA)
                return false;
    return true;
}

struct Format
{
    const char* name;
    YuvLayout layout;
    AVPixelFormat subsampled; // what the encoder takes
    AVPixelFormat full; // same matrix and range, chroma at every pixel
    int down; // source rows per chroma row
};

const Format kFormats[] = {
    {"yuv420p", YuvLayout::k420Limited, AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV444P, 2},
    {"yuvj420p", YuvLayout::k420Full, AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_YUVJ444P, 2},
    {"yuv422p", YuvLayout::k422Limited, AV_PIX_FMT_YUV422P, AV_PIX_FMT_YUV444P, 1},
};

struct Size
{
    int width, height;
};

const Size kSizes[] = {{64, 48}, {37, 23}, {1, 1}, {2, 3}};

TEST(YuvConverter, MatchesTheGeneralScalerForEveryCoveredFormat)
{
    for (const Format& f : kFormats)
        for (const Size size : kSizes)
            for (const bool random : {true, false}) {
                const Picture p
                    = random ? Random(size.width, size.height) : Ramp(size.width, size.height);
                SCOPED_TRACE(std::string(f.name) + " " + std::to_string(size.width) + "x"
                    + std::to_string(size.height) + (random ? " random" : " ramp"));
                const int cw = ChromaWidth(f.layout, p.width);
                const int ch = ChromaHeight(f.layout, p.height);
                ASSERT_EQ(cw, (p.width + 1) / 2);
                ASSERT_EQ(ch, f.down == 2 ? (p.height + 1) / 2 : p.height);

                std::vector<Plane> ours {Plane(p.width, p.height), Plane(cw, ch), Plane(cw, ch)};
                YuvPlanes planes;
                for (int i = 0; i < 3; ++i) {
                    planes.data[i] = ours[i].bytes.data();
                    planes.stride[i] = ours[i].stride;
                }
                ConvertBgrToYuv(p.bgr.data(), p.rowBytes, p.width, p.height, f.layout, planes);
                for (const Plane& plane : ours)
                    EXPECT_TRUE(PaddingUntouched(plane));

                const std::vector<Plane> full = Reference(p, f.full, p.width, p.height);
                EXPECT_LE(MaxDifference(ours[0], full[0]), 1) << "Y";
                for (int i = 1; i < 3; ++i)
                    EXPECT_LE(MaxDifference(ours[i], Subsampled(full[i], 2, f.down, cw, ch)), 1)
                        << "chroma plane " << i;

                // The encoder's own format straight from libswscale: where it samples the
                // chroma within a block differs, and its odd edges and tiny pictures follow
                // rules of their own, so only on a gently sloping even-sized ramp.
                if (!random && p.width % 2 == 0 && p.height % 2 == 0 && p.width >= 16) {
                    const std::vector<Plane> direct = Reference(p, f.subsampled, cw, ch);
                    EXPECT_LE(MaxDifference(ours[0], direct[0]), 1) << "Y";
                    for (int i = 1; i < 3; ++i)
                        EXPECT_LE(MaxDifference(ours[i], direct[i]), 2) << "chroma plane " << i;
                }
            }
}

} // namespace
} // namespace video
