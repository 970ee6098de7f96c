// The imaging kit side by side with its references, at 5 megapixels (2592 x 1944) on one
// thread: file loads and saves against the codec libraries called directly, the colour
// operations and resampling against their OpenCV equivalents.
#include "platform/imagekit/CxImage.h"
#include "platform/imagekit/TableLookup.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <png.h>
#include <tiffio.h>
#include <turbojpeg.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

namespace {

// The save references hand kWidth and kHeight straight to the codec libraries, so they must stay
// equal to the size Picture is created with; each 24-bit row carries 3 * 2592 = 7776 bytes of
// pixel data.
constexpr int kWidth = 2592;
constexpr int kHeight = 1944;

// A camera-like picture: smooth shading, some texture and noise, so codecs work as on
// real captures.
const CxImage& Picture()
{
    // Built once, on the first call, and shared by every benchmark; those that change pixels work
    // on their own copy.
    static const CxImage picture = [] {
        CxImage image;
        image.Create(kWidth, kHeight, 24);
        // A fixed seed gives the same bytes in every run, so every file written from the picture
        // has the same content.
        std::mt19937 random(3);
        for (int y = 0; y < kHeight; ++y) {
            std::uint8_t* row = image.GetRow(y);
            for (int x = 0; x < kWidth; ++x) {
                // sin times cos lies in [-1, 1], so shade lies in [0, 1]; at x = 0 the sine is 0
                // and shade is 0.5.
                const double shade = 0.5 + 0.5 * std::sin(x * 0.004) * std::cos(y * 0.003);
                // random() % 9 gives 0 to 8, so noise runs from -4 to 4.
                const int noise = int(random() % 9) - 4;
                // Byte 0 of each pixel is blue, as the BGR calls below read it. With shade 0 and
                // noise -4 the sum is -4, which the clamp raises to 0.
                row[3 * x] = std::uint8_t(std::clamp(int(200 * shade) + noise, 0, 255));
                // The x % 64 ramp, 0 to 63 and repeating, adds horizontal texture to the middle
                // channel.
                row[3 * x + 1]
                    = std::uint8_t(std::clamp(int(160 * shade + (x % 64)) + noise, 0, 255));
                // The third channel falls as shade rises, from 210 down to 90 before noise.
                row[3 * x + 2]
                    = std::uint8_t(std::clamp(int(90 + 120 * (1 - shade)) + noise, 0, 255));
            }
        }
        // Returned by value into the static, so the lambda runs only once.
        return image;
    }();
    return picture;
}

// Returns the path of picture.<extension> in the temporary folder, writing the picture in that
// format only if no such file exists yet; a file already present is used as it is.
std::string File(const char* extension)
{
    // The folder is made once per process, on the first call.
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / "imagekit_bench";
        std::filesystem::create_directories(path);
        return path;
    }();
    const std::string path = (folder / (std::string("picture.") + extension)).string();
    // The existence check keeps the write out of every timing after the first call. The save
    // benchmarks append a suffix, such as picture.jpg.out.jpg, so they never replace the file the
    // loads read.
    if (!std::filesystem::exists(path)) {
        // Saving works on a copy, so the shared picture is never handed to a saver.
        CxImage copy = Picture();
        copy.Save(path, CxImage::GetTypeIdFromName(extension));
    }
    return path;
}

