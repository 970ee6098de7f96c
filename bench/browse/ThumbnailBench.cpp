// The thumbnail list on a folder of 200 five-megapixel JPEGs, side by side in one run with
// vipsthumbnail making 100 x 80 thumbnails of the same files on as many threads (one
// process per thread, each over its share of the files): the first page drawn after a
// folder load, every thumbnail of the folder by paging to its end, and how busy the UI
// thread is while a capture sequence adds a file every 30 ms.
#include "browse/ThumbnailListCtrl.h"
#include "browse/ThumbnailLoader.h"
#include "platform/imagekit/CxImage.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 2592;
constexpr int kHeight = 1944;
constexpr int kFiles = 200;
// The strip of a 1280-pixel main window: eight thumbnails a page.
constexpr int kListWidth = 1190;

fs::path BenchFolder()
{
    return fs::temp_directory_path() / "browse_bench";
}

// 200 camera-like JPEGs, each a little different so no decoder can share work between
// them; made once and kept for later runs.
const fs::path& JpegFolder()
{
    static const fs::path folder = [] {
        const fs::path path = BenchFolder() / "jpegs";
        fs::create_directories(path);
        std::mt19937 random(7);
        for (int i = 0; i < kFiles; ++i) {
            const fs::path file = path / ("capture_" + std::to_string(1000 + i) + ".jpg");
            if (fs::exists(file))
                continue;
            CxImage image;
            image.Create(kWidth, kHeight, 24);
            for (int y = 0; y < kHeight; ++y) {
                std::uint8_t* row = image.GetRow(y);
                for (int x = 0; x < kWidth; ++x) {
                    const double shade
                        = 0.5 + 0.5 * std::sin((x + 13 * i) * 0.004) * std::cos(y * 0.003);
                    const int noise = int(random() % 9) - 4;
                    row[3 * x] = std::uint8_t(std::clamp(int(200 * shade) + noise, 0, 255));
                    row[3 * x + 1]
                        = std::uint8_t(std::clamp(int(160 * shade + (x % 64)) + noise, 0, 255));
                    row[3 * x + 2]
                        = std::uint8_t(std::clamp(int(90 + 120 * (1 - shade)) + noise, 0, 255));
                }
            }
            image.Save(file.string(), ImageFormat::Jpeg);
        }
        return path;
    }();
    return folder;
}

std::vector<std::string> JpegFiles()
{
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(JpegFolder()))
        files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

int Threads()
{
    return ThumbnailLoader::DefaultThreadCount();
}

// A list as the strip holds it, shown so that its cells are painted as in the program.
struct ShownList
{
    ShownList()
        : list(Options(), nullptr)
    {
        list.resize(kListWidth, 103);
        list.UpdatePageLength();
        list.show();
    }
    static CThumbnailListCtrl::Options Options()
    {
        CThumbnailListCtrl::Options options;
        options.threads = Threads();
        return options;
    }
    CThumbnailListCtrl list;
};

void BM_FirstPageAfterLoadFolder(benchmark::State& state)
{
    const QString folder = QString::fromStdString(JpegFolder().string());
    for (auto _ : state) {
        state.PauseTiming();
        // A new list each time: nothing drawn before, nothing in its cache.
        auto shown = std::make_unique<ShownList>();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        shown->list.LoadFolder(folder, 1);
        if (!shown->list.WaitForThumbnails(60000))
            state.SkipWithError("thumbnails not drawn");
        QCoreApplication::processEvents();
        state.PauseTiming();
        shown.reset();
        state.ResumeTiming();
    }
    state.counters["threads"] = Threads();
}

void BM_AllThumbnailsPagingToTheEnd(benchmark::State& state)
{
    const QString folder = QString::fromStdString(JpegFolder().string());
    for (auto _ : state) {
        state.PauseTiming();
        auto shown = std::make_unique<ShownList>();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        CThumbnailListCtrl& list = shown->list;
        list.LoadFolder(folder, 1);
        for (;;) {
            if (!list.WaitForThumbnails(60000)) {
                state.SkipWithError("thumbnails not drawn");
                break;
            }
            QCoreApplication::processEvents();
            if (!list.CanPageNext())
                break;
            list.PageNext();
        }
        state.PauseTiming();
        shown.reset();
        state.ResumeTiming();
    }
    state.counters["threads"] = Threads();
}

