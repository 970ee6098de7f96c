// Whether the sequence writer keeps up with a timed sequence: 5-megapixel stills written as
// JPEG files by the capture writer (encode, temporary file, rename into place), as files
// per second next to the 10 a second that a 100 ms interval asks for, side by side with a
// plain cv::imwrite of the same pixels as the reference.
#include "platform/cameramgr/CaptureWriter.h"
#include "platform/imagekit/CxImage.h"

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr int kWidth = 2592;
constexpr int kHeight = 1944;
constexpr double kDuePerSecond = 10.0; // one file every 100 ms

// A specimen-like picture: smooth structure with sensor-like noise, so the encoder works
// as hard as on a real frame (a flat picture would flatter both sides).
cv::Mat Specimen()
{
    cv::Mat picture(kHeight, kWidth, CV_8UC3);
    for (int y = 0; y < kHeight; ++y) {
        auto* row = picture.ptr<cv::Vec3b>(y);
        for (int x = 0; x < kWidth; ++x)
            row[x] = cv::Vec3b(std::uint8_t((x * 7 + y) / 23), std::uint8_t((x ^ y) & 0xFF),
                std::uint8_t((x * y / 97) & 0xFF));
    }
    cv::GaussianBlur(picture, picture, {9, 9}, 3.0);
    cv::Mat noise(kHeight, kWidth, CV_8UC3);
    cv::randn(noise, cv::Scalar::all(0), cv::Scalar::all(6));
    picture += noise;
    return picture;
}

std::filesystem::path Folder(const char* name)
{
    const auto folder = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

void Report(benchmark::State& state)
{
    state.counters["files_per_s"]
        = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["due_per_s"] = kDuePerSecond;
}

void BM_SequenceWriterJpeg(benchmark::State& state)
{
    const cv::Mat specimen = Specimen();
    CxImage image;
    image.Create(kWidth, kHeight, 24);
    for (int y = 0; y < kHeight; ++y)
        std::memcpy(image.GetBits() + std::size_t(y) * image.GetEffWidth(), specimen.ptr(y),
            std::size_t(kWidth) * 3);
    const auto folder = Folder("qm-bench-sequence");
    CaptureConfig config;
    config.folder = folder.string() + "/";
    config.fileName = "Bench";
    config.format = CAPTURE_FORMAT_JPG;
    config.stillFormat = CAPTURE_FORMAT_JPG;
    CaptureWriter writer(config, QImage());
    for (auto _ : state) {
        auto written = writer.WriteStill(image);
        if (!written) {
            state.SkipWithError("the still was not written");
            break;
        }
        state.PauseTiming();
        std::filesystem::remove(*written); // keep the disk from filling
        state.ResumeTiming();
    }
    Report(state);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SequenceWriterJpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_ReferenceImwriteJpeg(benchmark::State& state)
{
    const cv::Mat specimen = Specimen();
    const auto folder = Folder("qm-bench-imwrite");
    const std::string path = (folder / "Bench.jpg").string();
    for (auto _ : state) {
        if (!cv::imwrite(path, specimen)) {
            state.SkipWithError("imwrite failed");
            break;
        }
    }
    Report(state);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ReferenceImwriteJpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace

BENCHMARK_MAIN();