// Reads a whole file by seeking to its end for the size and then back to the start; a short read
// returns an empty vector.
std::vector<std::uint8_t> ReadAll(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    std::vector<std::uint8_t> bytes(std::size_t(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
        bytes.clear();
    std::fclose(f);
    return bytes;
}

// OpenCV would otherwise spread its functions over several cores, while the kit side runs on one.
void SingleThread()
{
    cv::setNumThreads(1);
}

// ---------------------------------------------------------------- loads

void BM_LoadJpeg_Kit(benchmark::State& state)
{
    const std::string path = File("jpg");
    for (auto _ : state) {
        CxImage image;
        image.Load(path, ImageFormat::Jpeg);
        benchmark::DoNotOptimize(image.GetBits());
    }
}

void BM_LoadJpeg_LibjpegTurbo(benchmark::State& state)
{
    const std::string path = File("jpg");
    tjhandle handle = tjInitDecompress();
    for (auto _ : state) {
        // The file is read inside the loop, so the reference pays for file input just as the kit's
        // Load from a path does.
        const auto bytes = ReadAll(path);
        // sub and space receive the subsampling and colour space; the call needs them, but nothing
        // here uses them.
        int width = 0, height = 0, sub = 0, space = 0;
        tjDecompressHeader3(handle, bytes.data(), bytes.size(), &width, &height, &sub, &space);
        // Rows are packed at 3 * width bytes, the same pitch passed to tjDecompress2, and pixels
        // come out in blue-first order.
        std::vector<std::uint8_t> pixels(std::size_t(width) * height * 3);
        tjDecompress2(handle, bytes.data(), bytes.size(), pixels.data(), width, width * 3, height,
            TJPF_BGR, 0);
        benchmark::DoNotOptimize(pixels.data());
    }
    tjDestroy(handle);
}

void BM_LoadPng_Kit(benchmark::State& state)
{
    const std::string path = File("png");
    for (auto _ : state) {
        CxImage image;
        image.Load(path, ImageFormat::Png);
        benchmark::DoNotOptimize(image.GetBits());
    }
}

void BM_LoadPng_Libpng(benchmark::State& state)
{
    const std::string path = File("png");
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        // With null error arguments, libpng uses its own default error handling.
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, f);
        png_read_info(png, info);
        const png_uint_32 width = png_get_image_width(png, info),
                          height = png_get_image_height(png, info);
        // This makes libpng deliver the samples blue-first, the kit's byte order.
        png_set_bgr(png);
        std::vector<std::uint8_t> pixels(std::size_t(width) * height * 3);
        // Each row pointer points into one contiguous buffer, so the decoded picture is packed
        // like the libjpeg-turbo result.
        std::vector<png_bytep> rows(height);
        for (png_uint_32 y = 0; y < height; ++y)
            rows[y] = pixels.data() + std::size_t(y) * width * 3;
        png_read_image(png, rows.data());
        // Passing null for the info skips keeping anything that follows the image data.
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        benchmark::DoNotOptimize(pixels.data());
    }
}

void BM_LoadTiff_Kit(benchmark::State& state)
{
    const std::string path = File("tif");
    for (auto _ : state) {
        CxImage image;
        image.Load(path, ImageFormat::Tiff);
        benchmark::DoNotOptimize(image.GetBits());
    }
}

void BM_LoadTiff_Libtiff(benchmark::State& state)
{
    const std::string path = File("tif");
    for (auto _ : state) {
        // Each row is decoded with TIFFReadScanline into the packed buffer at y * width * 3.
        TIFF* tif = TIFFOpen(path.c_str(), "r");
        std::uint32_t width = 0, height = 0;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
        std::vector<std::uint8_t> pixels(std::size_t(width) * height * 3);
        for (std::uint32_t y = 0; y < height; ++y)
            TIFFReadScanline(tif, pixels.data() + std::size_t(y) * width * 3, y, 0);
        TIFFClose(tif);
        benchmark::DoNotOptimize(pixels.data());
    }
}

// The uncompressed formats hold the same raw bytes (PNM in red-first order), so they load
// as fast as BMP, which is one copy a row.
void BM_LoadBmp_Kit(benchmark::State& state)
{
    const std::string path = File("bmp");
    for (auto _ : state) {
        CxImage image;
        image.Load(path, ImageFormat::Bmp);
        benchmark::DoNotOptimize(image.GetBits());
    }
}

void BM_LoadTga_Kit(benchmark::State& state)
{
    const std::string path = File("tga");
    for (auto _ : state) {
        CxImage image;
        image.Load(path, ImageFormat::Tga);
        benchmark::DoNotOptimize(image.GetBits());
    }
}

void BM_LoadPnm_Kit(benchmark::State& state)
{
    const std::string path = File("ppm");
    for (auto _ : state) {
        CxImage image;
        image.Load(path, ImageFormat::Pnm);
        benchmark::DoNotOptimize(image.GetBits());
    }
}

// ---------------------------------------------------------------- saves

void BM_SaveJpeg_Kit(benchmark::State& state)
{
    // The kit saves a copy; the reference below reads the shared picture through a const
    // reference.
    CxImage image = Picture();
    const std::string path = File("jpg") + ".out.jpg";
    for (auto _ : state)
        benchmark::DoNotOptimize(image.Save(path, ImageFormat::Jpeg));
}

void BM_SaveJpeg_LibjpegTurbo(benchmark::State& state)
{
    const CxImage& image = Picture();
    const std::string path = File("jpg") + ".ref.jpg";
    tjhandle handle = tjInitCompress();
    for (auto _ : state) {
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        // The pitch comes from GetEffWidth rather than 3 * kWidth, so any row padding the kit
        // keeps is skipped. With buffer null, the library allocates the output, which tjFree
        // releases on every run.
        tjCompress2(handle, image.GetBits(), kWidth, int(image.GetEffWidth()), kHeight, TJPF_BGR,
            &buffer, &size, TJSAMP_420, 90, 0);
        // Writing the file is inside the timing, so the reference pays for file output just as the
        // kit's Save does.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(buffer, 1, size, f);
        std::fclose(f);
        tjFree(buffer);
    }
    tjDestroy(handle);
}

