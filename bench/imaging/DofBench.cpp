// Fusing ten 5-megapixel pictures of a focus stack from their files into a JPEG file: the
// dialog's fusion (one picture and its focus map at a time beside the fused ones) against
// the same selection written directly with OpenCV calls (a mask of where the offered map
// wins, copyTo and max). Time in one run, and the peak memory of each measured in a fresh
// process of this program, also against the size of two pictures and two focus maps.
#include "bench/support/PeakMemory.h"
#include "fusion/FocusStack.h"
#include "imaging/FocusFusion.h"
#include "platform/fusion/Fuselib.h"
#include "support/SyntheticScenes.h"

#include <benchmark/benchmark.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

constexpr int kWidth = 2592;
constexpr int kHeight = 1944;
constexpr int kPictures = 10;
constexpr const char* kProgram = "imaging_dof_bench";

std::filesystem::path Folder()
{
    static const std::filesystem::path folder = std::filesystem::temp_directory_path()
        / ("imaging_dof_bench_" + std::to_string(::getpid()));
    return folder;
}

// The stack, or with `tiny` the same stack at 64 x 48 pixels: a fusion of it runs the same
// code and libraries, so what a full fusion needs beyond it is the pictures' memory.
imaging::FusionRequest Request(const std::filesystem::path& folder, bool tiny = false)
{
    imaging::FusionRequest request;
    request.folder = folder.string();
    for (int i = 0; i < kPictures; ++i)
        request.names.push_back((tiny ? "tiny" : "focus") + std::to_string(i) + ".bmp");
    request.width = tiny ? 64 : kWidth;
    request.height = tiny ? 48 : kHeight;
    request.time.tm_mon = 2;
    request.time.tm_mday = 3;
    return request;
}

void WriteStack(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    const std::vector<cv::Mat> stack = fusion_test::MakeFocusStack(
        synthetic::MakeScene(synthetic::Scene::Shapes, {kWidth, kHeight}, 3),
        {1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5, 5.5, 6});
    const imaging::FusionRequest request = Request(folder);
    const imaging::FusionRequest tiny = Request(folder, true);
    for (int i = 0; i < kPictures; ++i) {
        const cv::Mat& picture = stack[std::size_t(i)];
        cv::imwrite(request.folder + "/" + request.names[std::size_t(i)], picture);
        cv::Mat small;
        cv::resize(picture, small, cv::Size(tiny.width, tiny.height), 0, 0, cv::INTER_AREA);
        cv::imwrite(tiny.folder + "/" + tiny.names[std::size_t(i)], small);
    }
}

// Each run writes a new numbered result; they are removed so the folder stays small.
void RemoveResults(const std::filesystem::path& folder)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".jpg")
            std::filesystem::remove(entry.path());
}

int Ours(const imaging::FusionRequest& request)
{
    const std::atomic<bool> cancel {false};
    return imaging::FuseFocusStack(request, {}, cancel).status == imaging::FusionStatus::Done;
}

// The same pictures, maps, choice, finish and file with OpenCV calls only.
int WithOpenCv(const imaging::FusionRequest& request)
{
    cv::Mat fused = cv::imread(request.folder + "/" + request.names[0], cv::IMREAD_COLOR);
    cv::Mat fusedFocus;
    if (fused.empty() || ExtendDeepOfField(fused, fusedFocus) != 0)
        return 0;
    cv::Mat image;
    cv::Mat focus;
    cv::Mat wins;
    for (std::size_t i = 1; i < request.names.size(); ++i) {
        image = cv::imread(request.folder + "/" + request.names[i], cv::IMREAD_COLOR);
        if (image.size() != fused.size() || ExtendDeepOfField(image, focus) != 0)
            return 0;
        // The measure is never negative, so magnitudes are the values; NaN compares false.
        cv::compare(focus, fusedFocus, wins, cv::CMP_GE);
        image.copyTo(fused, wins);
        focus.copyTo(fusedFocus, wins);
    }
    image.release();
    focus.release();
    fusedFocus.release();
    wins.release();
    cv::Mat blurred;
    cv::GaussianBlur(fused, blurred, cv::Size(3, 3), 0, 0);
    usm(blurred, fused);
    return cv::imwrite(request.folder + "/reference.jpg", fused) ? 1 : 0;
}

constexpr double kTwoPicturesTwoMaps = 2.0 * kWidth * kHeight * 3 + 2.0 * kWidth * kHeight * 4;
double referenceSeconds = 0;
long referencePeak = 0;

template <class Fuse>
double TimeRuns(benchmark::State& state, const Fuse& fuse)
{
    const imaging::FusionRequest request = Request(Folder());
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (fuse(request) != 1)
            state.SkipWithError("the fusion failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        RemoveResults(Folder());
        state.ResumeTiming();
    }
    return seconds / double(std::max<benchmark::IterationCount>(1, state.iterations()));
}

void Report(benchmark::State& state, long peak)
{
    state.counters["peak_MB"] = double(peak) / 1e6;
    state.counters["peak_vs_2pics_2maps"] = double(peak) / kTwoPicturesTwoMaps;
}

void BM_DofOpenCvReference(benchmark::State& state)
{
    referenceSeconds = TimeRuns(state, WithOpenCv);
    referencePeak = bench::PeakBytes(kProgram, "opencv", "opencv-tiny", Folder());
    Report(state, referencePeak);
}

void BM_DofFusion(benchmark::State& state)
{
    const double seconds = TimeRuns(state, Ours);
    const long peak = bench::PeakBytes(kProgram, "ours", "ours-tiny", Folder());
    Report(state, peak);
    if (referenceSeconds > 0)
        state.counters["time_vs_opencv"] = seconds / referenceSeconds;
    if (referencePeak > 0)
        state.counters["peak_vs_opencv"] = double(peak) / double(referencePeak);
}

// The reference first: the fusion reports its ratios against it.
BENCHMARK(BM_DofOpenCvReference)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_DofFusion)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--peak-of") == 0) {
        const std::filesystem::path folder = argv[3];
        const std::string variant = argv[2];
        const bool tiny = variant.ends_with("-tiny");
        const imaging::FusionRequest request = Request(folder, tiny);
        int result = 0;
        if (variant.starts_with("ours"))
            result = Ours(request);
        else if (variant.starts_with("opencv"))
            result = WithOpenCv(request);
        bench::RecordPeak(folder, variant);
        RemoveResults(folder);
        return result == 1 ? 0 : 1;
    }
    WriteStack(Folder());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(Folder());
    return 0;
}
