// Resize and the image file writers, each beside a plain reference of the same size.
#include "image/ImageBuffer.h"
#include "image/ImageGeometry.h"
#include "imagefile/ImageWriterRegistry.h"

#include "ResizeReference.h"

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

// Fills the whole buffer, stride times height bytes, so any padding at the end of a row is filled
// too. x steps once per channels bytes and wraps at width, and y steps once per stride bytes. For
// example, byte 9 of row 0 with 3 channels gets x = 3 and y = 0. The multiplied index, shifted
// down, adds a scrambled term on top of the gradient, and the sum keeps its low 8 bits.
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

// The save size is 1.7 times the source in each direction (3264 / 1920 = 1836 / 1080 = 1.7), so
// both resize benchmarks enlarge the frame.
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
    // Throughput counts the destination's bytes, 3264 × 1836 × 3 = 17,978,112 per iteration,
    // because that is the picture the resize writes.
    state.SetBytesProcessed(state.iterations() * int64_t {kSaveWidth} * kSaveHeight * 3);
}
BENCHMARK(BM_ResizeImage)->Unit(benchmark::kMillisecond)->UseRealTime();

// Same source, destination and byte count as BM_ResizeImage, so the two rates compare directly.
void BM_ResizeReference(benchmark::State& state)
{
    ImageHandle source = MakeImage(kSourceWidth, kSourceHeight, 3);
    ImageHandle destination = CreateImage(kSaveWidth, kSaveHeight, 8, 3, 512, 0);
    for (auto _ : state) {
        test::ReferenceResize(*source->Header(), *destination->Header());
        benchmark::DoNotOptimize(destination->Header()->pixels);
    }
    state.SetBytesProcessed(state.iterations() * int64_t {kSaveWidth} * kSaveHeight * 3);
}
BENCHMARK(BM_ResizeReference)->Unit(benchmark::kMillisecond)->UseRealTime();

// A memcpy of exactly the destination's size gives the memory floor that any resize to the save
// size must pay.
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

// The process id in the name keeps two runs at once from sharing a file. Every iteration of one
// benchmark reuses the same path.
std::string BenchPath(const char* extension)
{
    return (std::filesystem::temp_directory_path()
        / ("ostrelin-bench-" + std::to_string(::getpid()) + "." + extension))
        .string();
}

// Saving a 1920 x 1080 colour frame in each format.
void BM_SaveImage(benchmark::State& state, const char* extension)
{
    // The writers are registered for this benchmark alone and removed at its end.
    // SaveImageByExtension picks one by the path's extension. A failed save marks the run but the
    // loop goes on.
    RegisterImageWriters();
    ImageHandle image = MakeImage(kSourceWidth, kSourceHeight, 3);
    const std::string path = BenchPath(extension);
    for (auto _ : state) {
        if (!SaveImageByExtension(path, *image->Header()))
            state.SkipWithError("save failed");
    }
    // Counts the pixel payload, 1920 × 1080 × 3 = 6,220,800 bytes, not the file's size, so
    // compressed and uncompressed formats are rated on the same input.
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
    // Stride times height, so this writes the same bytes as the buffer, padding included.
    const std::size_t bytes = std::size_t {image->Header()->stride} * kSourceHeight;
    const std::string path = BenchPath("plain");
    for (auto _ : state) {
        // Opening and closing the file in every iteration keeps their cost in, as each save pays
        // it.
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
