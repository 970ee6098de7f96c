// The HDR average of three 5-megapixel exposures, file to file: the image manager's
// streamed average against the same arithmetic written with OpenCV calls (cvtColor into
// a luma and colour difference space, addWeighted for the mean). Time in one run, and the
// peak memory of each measured in a fresh process of this program.
#include "bench/support/PeakMemory.h"
#include "picture/ImageManager.h"

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <QCoreApplication>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include <unistd.h>

namespace {

constexpr int kWidth = 2592;
constexpr int kHeight = 1944;
constexpr const char* kProgram = "picture_hdr_bench";

std::filesystem::path Folder()
{
    static const std::filesystem::path folder = std::filesystem::temp_directory_path()
        / ("picture_hdr_bench_" + std::to_string(::getpid()));
    return folder;
}

ImageFileSet Files(const std::filesystem::path& folder, const char* output)
{
    ImageFileSet set;
    set.output = (folder / output).string();
    for (int i = 0; i < 3; ++i)
        set.files.push_back((folder / ("exposure" + std::to_string(i) + ".bmp")).string());
    return set;
}

// Three exposures of one smooth scene with noise, darker to brighter.
void WriteExposures(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    const ImageFileSet set = Files(folder, "unused.bmp");
    std::mt19937 random(1);
    for (int i = 0; i < 3; ++i) {
        cv::Mat image(kHeight, kWidth, CV_8UC3);
        for (int y = 0; y < kHeight; ++y) {
            auto* row = image.ptr<std::uint8_t>(y);
            for (int x = 0; x < kWidth; ++x) {
                const int base = (x * 160 / kWidth + y * 60 / kHeight) * (i + 2) / 3;
                for (int c = 0; c < 3; ++c)
                    row[3 * x + c]
                        = cv::saturate_cast<std::uint8_t>(base + c * 20 + int(random() % 12));
            }
        }
        cv::imwrite(set.files[std::size_t(i)], image);
    }
}

int Ours(const ImageFileSet& set)
{
    CImageManager* manager = CImageManager::NewInstance();
    const int result = manager->AverageExposuresHdr(&set);
    CImageManager::DeleteInstance(manager);
    return result;
}

// The same arithmetic as whole-picture float matrices through OpenCV.
int WithOpenCv(const ImageFileSet& set)
{
    cv::Mat exposures[3];
    for (int i = 0; i < 3; ++i) {
        exposures[i] = cv::imread(set.files[std::size_t(i)], cv::IMREAD_COLOR);
        if (exposures[i].empty() || exposures[i].size() != exposures[0].size())
            return 0;
    }
    cv::Mat yuv[3];
    for (int i = 0; i < 3; ++i) {
        exposures[i].convertTo(yuv[i], CV_32FC3);
        cv::cvtColor(yuv[i], yuv[i], cv::COLOR_RGB2YUV);
    }
    cv::Mat mean;
    cv::addWeighted(yuv[0], 1.0 / 3, yuv[1], 1.0 / 3, 0, mean);
    cv::addWeighted(mean, 1.0, yuv[2], 1.0 / 3, 0, mean);
    cv::cvtColor(mean, mean, cv::COLOR_YUV2RGB);
    cv::Mat result;
    mean.convertTo(result, CV_8UC3);
    return cv::imwrite(set.output, result) ? 1 : 0;
}

double referenceSeconds = 0;
long referencePeak = 0;

template <class Average>
double TimeRuns(benchmark::State& state, const char* output, const Average& average)
{
    const ImageFileSet set = Files(Folder(), output);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (average(set) != 1)
            state.SkipWithError("the average failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Ours writes a new file and would take the next number each run; the reference
        // replaces it. Removed outside the timing, so each run writes the same name.
        std::error_code error;
        std::filesystem::remove(set.output, error);
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kWidth * kHeight);
    return seconds / double(std::max<benchmark::IterationCount>(1, state.iterations()));
}

void BM_HdrOpenCvReference(benchmark::State& state)
{
    referenceSeconds = TimeRuns(state, "reference.bmp", WithOpenCv);
    referencePeak = bench::PeakBytes(kProgram, "opencv", "none", Folder());
    state.counters["peak_MB"] = double(referencePeak) / 1e6;
}

void BM_HdrStreamed(benchmark::State& state)
{
    const double seconds = TimeRuns(state, "hdr_image.bmp", Ours);
    const long peak = bench::PeakBytes(kProgram, "ours", "none", Folder());
    state.counters["peak_MB"] = double(peak) / 1e6;
    if (referenceSeconds > 0)
        state.counters["time_vs_opencv"] = seconds / referenceSeconds;
    if (referencePeak > 0)
        state.counters["peak_vs_opencv"] = double(peak) / double(referencePeak);
}

// The reference first: the streamed run reports its ratios against it.
BENCHMARK(BM_HdrOpenCvReference)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HdrStreamed)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--peak-of") == 0) {
        const std::filesystem::path folder = argv[3];
        const ImageFileSet set = Files(folder, "peak.bmp");
        const std::string variant = argv[2];
        int result = 1;
        if (variant == "ours")
            result = Ours(set);
        else if (variant == "opencv")
            result = WithOpenCv(set);
        bench::RecordPeak(folder, variant);
        return result == 1 ? 0 : 1;
    }
    WriteExposures(Folder());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(Folder());
    return 0;
}