void BM_SavePng_Kit(benchmark::State& state)
{
    CxImage image = Picture();
    const std::string path = File("png") + ".out.png";
    for (auto _ : state)
        benchmark::DoNotOptimize(image.Save(path, ImageFormat::Png));
}

void BM_SavePng_Libpng(benchmark::State& state)
{
    const CxImage& image = Picture();
    const std::string path = File("png") + ".ref.png";
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, f);
        // The header declares red-first RGB; png_set_bgr below makes libpng accept blue-first rows
        // instead, so the picture's rows go out without a copy.
        png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
            PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_compression_level(png, 6);
        png_write_info(png, info);
        png_set_bgr(png);
        for (int y = 0; y < kHeight; ++y)
            png_write_row(png, image.GetRow(y));
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
    }
}

void BM_SaveTiff_Kit(benchmark::State& state)
{
    CxImage image = Picture();
    const std::string path = File("tif") + ".out.tif";
    for (auto _ : state)
        benchmark::DoNotOptimize(image.Save(path, ImageFormat::Tiff));
}

void BM_SaveTiff_Libtiff(benchmark::State& state)
{
    const CxImage& image = Picture();
    const std::string path = File("tif") + ".ref.tif";
    // The row buffer is allocated once, outside the timed loop.
    std::vector<std::uint8_t> line(std::size_t(kWidth) * 3);
    for (auto _ : state) {
        TIFF* tif = TIFFOpen(path.c_str(), "w");
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        // Passing 0 lets libtiff choose how many rows go in each strip.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
        for (int y = 0; y < kHeight; ++y) {
            const std::uint8_t* in = image.GetRow(y);
            for (int x = 0; x < kWidth; ++x) {
                // PHOTOMETRIC_RGB wants red first, so bytes 0 and 2 are swapped into line; a pixel
                // stored as (100, 150, 180) is written as (180, 150, 100).
                line[3 * std::size_t(x)] = in[3 * x + 2];
                line[3 * std::size_t(x) + 1] = in[3 * x + 1];
                line[3 * std::size_t(x) + 2] = in[3 * x];
            }
            TIFFWriteScanline(tif, line.data(), std::uint32_t(y), 0);
        }
        TIFFClose(tif);
    }
}

// ---------------------------------------------------------------- colour operations

void BM_Light_Kit(benchmark::State& state)
{
    // Light is applied to the same copy again and again; nothing resets it between runs.
    SingleThread();
    CxImage image = Picture();
    for (auto _ : state)
        benchmark::DoNotOptimize(image.Light(20, 10));
}

void BM_Gamma_Kit(benchmark::State& state)
{
    SingleThread();
    CxImage image = Picture();
    for (auto _ : state)
        benchmark::DoNotOptimize(image.Gamma(1.5f));
}

// The table of Light(20, 10), applied by OpenCV.
void BM_LightGamma_CvLut(benchmark::State& state)
{
    SingleThread();
    CxImage image = Picture();
    cv::Mat mat = image.GetMatView();
    // Entry v is trunc(148 + 1.1 * (v - 128) + 0.5), saturated to 0..255: v = 128 gives 148, v = 0
    // gives 7.7 and so 7, and v = 255 gives 288.2, which saturates to 255.
    cv::Mat lut(1, 256, CV_8U);
    for (int v = 0; v < 256; ++v)
        lut.at<std::uint8_t>(v)
            = cv::saturate_cast<std::uint8_t>(std::trunc(20 + 128 + 1.1 * (v - 128) + 0.5));
    for (auto _ : state) {
        // With the source and destination the same Mat, the table is applied in place on every
        // run.
        cv::LUT(mat, lut, mat);
        benchmark::DoNotOptimize(mat.data);
    }
}

// The look-up under Light and Gamma on the picture's bytes, against its plain reference.
void BM_TableLookUp_Kit(benchmark::State& state)
{
    CxImage image = Picture();
    // The table 255 - v inverts each byte, and two passes restore the original, so the data
    // alternates between two fixed states and needs no reset.
    std::uint8_t table[256];
    for (int v = 0; v < 256; ++v)
        table[v] = std::uint8_t(255 - v);
    for (auto _ : state) {
        // The source and destination are the same buffer of GetSize bytes, the whole image.
        imagekit::LookUp(image.GetBits(), image.GetBits(), image.GetSize(), table);
        benchmark::DoNotOptimize(image.GetBits());
    }
}

