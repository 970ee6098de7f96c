// The live re-render against two OpenCV pipelines doing the same kinds of work (tables, a
// round trip through a hue colour space for saturation, a Gaussian unsharp mask): the plain
// one and a lean one, OpenCV at its fastest; and the table-only re-render against copying
// the picture; 5 and 20 megapixels, one thread and all threads.
#include "picture/ImageManager.h"

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QApplication>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <thread>

#include <unistd.h>

namespace {

struct Size
{
    int width, height;
};

Size SizeFor(int megapixels)
{
    return megapixels == 5 ? Size {2592, 1944} : Size {5472, 3648};
}

int ThreadsFor(int arg)
{
    return arg == 0 ? int(std::max(1u, std::thread::hardware_concurrency())) : arg;
}

// A picture with smooth gradients and noise, as a microscope frame might look.
CxImage MakePicture(int megapixels)
{
    const Size size = SizeFor(megapixels);
    CxImage image;
    image.Create(size.width, size.height, 24);
    std::mt19937 random(1);
    for (int y = 0; y < size.height; ++y) {
        std::uint8_t* row = image.GetRow(y);
        for (int x = 0; x < size.width; ++x) {
            const int noise = int(random() % 16);
            row[3 * x] = std::uint8_t((x * 255 / size.width + noise) & 255);
            row[3 * x + 1] = std::uint8_t((y * 255 / size.height + noise) & 255);
            row[3 * x + 2] = std::uint8_t(((x + y) * 127 / size.width + noise) & 255);
        }
    }
    return image;
}

const CxImage& Picture(int megapixels)
{
    static std::map<int, CxImage> pictures;
    auto it = pictures.find(megapixels);
    if (it == pictures.end())
        it = pictures.emplace(megapixels, MakePicture(megapixels)).first;
    return it->second;
}

// A manager holding the picture, loaded from a BMP written once per size.
CImageManager& Manager(int megapixels)
{
    static std::map<int, std::unique_ptr<CImageManager>> managers;
    auto& slot = managers[megapixels];
    if (!slot) {
        const std::string path = (std::filesystem::temp_directory_path()
            / ("picture_bench_" + std::to_string(::getpid()) + "_" + std::to_string(megapixels)
                + ".bmp"))
                                     .string();
        CxImage(Picture(megapixels)).Save(path, ImageFormat::Bmp);
        slot.reset(CImageManager::NewInstance());
        slot->LoadImage(path.c_str(), 1);
        std::filesystem::remove(path);
    }
    return *slot;
}

void SetAllAdjustments(CImageManager& m, int brightness)
{
    m.SetBrightness(brightness);
    m.SetContrast(20);
    m.SetGamma(120);
    m.SetSaturation(40);
    m.SetSharpen(15);
    m.SetLevels(10, 240);
}

void SetTableAdjustments(CImageManager& m, int brightness)
{
    m.ResetAdjustments();
    m.SetBrightness(brightness);
    m.SetContrast(20);
    m.SetGamma(120);
    m.SetLevels(10, 240);
}

void Report(benchmark::State& state, int megapixels)
{
    const Size size = SizeFor(megapixels);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * size.width * size.height * 3);
    state.counters["threads"] = ThreadsFor(int(state.range(1)));
}

void BM_FullReRender(benchmark::State& state)
{
    const int mp = int(state.range(0));
    CImageManager& m = Manager(mp);
    m.SetRenderThreads(ThreadsFor(int(state.range(1))));
    int brightness = 10;
    // One run first: fresh buffers fault their pages in once, which is not the steady state.
    SetAllAdjustments(m, 12);
    m.ApplyPendingAdjustments();
    for (auto _ : state) {
        SetAllAdjustments(m, brightness ^= 1); // a changed request, as a dragged slider gives
        benchmark::DoNotOptimize(m.ApplyPendingAdjustments());
    }
    Report(state, mp);
}

