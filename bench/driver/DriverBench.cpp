// Resize and the image file writers, each beside a plain reference of the same size.
#include "image/ImageBuffer.h"
#include "image/ImageGeometry.h"
#include "imagefile/ImageWriterRegistry.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace ostrelin;

ImageHandle MakeImage(int width, int height, int channels)
{
    ImageHandle image = CreateImage(width, height, 8, channels, 512, 0);
    HdImageHeader* h = image->Header();
    const std::size_t bytes = std::size_t {h->stride} * h->height;
    // A smooth picture with some texture, like a specimen under the microscope.
    for (std::size_t i = 0; i < bytes; ++i) {
        const std::size_t x = (i / channels) % width;
        const std::size_t y = i / h->stride;
        h->pixels[i] = static_cast<uint8_t>((x / 4 + y / 3 + (i * 2654435761u >> 28)) & 0xFF);
    }
    return image;
}

// The resize formula evaluated one sample at a time, with every position recomputed.
void ReferenceResize(const HdImageHeader& s, HdImageHeader& d)
{
    const int n = d.channelCount;
    const float rx = static_cast<float>(s.width) / static_cast<float>(d.width);
    const float ry = static_cast<float>(s.height) / static_cast<float>(d.height);
    const int64_t last = int64_t {s.width} * s.height - 1;
    uint8_t* out = d.pixels;
    for (int j = 0; j < d.height; ++j)
        for (int k = 0; k < d.width; ++k)
            for (int c = 0; c < n; ++c) {
                const float sx = static_cast<float>(k) * rx;
                const float sy = static_cast<float>(j) * ry;
                const int ix = static_cast<int>(sx);
                const int iy = static_cast<int>(sy);
                const double fx = sx - static_cast<float>(ix);
                const double fy = sy - static_cast<float>(iy);
                const int64_t p = int64_t {iy} * s.width + ix;
                const auto at = [&](int64_t q) -> double {
                    return s.pixels[std::clamp<int64_t>(q, 0, last) * n + c];
                };
                const int64_t w = s.width;
                const double value = j < d.height - 3
                    ? fx * (fy * at(p + w + 1) + (1 - fy) * at(p + 1))
                        + (1 - fx) * ((1 - fy) * at(p) + fy * at(p + w))
                    : fx * (fy * at(p - w - 1) + (1 - fy) * at(p - 1))
                        + (1 - fx) * ((1 - fy) * at(p) + fy * at(p - w));
                *out++ = static_cast<uint8_t>(static_cast<int>(value));
            }
}

constexpr int kSourceWidth = 1920, kSourceHeight = 1080;
constexpr int kSaveWidth = 3264, kSaveHeight = 1836;

void BM_ResizeImage(benchmark::State& state)
{
    ImageHandle source = MakeImage(kSourceWidth, kSourceHeight, 3);
    ImageHandle destination = CreateImage(kSaveWidth, kSaveHeight, 8, 3, 512, 0);
    for (auto _ : state) {
        ResizeImage(*source->Header(), *destination->Header());
        benchmark::DoNotOptimize(destination->Header()->pixels);
    }
    state.SetBytesProcessed(state.iterations() * int64_t {kSaveWidth} * kSaveHeight * 3);
}
BENCHMARK(BM_ResizeImage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ResizeReference(benchmark::State& state)
{
    ImageHandle source = MakeImage(kSourceWidth, kSourceHeight, 3);
    ImageHandle destination = CreateImage(kSaveWidth, kSaveHeight, 8, 3, 512, 0);
    for (auto _ : state) {
        ReferenceResize(*source->Header(), *destination->Header());
        benchmark::DoNotOptimize(destination->Header()->pixels);
    }
    state.SetBytesProcessed(state.iterations() * int64_t {kSaveWidth} * kSaveHeight * 3);
}
BENCHMARK(BM_ResizeReference)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyOfTheSaveSize(benchmark::State& state)
{
    std::vector<uint8_t> from(std::size_t {kSaveWidth} * kSaveHeight * 3, 7), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(from.size()));
}
BENCHMARK(BM_CopyOfTheSaveSize)->Unit(benchmark::kMillisecond);

std::string BenchPath(const char* extension)
{
    return (std::filesystem::temp_directory_path()
        / ("ostrelin-bench-" + std::to_string(::getpid()) + "." + extension))
        .string();
}

// Saving a 1920 x 1080 colour frame in each format.
void BM_SaveImage(benchmark::State& state, const char* extension)
{
    RegisterImageWriters();
    ImageHandle image = MakeImage(kSourceWidth, kSourceHeight, 3);
    const std::string path = BenchPath(extension);
    for (auto _ : state) {
        if (!SaveImageByExtension(path, *image->Header()))
            state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(state.iterations() * int64_t {kSourceWidth} * kSourceHeight * 3);
    std::filesystem::remove(path);
    UnregisterImageWriters();
}
BENCHMARK_CAPTURE(BM_SaveImage, raw, "raw")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveImage, bmp, "bmp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveImage, tiff, "tif")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveImage, jpeg, "jpg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SaveImage, png, "png")->Unit(benchmark::kMillisecond);

// The floor for the uncompressed formats: one fwrite of the same pixel bytes.
void BM_PlainWriteOfTheSameBytes(benchmark::State& state)
{
    ImageHandle image = MakeImage(kSourceWidth, kSourceHeight, 3);
    const std::size_t bytes = std::size_t {image->Header()->stride} * kSourceHeight;
    const std::string path = BenchPath("plain");
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(image->Header()->pixels, 1, bytes, file);
        std::fclose(file);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes));
    std::filesystem::remove(path);
}
BENCHMARK(BM_PlainWriteOfTheSameBytes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
