// Recording the 30 fps 2048 x 1536 camera with the real frame thread: for the uncompressed
// writer (the reference) and every encoder this machine offers, whether every frame reaches
// the file and what share of one core the whole process used meanwhile. Beside it, each
// writer alone on one of the camera's frames: the time a frame costs the recording's writer
// thread, against the 33.3 ms a 30 fps camera allows.
//
// The duration is an argument: `recording_bench --seconds=60` (a few seconds by default).
#include "BenchCamera.h"

#include "platform/cameramgr/AviWriter.h"
#include "platform/cameramgr/CameraManager.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/cameramgr/VlxSimulation.h"
#include "platform/imagekit/CxImage.h"
#include "platform/video/AviProbe.h"
#include "platform/video/FfmpegEncoders.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace bench;

int g_seconds = 3;

void BM_Record30fps(benchmark::State& state, std::int32_t fourcc)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        NullSink sink;
        StartCamera(sink, false);
        WaitForSteadyFrames();

        CaptureConfig config;
        config.folder = dir.path().toStdString();
        config.fileName = "Bench";
        config.format = CAPTURE_FORMAT_VIDEO;
        config.codecFourcc = fourcc;
        config.stopInSeconds = 1;
        config.stopValue = g_seconds;
        config.startFlag = 1;
        const std::uint64_t produced0 = VlxSimManager().FramesProduced();
        const double cpu0 = ProcessCpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        if (VlxCameraCapture(&config) != 1) {
            state.SkipWithError("the recording did not start");
            break;
        }
        while (Recording())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const double wall
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        const double cpu = ProcessCpuSeconds() - cpu0;
        // Frames the camera delivered meanwhile, and those its recording had no room for:
        // a frame lost but never dropped was never produced.
        const double produced = double(VlxSimManager().FramesProduced() - produced0);
        const double dropped = double(VlxSimManager().RecordingFramesDropped());
        StopCamera();

        const auto probe = video::ProbeAviFile(config.folder + "/Bench_0001.avi");
        const double frames = probe.Ok() ? double(probe.info.frameCount) : -1.0;
        state.counters["frames"] = frames;
        state.counters["frames_expected"] = 30.0 * g_seconds;
        state.counters["frames_lost"] = 30.0 * g_seconds - frames;
        state.counters["frames_produced"] = produced;
        state.counters["frames_dropped"] = dropped;
        state.counters["core_share"] = cpu / wall;
        // What a frame costs the whole process, camera included: on a busy machine the
        // frames lost say more about the machine than about the writer.
        state.counters["cpu_ms_per_frame"] = frames > 0 ? cpu * 1000.0 / frames : 0.0;
        state.counters["MB"] = probe.Ok()
            ? double(std::filesystem::file_size(config.folder + "/Bench_0001.avi")) / 1e6
            : 0.0;
    }
}

void BM_WriteFrame(benchmark::State& state, std::int32_t fourcc)
{
    static const CxImage frame = CameraFrame();
    QTemporaryDir dir;
    AviWriter writer;
    if (frame.GetWidth() == 0
        || !writer.Open(
            dir.path().toStdString(), frame.GetWidth(), frame.GetHeight(), 30.0, fourcc)) {
        state.SkipWithError("the writer did not open");
        return;
    }
    for (auto _ : state) {
        if (!writer.AddFrame(frame)) {
            state.SkipWithError("a frame was refused");
            break;
        }
    }
    writer.Abandon();
    state.counters["width"] = frame.GetWidth();
    state.counters["frames_per_second"]
        = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

std::string FourccText(std::int32_t fourcc)
{
    return std::string(reinterpret_cast<const char*>(&fourcc), 4);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--seconds=", 10) == 0)
            g_seconds = std::max(1, std::atoi(argv[i] + 10));
        else
            rest.push_back(argv[i]);
    }
    int count = int(rest.size());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(count, rest.data());

    std::vector<std::pair<std::string, std::int32_t>> writers {{"DIB (reference)", FOURCC_DIB}};
    const video::VideoEncoderCatalogue& machine = video::MachineEncoderCatalogue();
    for (int i = 0; i < machine.Count(); ++i)
        writers.emplace_back(FourccText(machine.Open(i)->fourcc), machine.Open(i)->fourcc);
    for (const auto& [name, fourcc] : writers)
        benchmark::RegisterBenchmark(("Record30fps/" + name).c_str(), BM_Record30fps, fourcc)
            ->Iterations(1)
            ->UseRealTime()
            ->Unit(benchmark::kSecond);
    // Sixty frames each: two seconds of video, a few hundred megabytes uncompressed.
    for (const auto& [name, fourcc] : writers)
        benchmark::RegisterBenchmark(("WriteFrame2048x1536/" + name).c_str(), BM_WriteFrame, fourcc)
            ->Iterations(60)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
