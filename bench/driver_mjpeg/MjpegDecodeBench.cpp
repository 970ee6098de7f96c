// Decoding 1920 x 1080 camera frames of every kind a camera sends: the driver's decoder beside
// libjpeg-turbo on the same frame, one thread.
#include "mjpeg/MjpegDecoder.h"

#include "MjpegFixtures.h"

#include <benchmark/benchmark.h>

#include <csetjmp>
#include <jpeglib.h>

namespace {

// One frame size serves the fixtures, the destination's size and every decode call.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// The benchmark's argument picks the frame: 0 4:2:2, 1 4:2:0, 2 4:4:4, 3 grey, 4 4:2:2 with a
// restart marker after every 8 MCUs.
const std::vector<std::uint8_t>& Frame(std::int64_t kind)
{
    // Built once, on the first call, and shared by every benchmark after. The index must be 0 to
    // 4, matching the order of the options.
    static const auto frames = [] {
        const mjpeg_fixtures::CameraFrameOptions options[] = {
            {.width = kWidth, .height = kHeight, .chroma = mjpeg_fixtures::Chroma::Yuv422},
            {.width = kWidth, .height = kHeight, .chroma = mjpeg_fixtures::Chroma::Yuv420},
            {.width = kWidth, .height = kHeight, .chroma = mjpeg_fixtures::Chroma::Yuv444},
            {.width = kWidth, .height = kHeight, .chroma = mjpeg_fixtures::Chroma::Grey},
            {.width = kWidth,
                .height = kHeight,
                .chroma = mjpeg_fixtures::Chroma::Yuv422,
                .restartInterval = 8},
        };
        std::vector<std::vector<std::uint8_t>> made;
        for (const auto& option : options)
            made.push_back(mjpeg_fixtures::MakeCameraFrame(option));
        return made;
    }();
    return frames[static_cast<std::size_t>(kind)];
}

// The decoder is built once, outside the loop, so each iteration measures only DecodeMjpeg on a
// warm instance. The destination uses the decoder's own OutputStride per row. A refused frame
// marks the run without stopping the loop.
void Decoder(benchmark::State& state, MjpegDecoder::HuffmanPath path)
{
    const auto& frame = Frame(state.range(0));
    std::vector<std::uint8_t> destination(
        static_cast<std::size_t>(MjpegDecoder::OutputStride(kWidth)) * kHeight);
    MjpegDecoder decoder(path);
    for (auto _ : state) {
        const int result = decoder.DecodeMjpeg(frame, kWidth, kHeight, destination);
        if (result != MjpegDecoder::kOk)
            state.SkipWithError("frame refused");
        benchmark::DoNotOptimize(destination.data());
    }
    // The frame's compressed size, so each kind's time can be read against the bytes it decodes.
    state.counters["frame bytes"] = static_cast<double>(frame.size());
}

void BM_DriverDecoder(benchmark::State& state)
{
    Decoder(state, MjpegDecoder::HuffmanPath::Lookup);
}

void BM_DriverDecoderBitByBit(benchmark::State& state)
{
    Decoder(state, MjpegDecoder::HuffmanPath::BitByBit);
}

// base must stay the first member: the error manager pointer libjpeg hands back is cast to the
// whole struct to reach jump.
struct JumpingErrors
{
    jpeg_error_mgr base {};
    std::jmp_buf jump {};
};

// libjpeg-turbo with its default settings, writing BGR rows into one reused buffer.
void BM_Libjpeg(benchmark::State& state)
{
    const auto& frame = Frame(state.range(0));
    std::vector<std::uint8_t> destination(static_cast<std::size_t>(kWidth) * 3 * kHeight);
    for (auto _ : state) {
        // A fresh decompressor every iteration, so creating and destroying it is part of the time
        // measured.
        jpeg_decompress_struct info {};
        JumpingErrors errors;
        info.err = jpeg_std_error(&errors.base);
        // A captureless lambda, so it converts to the function pointer libjpeg wants. It jumps
        // back to the setjmp below in place of libjpeg's default error exit.
        errors.base.error_exit = [](j_common_ptr common) {
            std::longjmp(reinterpret_cast<JumpingErrors*>(common->err)->jump, 1);
        };
        // Set before jpeg_create_decompress, so an error in any later call lands here and the
        // decompressor is destroyed once.
        if (setjmp(errors.jump)) {
            jpeg_destroy_decompress(&info);
            state.SkipWithError("libjpeg refused the frame");
            break;
        }
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, frame.data(), static_cast<unsigned long>(frame.size()));
        jpeg_read_header(&info, TRUE);
        // BGR output, a libjpeg-turbo extension, puts 3 bytes per pixel. Rows are packed at kWidth
        // × 3 with no padding, unlike the driver's OutputStride.
        info.out_color_space = JCS_EXT_BGR;
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height) {
            JSAMPLE* row
                = destination.data() + static_cast<std::size_t>(info.output_scanline) * kWidth * 3;
            // One scanline per call, each into its own row of the buffer.
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(destination.data());
    }
}

// Each frame kind's reference right before the decoder on it.
void FrameKinds(benchmark::internal::Benchmark* bench)
{
    // Arguments 0 to 4: all five frame kinds.
    bench->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_Libjpeg)->Apply(FrameKinds);
BENCHMARK(BM_DriverDecoder)->Apply(FrameKinds);
// The bit-by-bit Huffman path runs only on the plain 4:2:2 frame.
BENCHMARK(BM_DriverDecoderBitByBit)->Arg(0)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
