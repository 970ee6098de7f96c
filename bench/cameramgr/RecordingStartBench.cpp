// How long a recording takes to start: from the call the Video button makes
// (VlxCameraCapture) to the first frame whole in the recording's file, uncompressed at the
// 2048 x 1536 camera's full picture. With the real frame thread at 30 fps the start waits
// for the camera's next frame (up to 33.3 ms); stepped by hand, it is only the work of the
// start. Beside them, in the same run: one frame written to a recording already open, the
// same bytes written to a new plain file, and a camera frame produced with no recording.
#include "BenchCamera.h"

#include "platform/cameramgr/AviWriter.h"
#include "platform/cameramgr/CameraManager.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/cameramgr/VlxSimulation.h"
#include "platform/imagekit/CxImage.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace bench;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kAviHeaderBytes = 224;

std::uint64_t FrameBytes()
{
    int width = 0, height = 0;
    VlxCameraGetImageSize(&width, &height);
    return ((std::uint64_t(width) * 3 + 3) & ~3ull) * std::uint64_t(height);
}

// Whether the recording's hidden file in `folder` holds its first frame whole.
bool FirstFrameInFile(const fs::path& folder, std::uint64_t frameBytes)
{
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (!name.empty() && name[0] == '.'
            && entry.file_size(error) >= kAviHeaderBytes + 8 + frameBytes)
            return true;
    }
    return false;
}

CaptureConfig ConfigIn(const QTemporaryDir& dir)
{
    CaptureConfig config;
    config.folder = dir.path().toStdString();
    config.fileName = "Bench";
    config.format = CAPTURE_FORMAT_VIDEO;
    config.codecFourcc = FOURCC_DIB;
    config.manualStop = 1;
    config.startFlag = 1;
    return config;
}

// The real frame thread: a live view at its rate, then Video, and the time until the first
// frame is in the file (polled, without sleeping, so the poll adds microseconds at most).
void BM_StartToFirstFrame_FrameThread(benchmark::State& state)
{
    NullSink sink;
    StartCamera(sink, false);
    const std::uint64_t frameBytes = FrameBytes();
    WaitForSteadyFrames();
    double worst = 0.0;
    double toFrame = 0.0;
    double inCall = 0.0;
    const std::uint64_t produced0 = VlxSimManager().FramesProduced();
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        QTemporaryDir dir;
        CaptureConfig config = ConfigIn(dir);
        const std::uint64_t before = VlxSimManager().FramesProduced();
        const Clock::time_point pressed = Clock::now();
        if (VlxCameraCapture(&config) != 1) {
            state.SkipWithError("the recording did not start");
            break;
        }
        inCall += std::chrono::duration<double>(Clock::now() - pressed).count();
        // The camera's next frame, which is the recording's first.
        while (VlxSimManager().FramesProduced() == before)
            std::this_thread::yield();
        toFrame += std::chrono::duration<double>(Clock::now() - pressed).count();
        while (!FirstFrameInFile(config.folder, frameBytes))
            std::this_thread::yield();
        const double seconds = std::chrono::duration<double>(Clock::now() - pressed).count();
        state.SetIterationTime(seconds);
        worst = std::max(worst, seconds);
        VlxCameraStopRecording();
        while (Recording())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The rate the camera really kept while the bench ran.
    const double cameraFps = double(VlxSimManager().FramesProduced() - produced0)
        / std::chrono::duration<double>(Clock::now() - start).count();
    StopCamera();
    state.counters["camera_fps"] = cameraFps;
    state.counters["call_ms"] = inCall * 1000.0 / double(state.iterations());
    state.counters["to_next_frame_ms"] = toFrame * 1000.0 / double(state.iterations());
    state.counters["worst_ms"] = worst * 1000.0;
    state.counters["frame_MB"] = double(frameBytes) / 1e6;
}

// Stepped by hand: Video, then the camera's next frame at once; the step returns once the
// recording's writer has put that frame into the file. Camera frame included.
void BM_StartToFirstFrame_Stepped(benchmark::State& state)
{
    NullSink sink;
    StartCamera(sink, true);
    const std::uint64_t frameBytes = FrameBytes();
    VlxSimPumpFrames(30);
    for (auto _ : state) {
        QTemporaryDir dir;
        CaptureConfig config = ConfigIn(dir);
        const Clock::time_point pressed = Clock::now();
        if (VlxCameraCapture(&config) != 1 || VlxSimPumpFrames(1) != 1) {
            state.SkipWithError("the recording did not start");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - pressed).count());
        if (!FirstFrameInFile(config.folder, frameBytes)) {
            state.SkipWithError("the first frame is not in the file");
            break;
        }
        VlxCameraStopRecording();
        for (int i = 0; i < 100 && Recording(); ++i)
            VlxSimPump(10);
    }
    StopCamera();
}

// Reference: the camera's own frame, stepped by hand, with no recording.
void BM_CameraFrameAlone_Stepped(benchmark::State& state)
{
    NullSink sink;
    StartCamera(sink, true);
    VlxSimPumpFrames(30);
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        VlxSimPumpFrames(1);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    StopCamera();
}

// Reference: one frame more for a recording already open.
void BM_FrameToOpenRecording(benchmark::State& state)
{
    static const CxImage frame = CameraFrame();
    QTemporaryDir dir;
    AviWriter writer;
    if (frame.GetWidth() == 0
        || !writer.Open(
            dir.path().toStdString(), frame.GetWidth(), frame.GetHeight(), 30.0, FOURCC_DIB)) {
        state.SkipWithError("the writer did not open");
        return;
    }
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (!writer.AddFrame(frame)) {
            state.SkipWithError("a frame was refused");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    writer.Abandon();
}

// Reference: a new plain file with the bytes of a header and one frame, opened, written
// and closed.
void BM_PlainFileOpenWrite(benchmark::State& state)
{
    static const CxImage frame = CameraFrame();
    const std::vector<std::uint8_t> bytes(
        kAviHeaderBytes + 8 + std::size_t(frame.GetEffWidth()) * std::size_t(frame.GetHeight()),
        0x5a);
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/plain.bin";
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        const bool written
            = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
        if (fd >= 0)
            ::close(fd);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        ::unlink(path.c_str());
        if (!written) {
            state.SkipWithError("the file was not written");
            break;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const struct
    {
        const char* name;
        void (*function)(benchmark::State&);
    } benches[] = {
        {"StartToFirstFrameInFile/frame thread 30 fps", BM_StartToFirstFrame_FrameThread},
        {"StartToFirstFrameInFile/stepped", BM_StartToFirstFrame_Stepped},
        {"Reference/camera frame alone, stepped", BM_CameraFrameAlone_Stepped},
        {"Reference/frame to an open recording", BM_FrameToOpenRecording},
        {"Reference/plain file open+write", BM_PlainFileOpenWrite},
    };
    for (const auto& bench : benches)
        benchmark::RegisterBenchmark(bench.name, bench.function)
            ->Iterations(40)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