// vipsthumbnail over the same 200 files, split between as many processes as the list has
// workers, each process on one thread.
void BM_VipsThumbnailReference(benchmark::State& state)
{
    const std::vector<std::string> files = JpegFiles();
    const fs::path out = BenchFolder() / "vips_out";
    fs::create_directories(out);
    const std::string outPattern = (out / "%s.jpg").string();
    const int processes = Threads();
    for (auto _ : state) {
        std::vector<pid_t> children;
        for (int p = 0; p < processes; ++p) {
            std::vector<std::string> args {"vipsthumbnail", "--size", "100x80", "-o", outPattern};
            for (std::size_t i = std::size_t(p); i < files.size(); i += std::size_t(processes))
                args.push_back(files[i]);
            const pid_t child = ::fork();
            if (child == 0) {
                ::setenv("VIPS_CONCURRENCY", "1", 1);
                std::vector<char*> argv;
                for (std::string& arg : args)
                    argv.push_back(arg.data());
                argv.push_back(nullptr);
                ::execvp(argv[0], argv.data());
                ::_exit(127);
            }
            children.push_back(child);
        }
        for (pid_t child : children) {
            int status = 0;
            ::waitpid(child, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                state.SkipWithError("vipsthumbnail failed (is libvips-tools installed?)");
        }
    }
    state.counters["threads"] = processes;
}

double ThreadCpuSeconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// A capture sequence of 2,000 frames, one file every 30 ms, added by a worker thread as
// the capture list worker does, while the list is shown on the capture folder. Reports
// the share of the wall time the UI thread spent working.
void BM_CaptureSequenceUiBusy(benchmark::State& state)
{
    constexpr int kFrames = 2000;
    constexpr auto kPeriod = std::chrono::milliseconds(30);
    // The frames are hard links to the folder's JPEGs: every one a distinct path to draw,
    // without 2,000 files' worth of disk.
    const fs::path captures = BenchFolder() / "captures";
    fs::remove_all(captures);
    fs::create_directories(captures);
    const std::vector<std::string> sources = JpegFiles();
    std::vector<std::string> frames;
    for (int i = 0; i < kFrames; ++i) {
        const fs::path frame = captures / ("frame_" + std::to_string(10000 + i) + ".jpg");
        fs::create_hard_link(sources[std::size_t(i) % sources.size()], frame);
        frames.push_back(frame.string());
    }
    // Each frame is linked into place just before it is announced, as a capture writes it.
    const fs::path staged = BenchFolder() / "staged";
    fs::remove_all(staged);
    fs::rename(captures, staged);
    fs::create_directories(captures);

    for (auto _ : state) {
        ShownList shown;
        shown.list.LoadFolder(QString::fromStdString(captures.string()), 1);
        QCoreApplication::processEvents();

        // The UI thread sleeps in its event loop between events, as in the program.
        QEventLoop loop;
        const auto start = std::chrono::steady_clock::now();
        std::thread worker([&] {
            for (int i = 0; i < kFrames; ++i) {
                std::this_thread::sleep_until(start + kPeriod * (i + 1));
                const fs::path name = fs::path(frames[std::size_t(i)]).filename();
                fs::rename(staged / name, captures / name);
                shown.list.AddOrReplaceFile(QString::fromStdString(frames[std::size_t(i)]), 1);
            }
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        const double cpuBefore = ThreadCpuSeconds();
        loop.exec();
        worker.join();
        // The last refresh and its cells.
        shown.list.WaitForThumbnails(10000);
        QCoreApplication::processEvents();
        const double cpu = ThreadCpuSeconds() - cpuBefore;
        const double wall
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["ui_busy_percent"] = 100.0 * cpu / wall;
        state.counters["listed"] = shown.list.GetCount();
        state.SetIterationTime(wall);
    }
    fs::remove_all(captures);
    fs::remove_all(staged);
}

BENCHMARK(BM_FirstPageAfterLoadFolder)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AllThumbnailsPagingToTheEnd)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_VipsThumbnailReference)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CaptureSequenceUiBusy)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