void BM_TableLookUp_Portable(benchmark::State& state)
{
    CxImage image = Picture();
    std::uint8_t table[256];
    for (int v = 0; v < 256; ++v)
        table[v] = std::uint8_t(255 - v);
    for (auto _ : state) {
        // The same call as above, with the portable path forced instead of the level chosen by
        // default.
        imagekit::LookUp(image.GetBits(), image.GetBits(), image.GetSize(), table,
            imagekit::SimdLevel::Portable);
        benchmark::DoNotOptimize(image.GetBits());
    }
}

void BM_Saturate_Kit(benchmark::State& state)
{
    SingleThread();
    const CxImage& source = Picture();
    CxImage image = source;
    for (auto _ : state) {
        // Saturate changes the image, so the source is copied back with the timing paused, and
        // every run starts from the same picture.
        state.PauseTiming();
        image.Copy(source);
        state.ResumeTiming();
        benchmark::DoNotOptimize(image.Saturate(40, 1));
    }
}

// HSV round trip with the same saturation change on the S channel.
void BM_Saturate_CvHsvRoundTrip(benchmark::State& state)
{
    SingleThread();
    const CxImage& source = Picture();
    CxImage image = source;
    cv::Mat mat = image.GetMatView();
    cv::Mat hsv;
    for (auto _ : state) {
        state.PauseTiming();
        image.Copy(source);
        state.ResumeTiming();
        // The _FULL conversion spreads hue over 0..255 rather than 0..179, keeping all three
        // channels full bytes.
        cv::cvtColor(mat, hsv, cv::COLOR_BGR2HSV_FULL);
        for (int y = 0; y < hsv.rows; ++y) {
            std::uint8_t* p = hsv.ptr<std::uint8_t>(y);
            for (int x = 0; x < hsv.cols; ++x)
                p[3 * x + 1] = cv::saturate_cast<std::uint8_t>(p[3 * x + 1] + 40);
        }
        cv::cvtColor(hsv, mat, cv::COLOR_HSV2BGR_FULL);
        benchmark::DoNotOptimize(mat.data);
    }
}

void BM_Resample_Kit(benchmark::State& state)
{
    SingleThread();
    CxImage image = Picture();
    // range(0) is the resampling mode registered with Arg below.
    const int mode = int(state.range(0));
    for (auto _ : state) {
        CxImage out;
        // The target is 1303 x 977 (2592 / 2 + 7 and 1944 / 2 + 5), so the scale is close to 1/2
        // but not exactly 1/2.
        image.Resample(kWidth / 2 + 7, kHeight / 2 + 5, mode, &out);
        benchmark::DoNotOptimize(out.GetBits());
    }
}

void BM_Resample_CvResize(benchmark::State& state)
{
    SingleThread();
    CxImage image = Picture();
    // Only the two kit modes are registered, so every mode other than nearest maps to linear.
    const int interpolation
        = state.range(0) == CxImage::kResampleNearest ? cv::INTER_NEAREST : cv::INTER_LINEAR;
    for (auto _ : state) {
        // The output Mat is created fresh each run, as the kit's output image is.
        cv::Mat out;
        cv::resize(image.GetMatView(), out, cv::Size(kWidth / 2 + 7, kHeight / 2 + 5), 0, 0,
            interpolation);
        benchmark::DoNotOptimize(out.data);
    }
}

} // namespace

// Results are reported in milliseconds; with no other settings, each benchmark runs
// single-threaded as far as the library is concerned, with iteration counts chosen by the library.
BENCHMARK(BM_LoadJpeg_Kit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadJpeg_LibjpegTurbo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPng_Kit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPng_Libpng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTiff_Kit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTiff_Libtiff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBmp_Kit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTga_Kit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPnm_Kit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveJpeg_Kit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveJpeg_LibjpegTurbo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePng_Kit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePng_Libpng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveTiff_Kit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveTiff_Libtiff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Light_Kit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gamma_Kit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LightGamma_CvLut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableLookUp_Kit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableLookUp_Portable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Saturate_Kit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Saturate_CvHsvRoundTrip)->Unit(benchmark::kMillisecond);
// Each Arg registers a separate run whose range(0) is that mode.
BENCHMARK(BM_Resample_Kit)
    ->Arg(CxImage::kResampleNearest)
    ->Arg(CxImage::kResampleBilinear)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resample_CvResize)
    ->Arg(CxImage::kResampleNearest)
    ->Arg(CxImage::kResampleBilinear)
    ->Unit(benchmark::kMillisecond);

// This defines main, which parses the benchmark library's command-line flags and runs every
// registered benchmark in registration order.
BENCHMARK_MAIN();