// The same kinds of work through OpenCV: one table for brightness, contrast and gamma, a
// BGR -> HLS -> BGR round trip with a table on S, a Gaussian unsharp mask, the levels table.
void BM_OpenCvReference(benchmark::State& state)
{
    const int mp = int(state.range(0));
    cv::setNumThreads(ThreadsFor(int(state.range(1))));
    CxImage source(Picture(mp));
    const cv::Mat src = source.GetMatView();
    cv::Mat tone(1, 256, CV_8U), saturation(1, 256, CV_8UC3), levels(1, 256, CV_8U);
    for (int v = 0; v < 256; ++v) {
        const double lit = std::clamp(10 + 128 + 1.2 * (v - 128) + 0.5, 0.0, 255.0);
        tone.at<std::uint8_t>(v)
            = cv::saturate_cast<std::uint8_t>(255.0 * std::pow(lit / 255.0, 1.0 / 1.2));
        saturation.at<cv::Vec3b>(v)
            = {std::uint8_t(v), std::uint8_t(v), cv::saturate_cast<std::uint8_t>(v + 40)};
        levels.at<std::uint8_t>(v) = cv::saturate_cast<std::uint8_t>((v - 10) * 255.0 / 230.0);
    }
    cv::Mat toned, hls, blurred, sharpened, out;
    const double strength = 1.5;
    auto run = [&] {
        cv::LUT(src, tone, toned);
        cv::cvtColor(toned, hls, cv::COLOR_BGR2HLS_FULL);
        cv::LUT(hls, saturation, hls);
        cv::cvtColor(hls, toned, cv::COLOR_HLS2BGR_FULL);
        cv::GaussianBlur(toned, blurred, cv::Size(11, 11), strength);
        cv::addWeighted(toned, 1.0 + strength, blurred, -strength, 0, sharpened);
        cv::LUT(sharpened, levels, out);
    };
    run(); // allocates the intermediate pictures once
    for (auto _ : state) {
        run();
        benchmark::DoNotOptimize(out.data);
    }
    Report(state, mp);
}

// The same kinds of work as OpenCV does them fastest: one table for brightness, contrast and
// gamma, a BGR -> HSV -> BGR round trip with a saturating add on the S plane only (no
// three-channel table), a Gaussian unsharp mask, the levels table.
void BM_OpenCvLeanReference(benchmark::State& state)
{
    const int mp = int(state.range(0));
    cv::setNumThreads(ThreadsFor(int(state.range(1))));
    CxImage source(Picture(mp));
    const cv::Mat src = source.GetMatView();
    cv::Mat tone(1, 256, CV_8U), levels(1, 256, CV_8U);
    for (int v = 0; v < 256; ++v) {
        const double lit = std::clamp(10 + 128 + 1.2 * (v - 128) + 0.5, 0.0, 255.0);
        tone.at<std::uint8_t>(v)
            = cv::saturate_cast<std::uint8_t>(255.0 * std::pow(lit / 255.0, 1.0 / 1.2));
        levels.at<std::uint8_t>(v) = cv::saturate_cast<std::uint8_t>((v - 10) * 255.0 / 230.0);
    }
    cv::Mat toned, hsv, blurred, sharpened, out;
    const double strength = 1.5;
    const cv::Scalar saturation(0, 40, 0);
    auto run = [&] {
        cv::LUT(src, tone, toned);
        cv::cvtColor(toned, hsv, cv::COLOR_BGR2HSV_FULL);
        cv::add(hsv, saturation, hsv); // saturating, channel by channel
        cv::cvtColor(hsv, toned, cv::COLOR_HSV2BGR_FULL);
        cv::GaussianBlur(toned, blurred, cv::Size(11, 11), strength);
        cv::addWeighted(toned, 1.0 + strength, blurred, -strength, 0, sharpened);
        cv::LUT(sharpened, levels, out);
    };
    run(); // allocates the intermediate pictures once
    for (auto _ : state) {
        run();
        benchmark::DoNotOptimize(out.data);
    }
    Report(state, mp);
}

void BM_TableReRender(benchmark::State& state)
{
    const int mp = int(state.range(0));
    CImageManager& m = Manager(mp);
    m.SetRenderThreads(ThreadsFor(int(state.range(1))));
    int brightness = 10;
    SetTableAdjustments(m, 12);
    m.ApplyPendingAdjustments();
    for (auto _ : state) {
        SetTableAdjustments(m, brightness ^= 1);
        benchmark::DoNotOptimize(m.ApplyPendingAdjustments());
    }
    Report(state, mp);
}

// Copying the picture into one of the same size (the buffer is reused), as a re-render
// that changed nothing would.
void BM_CopyPicture(benchmark::State& state)
{
    const int mp = int(state.range(0));
    const CxImage& source = Picture(mp);
    CxImage target(source);
    target.Copy(source);
    for (auto _ : state) {
        target.Copy(source);
        benchmark::DoNotOptimize(target.GetBits());
    }
    Report(state, mp);
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"MP", "threads"});
    for (int mp : {5, 20})
        for (int threads : {1, 0}) // 0: all cores
            b->Args({mp, threads});
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
}

BENCHMARK(BM_FullReRender)->Apply(Sizes);
BENCHMARK(BM_OpenCvReference)->Apply(Sizes);
BENCHMARK(BM_OpenCvLeanReference)->Apply(Sizes);
BENCHMARK(BM_TableReRender)->Apply(Sizes);
BENCHMARK(BM_CopyPicture)->Apply(Sizes);

} // namespace

int main(int argc, char** argv)
{
    // The manager's message boxes and file dialogs need an application object.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
