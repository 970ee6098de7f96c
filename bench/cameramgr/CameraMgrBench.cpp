// Cost of the live picture: producing 2048 x 1536 frames and painting them, per frame and
// as a share of one core at 30 frames a second, next to a plain reference (copy the frame
// and let Qt scale the 24-bit picture itself).
#include "BenchCamera.h"

#include "platform/cameramgr/CameraFrameSink.h"
#include "platform/cameramgr/CameraManager.h"
#include "platform/cameramgr/SensorNoise.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/cameramgr/VlxSimulation.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

namespace {

class NullSink : public CameraFrameSink
{
public:
    void FrameArrived() override
    {
        std::lock_guard lock(mutex);
        ++frames;
        changed.notify_all();
    }
    std::mutex mutex;
    std::condition_variable changed;
    int frames = 0;
};

// Produce one frame: pipeline, histogram, statistics and hand-over to the slot; with the
// live look (sensor noise, creeping stage) and, as the reference, without it.
void BM_Produce(benchmark::State& state)
{
    NullSink sink;
    bench::StartCamera(sink, true);
    VlxSimManager().SetLiveLook(state.range(0) != 0);
    VlxSimPumpFrames(1); // the specimen is drawn once per resolution
    for (auto _ : state)
        VlxSimPumpFrames(1);
    state.counters["core_share_at_30fps"] = benchmark::Counter(double(state.iterations()) / 30.0,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    VlxSimReset({"none", false, true, {}});
}
BENCHMARK(BM_Produce)->ArgName("live")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The noise kernel over the rows of a 2048 x 1536 colour frame, next to its plain loop.
void BM_AddNoise(benchmark::State& state)
{
    const bool wide = state.range(0) != 0;
    const std::size_t rowBytes = 2048 * 3;
    std::vector<std::uint8_t> specimen(rowBytes), row(rowBytes);
    std::vector<std::int8_t> deviates(std::size_t(1) << 18);
    for (std::size_t i = 0; i < rowBytes; ++i)
        specimen[i] = row[i] = std::uint8_t(i * 7);
    for (std::size_t i = 0; i < deviates.size(); ++i)
        deviates[i] = std::int8_t(i * 13);
    NoiseSigmas sigmas {};
    sigmas.fill(10);
    std::size_t offset = 0;
    for (auto _ : state) {
        for (int y = 0; y < 1536; ++y) {
            offset = (offset + 40503) % (deviates.size() - rowBytes);
            (wide ? AddNoise : AddNoisePortable)(
                row.data(), specimen.data(), deviates.data() + offset, rowBytes, sigmas);
        }
        benchmark::DoNotOptimize(row.data());
    }
}
BENCHMARK(BM_AddNoise)->ArgName("wide")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Paint the newest frame scaled to the given width, as the live window does per notice.
void BM_Paint(benchmark::State& state)
{
    NullSink sink;
    bench::StartCamera(sink, true);
    VlxSimPumpFrames(1);
    const int width = int(state.range(0));
    const int height = width * 3 / 4;
    RECT dest {0, 0, width, height};
    VlxCameraSetShowRect(&dest);
    QImage canvas(width, height, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&canvas);
        VlxCameraDrawFrame(&sink, &painter, canvas.rect());
    }
    state.counters["core_share_at_30fps"] = benchmark::Counter(double(state.iterations()) / 30.0,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    VlxSimReset({"none", false, true, {}});
}
BENCHMARK(BM_Paint)->Arg(1024)->Arg(1104)->Arg(2048)->Unit(benchmark::kMillisecond);

// Reference: a copy of the frame and Qt's own scaling of the 24-bit picture.
void BM_ReferenceCopyAndQtScale(benchmark::State& state)
{
    const int width = int(state.range(0));
    QImage source(2048, 1536, QImage::Format_BGR888);
    source.fill(Qt::gray);
    QImage copy(2048, 1536, QImage::Format_BGR888);
    QImage canvas(width, width * 3 / 4, QImage::Format_RGB32);
    for (auto _ : state) {
        std::memcpy(copy.bits(), source.constBits(), std::size_t(source.sizeInBytes()));
        QPainter painter(&canvas);
        painter.drawImage(canvas.rect(), copy);
    }
    state.counters["core_share_at_30fps"] = benchmark::Counter(double(state.iterations()) / 30.0,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReferenceCopyAndQtScale)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);

// The real thing: the frame thread at 30 frames a second, the calling thread painting
// each frame at the fit size; the share of one core the whole process used meanwhile.
void BM_LiveFrameThreadAt30fps(benchmark::State& state)
{
    const int width = int(state.range(0));
    for (auto _ : state) {
        NullSink sink;
        bench::StartCamera(sink, false);
        RECT dest {0, 0, width, width * 3 / 4};
        VlxCameraSetShowRect(&dest);
        QImage canvas(width, width * 3 / 4, QImage::Format_RGB32);
        {
            std::unique_lock lock(sink.mutex);
            sink.changed.wait(lock, [&] { return sink.frames >= 5; }); // warmed up
        }
        const double cpu0 = bench::ProcessCpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        int painted = 0;
        for (int seen = 5; painted < 90;) {
            {
                std::unique_lock lock(sink.mutex);
                sink.changed.wait(lock, [&] { return sink.frames > seen; });
                seen = sink.frames;
            }
            QPainter painter(&canvas);
            VlxCameraDrawFrame(&sink, &painter, canvas.rect());
            ++painted;
        }
        const double wall
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        const double cpu = bench::ProcessCpuSeconds() - cpu0;
        state.counters["core_share"] = cpu / wall;
        state.counters["fps"] = painted / wall;
        bench::StopCamera();
    }
}
BENCHMARK(BM_LiveFrameThreadAt30fps)
    ->Arg(1024)
    ->Arg(1104)
    ->Arg(2048)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
