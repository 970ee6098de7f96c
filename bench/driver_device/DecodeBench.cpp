// The decode of a 1080p raw frame (sleeper at zero) beside a plain copy of the same frame.
#include "device/HdCamera.h"

#include "NoCaptureLink.h"

#include "driver/platform/LockClock.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr std::size_t kPixelBytes = std::size_t {kWidth} * kHeight * 3;

// A raw frame as the camera leaves it in a host buffer: a picture-like gradient with noise.
struct Buffers
{
    Buffers()
        : raw(512 + kPixelBytes)
        , image(512 + kPixelBytes + 4128)
    {
        std::mt19937 random(7);
        auto* header = reinterpret_cast<HdImageHeader*>(raw.data());
        ostrelin::InitImageHeader(*header, kWidth, kHeight, 3, 8, 512, raw.data() + 512, 0, 0);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth * 3; ++x)
                raw[512 + std::size_t {kWidth} * 3 * y + x]
                    = static_cast<std::uint8_t>((x / 3 + y) / 12 + random() % 16);
    }
    HdImageHeader* Raw() { return reinterpret_cast<HdImageHeader*>(raw.data()); }
    HdImageHeader* Image() { return reinterpret_cast<HdImageHeader*>(image.data()); }

    std::vector<std::uint8_t> raw;
    std::vector<std::uint8_t> image;
};

void BM_PlainCopy(benchmark::State& state)
{
    Buffers buffers;
    for (auto _ : state) {
        std::memcpy(buffers.image.data() + 512, buffers.raw.data() + 512, kPixelBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPixelBytes));
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);

// 0: defaults (identity gamma, rows turned, no levels); 1: gamma on every channel and
// automatic levels; 2: gamma, mirror and manual levels; 3: gamma alone; 4: gamma and the
// flat field (a reference of the frame's own size).
void BM_DecodeRaw2Image(benchmark::State& state)
{
    ostrelin::platform::VirtualLockClock clock;
    device_test::NoCaptureLink link;
    ostrelin::CHdCamera camera(link);
    if (state.range(0) == 1) {
        for (int channel = 0; channel < 3; ++channel) {
            camera.SetGammaEx(70, channel);
            camera.SetStretchEx(0, 0, true, channel);
        }
    } else if (state.range(0) == 3) {
        for (int channel = 0; channel < 3; ++channel)
            camera.SetGammaEx(70, channel);
    } else if (state.range(0) == 2) {
        camera.SetFlip(1);
        for (int channel = 0; channel < 3; ++channel) {
            camera.SetGammaEx(130, channel);
            camera.SetStretchEx(10, 240, false, channel);
        }
    }
    Buffers buffers;
    if (state.range(0) == 4) {
        for (int channel = 0; channel < 3; ++channel)
            camera.SetGammaEx(70, channel);
        Buffers reference;
        if (camera.CalcFlatfield(reference.Raw(), false) != 0)
            state.SkipWithError("no flat-field reference");
        camera.SetFlatfieldState(true);
    }
    for (auto _ : state) {
        if (camera.DecodeRaw2Image(buffers.Raw(), buffers.Image()) != 0)
            state.SkipWithError("decode failed");
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPixelBytes));
}
BENCHMARK(BM_DecodeRaw2Image)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
