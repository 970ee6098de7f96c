// The driver's MJPEG decoder: camera frames of every kind against libjpeg-turbo, exact colours,
// row layout, restarts, and every fault leaving the destination untouched.
#include "mjpeg/MjpegDecoder.h"

#include "FlatFrame.h"
#include "MjpegFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace mjpeg_fixtures;

namespace {

constexpr std::uint8_t kSentinel = 0xA5;
using Path = MjpegDecoder::HuffmanPath;
using ostrelin::KernelLevel;

// Every kernel level this processor runs, lowest first.
std::vector<KernelLevel> RunnableLevels()
{
    std::vector<KernelLevel> levels;
    for (const KernelLevel level :
        {KernelLevel::Portable, KernelLevel::Sse2, KernelLevel::Avx2, KernelLevel::Wide})
        if (level <= ostrelin::BestKernelLevel())
            levels.push_back(level);
    return levels;
}

std::string LevelName(KernelLevel level)
{
    switch (level) {
    case KernelLevel::Portable:
        return "portable";
    case KernelLevel::Sse2:
        return "SSE2";
    case KernelLevel::Avx2:
        return "AVX2";
    case KernelLevel::Wide:
        return "wide";
    }
    return "?";
}

struct Decoded
{
    int result = -1;
    std::vector<std::uint8_t> destination;
};

Decoded Decode(std::span<const std::uint8_t> frame, int frameWidth, int frameHeight,
    Path path = Path::Lookup, std::size_t destinationSize = 0,
    KernelLevel level = ostrelin::BestKernelLevel())
{
    Decoded decoded;
    if (destinationSize == 0)
        destinationSize
            = static_cast<std::size_t>(MjpegDecoder::OutputStride(frameWidth)) * frameHeight;
    decoded.destination.assign(destinationSize, kSentinel);
    MjpegDecoder decoder(path, level);
    decoded.result = decoder.DecodeMjpeg(frame, frameWidth, frameHeight, decoded.destination);
    return decoded;
}

bool Untouched(const std::vector<std::uint8_t>& destination)
{
    return std::all_of(
        destination.begin(), destination.end(), [](std::uint8_t b) { return b == kSentinel; });
}

std::uint64_t Fnv1a(std::span<const std::uint8_t> bytes)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (auto b : bytes)
        hash = (hash ^ b) * 1099511628211ull;
    return hash;
}

// Pixel (x, y) of the picture, y = 0 the top row, from a bottom-up destination.
const std::uint8_t* PixelAt(
    const std::vector<std::uint8_t>& destination, int frameWidth, int imageHeight, int x, int y)
{
    const auto stride = static_cast<std::size_t>(MjpegDecoder::OutputStride(frameWidth));
    return destination.data() + static_cast<std::size_t>(imageHeight - 1 - y) * stride
        + 3 * static_cast<std::size_t>(x);
}

double Psnr(const Picture& reference, const std::vector<std::uint8_t>& destination)
{
    double squares = 0;
    for (int y = 0; y < reference.height; ++y) {
        const std::uint8_t* row = PixelAt(destination, reference.width, reference.height, 0, y);
        for (int i = 0; i < reference.width * 3; ++i) {
            const double difference
                = row[i] - reference.bgr[static_cast<std::size_t>(y * reference.width * 3 + i)];
            squares += difference * difference;
        }
    }
    const double mse = squares / (reference.width * reference.height * 3.0);
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

struct FixtureCase
{
    const char* name;
    CameraFrameOptions options;
    std::uint64_t checksum;
};

} // namespace

// Every kind of frame a camera sends (no Huffman tables, AVI1 and APP2 blocks in front) decodes
// on both Huffman paths and at every kernel level to the same bytes, close to libjpeg-turbo's
// picture, with the padding of each row left alone.
TEST(MjpegDecoder, DecodesEveryCameraFrameKindCloseToLibjpeg)
{
    const FixtureCase cases[] = {
        {"4:2:0", {.width = 160, .height = 120, .chroma = Chroma::Yuv420}, 0xaa2322e3f380278dull},
        {"4:2:2", {.width = 160, .height = 120, .chroma = Chroma::Yuv422}, 0x52f7e7385fdb3705ull},
        {"4:4:4", {.width = 160, .height = 120, .chroma = Chroma::Yuv444}, 0x550f6fc24324d378ull},
        {"grey", {.width = 160, .height = 120, .chroma = Chroma::Grey}, 0xc73f52ced588a182ull},
        {"4:2:2, restart every MCU",
            {.width = 160, .height = 120, .chroma = Chroma::Yuv422, .restartInterval = 1},
            0x52f7e7385fdb3705ull},
        {"4:2:0, odd size, restart every 7",
            {.width = 61, .height = 37, .chroma = Chroma::Yuv420, .restartInterval = 7},
            0x8c747424478ecda2ull},
        {"4:4:4 with its Huffman tables, quality 97",
            {.width = 90,
                .height = 50,
                .chroma = Chroma::Yuv444,
                .quality = 97,
                .keepHuffmanTables = true},
            0xab6e74f1ef813906ull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto frame = MakeCameraFrame(c.options);
        ASSERT_FALSE(frame.empty());
        const int width = c.options.width;
        const int height = c.options.height;

        const auto fast = Decode(frame, width, height, Path::Lookup);
        const auto plain = Decode(frame, width, height, Path::BitByBit);
        ASSERT_EQ(fast.result, MjpegDecoder::kOk);
        ASSERT_EQ(plain.result, MjpegDecoder::kOk);
        EXPECT_TRUE(fast.destination == plain.destination);
        EXPECT_EQ(Fnv1a(fast.destination), c.checksum) << std::hex << Fnv1a(fast.destination);
        for (const KernelLevel level : RunnableLevels()) {
            const auto lowered = Decode(frame, width, height, Path::Lookup, 0, level);
            ASSERT_EQ(lowered.result, MjpegDecoder::kOk) << LevelName(level);
            EXPECT_TRUE(lowered.destination == plain.destination) << LevelName(level);
        }

        Picture reference;
        ASSERT_TRUE(DecodeWithLibjpeg(frame, reference));
        EXPECT_GT(Psnr(reference, fast.destination), 35.0);

        const auto stride = static_cast<std::size_t>(MjpegDecoder::OutputStride(width));
        for (int row = 0; row < height; ++row) {
            for (std::size_t i = static_cast<std::size_t>(width) * 3; i < stride; ++i)
                ASSERT_EQ(fast.destination[row * stride + i], kSentinel) << "row " << row;
        }
        if (c.options.chroma == Chroma::Grey) {
            for (std::size_t row = 0; row < static_cast<std::size_t>(height); ++row)
                for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
                    const auto* pixel = &fast.destination[row * stride + 3 * x];
                    ASSERT_TRUE(pixel[0] == pixel[1] && pixel[1] == pixel[2]);
                }
        }
    }
}

// Flat blocks give known Y, Cb, Cr samples, so the system's own colour coefficients show exactly,
// at every kernel level.
TEST(MjpegDecoder, ConvertsKnownSamplesWithTheSystemsCoefficients)
{
    struct Case
    {
        const char* name;
        int components;
        std::array<int, 3> levels; // luminance before its +128 shift, Cb, Cr
        std::array<int, 3> bgr;
    };
    const Case cases[] = {
        {"Y 0, Cb 100, Cr 0", 3, {-128, 100, 0}, {160, 0, 7}},
        {"Y 128, Cb 0, Cr 50", 3, {0, 0, 50}, {122, 85, 199}},
        {"no chroma stays grey", 3, {-51, 0, 0}, {77, 77, 77}},
        // Its frame header claims 2x2 sampling, which a one-component scan ignores.
        {"one component", 1, {72, 0, 0}, {200, 200, 200}},
        {"luminance above 255 clamps", 1, {255, 0, 0}, {255, 255, 255}},
        {"strong chroma clamps", 3, {0, -256, 255}, {0, 67, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlatFrameOptions options;
        options.width = 16;
        options.height = 16;
        options.components = c.components;
        options.sampling = {0x22, 0x11, 0x11};
        options.levelAt = [&](int, int) { return c.levels; };
        for (const KernelLevel level : RunnableLevels()) {
            SCOPED_TRACE(LevelName(level));
            const auto decoded = Decode(MakeFlatFrame(options), 16, 16, Path::Lookup, 0, level);
            ASSERT_EQ(decoded.result, MjpegDecoder::kOk);
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    const auto* pixel = PixelAt(decoded.destination, 16, 16, x, y);
                    ASSERT_EQ((std::array<int, 3> {pixel[0], pixel[1], pixel[2]}), c.bgr)
                        << x << "," << y;
                }
        }
    }
}

// Rows go bottom-up at the stream's 4-byte-aligned stride; a picture smaller than the stream
// fills only its own rows and columns.
TEST(MjpegDecoder, WritesRowsBottomUpAtTheStreamsStride)
{
    EXPECT_EQ(MjpegDecoder::OutputStride(1918), 5756);
    EXPECT_EQ(MjpegDecoder::OutputStride(1920), 5760);
    EXPECT_EQ(MjpegDecoder::OutputStride(1), 4);

    FlatFrameOptions options;
    options.width = 1918;
    options.height = 16;
    options.components = 1;
    // Top MCU row dark, bottom MCU row bright.
    options.levelAt = [](int, int mcuY) {
        return std::array<int, 3> {mcuY == 0 ? -118 : 90, 0, 0};
    };
    const auto frame = MakeFlatFrame(options);

    const auto exact = Decode(frame, 1918, 16);
    ASSERT_EQ(exact.result, MjpegDecoder::kOk);
    ASSERT_EQ(exact.destination.size(), 5756u * 16);
    for (std::size_t row = 0; row < 16; ++row) {
        const std::uint8_t expected
            = row < 8 ? 218 : 10; // destination row 0 is the picture's bottom
        EXPECT_EQ(exact.destination[row * 5756], expected) << row;
        EXPECT_EQ(exact.destination[row * 5756 + 5753], expected) << row;
        EXPECT_EQ(exact.destination[row * 5756 + 5754], kSentinel) << row;
        EXPECT_EQ(exact.destination[row * 5756 + 5755], kSentinel) << row;
    }

    const auto larger = Decode(frame, 1920, 20);
    ASSERT_EQ(larger.result, MjpegDecoder::kOk);
    for (std::size_t row = 0; row < 20; ++row) {
        EXPECT_EQ(larger.destination[row * 5760], row < 8 ? 218 : row < 16 ? 10 : kSentinel) << row;
        EXPECT_EQ(larger.destination[row * 5760 + 5754], kSentinel) << row;
    }
}

// Restart markers reset the DC predictors; the writer restarts its predictors too, so a missed
// reset shows as wrong levels in every MCU after a marker.
TEST(MjpegDecoder, RestartsPredictorsAtEveryMarker)
{
    for (int interval : {1, 2, 5}) {
        SCOPED_TRACE(interval);
        FlatFrameOptions options;
        options.width = 48;
        options.height = 16;
        options.sampling = {0x21, 0x11, 0x11};
        options.restartInterval = interval;
        options.levelAt = [](int mcuX, int mcuY) {
            return std::array<int, 3> {-100 + 40 * mcuX + 7 * mcuY, 10 * mcuX - 20, 5 - 9 * mcuY};
        };
        const auto frame = MakeFlatFrame(options);
        for (auto path : {Path::Lookup, Path::BitByBit}) {
            const auto decoded = Decode(frame, 48, 16, path);
            ASSERT_EQ(decoded.result, MjpegDecoder::kOk);
            for (int mcuY = 0; mcuY < 2; ++mcuY)
                for (int mcuX = 0; mcuX < 3; ++mcuX) {
                    const auto levels = options.levelAt(mcuX, mcuY);
                    const int luminance = levels[0] + 128;
                    const int blue = std::clamp(
                        (256 * luminance + 411 * levels[1] - 29 * levels[2]) >> 8, 0, 255);
                    EXPECT_EQ(
                        PixelAt(decoded.destination, 48, 16, mcuX * 16 + 3, mcuY * 8 + 5)[0], blue);
                }
        }
    }
}

// The MCU count that places the markers does not wrap at 65,536: this frame has 65,792 MCUs and
// a marker after every 7th, and 65,536 is no multiple of 7.
TEST(MjpegDecoder, KeepsRestartMarkersInPlaceBeyond65536Mcus)
{
    FlatFrameOptions options;
    options.width = 2048;
    options.height = 2056;
    options.components = 1;
    options.restartInterval = 7;
    options.levelAt = [](int mcuX, int mcuY) {
        return std::array<int, 3> {(mcuX + 3 * mcuY) % 50 - 25, 0, 0};
    };
    const auto decoded = Decode(MakeFlatFrame(options), 2048, 2056);
    ASSERT_EQ(decoded.result, MjpegDecoder::kOk);
    for (int mcuY = 250; mcuY < 257; ++mcuY)
        for (int mcuX = 0; mcuX < 256; ++mcuX)
            ASSERT_EQ(PixelAt(decoded.destination, 2048, 2056, mcuX * 8 + 4, mcuY * 8 + 4)[0],
                options.levelAt(mcuX, mcuY)[0] + 128)
                << mcuX << "," << mcuY;
}

// Nothing of one frame serves the next: a frame that brought its own luminance DC table or
// restart interval is followed by one that relies on the standard tables and its own restarts.
TEST(MjpegDecoder, StartsEveryFrameAfresh)
{
    FlatFrameOptions own;
    own.width = 40;
    own.height = 8;
    own.ownLumaDcTable = true;
    own.restartInterval = 3;
    own.levelAt = [](int mcuX, int) { return std::array<int, 3> {-60 + 30 * mcuX, 40, -30}; };
    const auto first = MakeFlatFrame(own);

    FlatFrameOptions standard = own;
    standard.ownLumaDcTable = false;
    standard.restartInterval = 2;
    const auto second = MakeFlatFrame(standard);

    for (auto path : {Path::Lookup, Path::BitByBit}) {
        std::vector<std::uint8_t> afterFirst(MjpegDecoder::OutputStride(40) * 8, kSentinel);
        MjpegDecoder reused(path);
        ASSERT_EQ(reused.DecodeMjpeg(first, 40, 8, afterFirst), MjpegDecoder::kOk);
        // Both frames carry the same picture; the own table replaced only table 0, so chroma
        // still decoded with the standard tables.
        EXPECT_TRUE(afterFirst == Decode(second, 40, 8, path).destination);
        std::fill(afterFirst.begin(), afterFirst.end(), kSentinel);
        ASSERT_EQ(reused.DecodeMjpeg(second, 40, 8, afterFirst), MjpegDecoder::kOk);
        EXPECT_TRUE(afterFirst == Decode(second, 40, 8, path).destination);
    }
}

// Coefficients no camera sends (beyond what 8-bit samples give, or whose first transform pass
// leaves large values) are transformed with the same numbers on both paths.
TEST(MjpegDecoder, TransformsExtremeCoefficientsAlikeOnBothPaths)
{
    // Standard luminance codes: DC size 0 = 00; AC 0x01 = 00, 0x03 = 100, 0x05 = 11010,
    // 0x13 = 1111001, end of block = 1010. Every quantiser is 255.
    const Bits one = {0b001, 3}; // 0x01, value 1
    const Bits four = {0b100100, 6}; // 0x03, value 4
    const Bits skipFour = {0b1111001100, 10}; // 0x13: one zero, then 4
    const Bits end = {0b1010, 4};
    const std::vector<std::uint8_t> scans[] = {
        // 31 x 255 at position 1: beyond what 8-bit samples give.
        PackBits({{0b00, 2}, {0b1101011111, 10}, end}),
        // 4 x 255 at every row-1 and row-3 position up to zigzag 13: within the coefficient
        // bound, but the first pass leaves values the second cannot take in 32 bits.
        PackBits(
            {{0b00, 2}, skipFour, one, four, one, one, four, one, four, one, four, one, four, end}),
    };
    for (const auto& scan : scans) {
        FlatFrameOptions options;
        options.components = 1;
        options.quantiser = 255;
        options.scanData = scan;
        const auto frame = MakeFlatFrame(options);
        const auto fast = Decode(frame, 8, 8, Path::Lookup);
        const auto plain = Decode(frame, 8, 8, Path::BitByBit);
        ASSERT_EQ(fast.result, MjpegDecoder::kOk);
        ASSERT_EQ(plain.result, MjpegDecoder::kOk);
        EXPECT_TRUE(fast.destination == plain.destination);
        // The picture is not flat: the coefficients reached the samples.
        EXPECT_NE(fast.destination[0], fast.destination[21]);
    }
}

namespace {

std::vector<std::uint8_t> Patched(
    std::vector<std::uint8_t> frame, std::uint8_t marker, std::size_t offset, std::uint8_t value)
{
    frame[FindMarker(frame, marker) + offset] = value;
    return frame;
}

std::vector<std::uint8_t> WithSegment(std::uint8_t marker, std::vector<std::uint8_t> payload)
{
    FlatFrameOptions options;
    return InsertSegmentAfterSoi(MakeFlatFrame(options), marker, payload);
}

std::vector<std::uint8_t> Flat(FlatFrameOptions options)
{
    return MakeFlatFrame(options);
}

} // namespace

// Every fault in a frame gives the error result and leaves every byte of the destination as it was.
TEST(MjpegDecoder, RefusesFaultyFramesWithoutTouchingTheDestination)
{
    const FlatFrameOptions flat; // 8 x 8, three components, one block each
    const auto good = MakeFlatFrame(flat);
    const auto camera = MakeCameraFrame(
        {.width = 64, .height = 48, .chroma = Chroma::Yuv420, .restartInterval = 4});
    const std::size_t scan = ScanDataOffset(camera);

    std::vector<std::uint8_t> withoutFrameHeader = good;
    const std::size_t sof = FindMarker(good, 0xC0);
    withoutFrameHeader.erase(withoutFrameHeader.begin() + static_cast<std::ptrdiff_t>(sof),
        withoutFrameHeader.begin() + static_cast<std::ptrdiff_t>(sof + 2 + 8 + 9));

    std::vector<std::uint8_t> counts(16, 17); // 272 symbols
    std::vector<std::uint8_t> tooManySymbols = {0x10};
    tooManySymbols.insert(tooManySymbols.end(), counts.begin(), counts.end());
    tooManySymbols.insert(tooManySymbols.end(), 272, 0x01);

    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> frame;
        int frameWidth = 8;
        int frameHeight = 8;
        std::size_t destinationSize = 0;
    };
    const Case cases[] = {
        {"end of image before the scan header",
            {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xD9}},
        {"two components", Patched(good, 0xC0, 9, 2)},
        {"scan with fewer components than the frame", Patched(good, 0xDA, 4, 1)},
        {"scan header without frame header", withoutFrameHeader},
        {"code found in no table",
            Flat({.components = 1, .scanData = {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00}})},
        {"zero run past the last coefficient",
            Flat({.components = 1,
                .scanData
                = PackBits({{0b00, 2}, {0x7F9, 11}, {0x7F9, 11}, {0x7F9, 11}, {0x7F9, 11}})})},
        {"entropy data cut short", Truncated(camera, scan + (camera.size() - scan) / 2), 64, 48},
        {"headers cut short", Truncated(good, 30)},
        {"empty sample", {}},
        {"Huffman table id 2",
            WithSegment(0xC4, {0x02, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5})},
        {"Huffman table class 2",
            WithSegment(0xC4, {0x20, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5})},
        {"Huffman counts above 256 symbols", WithSegment(0xC4, tooManySymbols)},
        {"Huffman symbols past the segment",
            WithSegment(0xC4, {0x00, 0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2})},
        {"scan names DC table 2", Patched(good, 0xDA, 6, 0x20)},
        {"quantisation table id 4", WithSegment(0xDB, std::vector<std::uint8_t>(65, 0x04))},
        {"16-bit quantisation table", WithSegment(0xDB, std::vector<std::uint8_t>(129, 0x10))},
        {"frame names quantisation table 4", Patched(good, 0xC0, 12, 4)},
        {"more than 10 blocks per MCU",
            Flat({.width = 16, .height = 16, .sampling = {0x22, 0x22, 0x22}}), 16, 16},
        {"more than 4 luminance blocks",
            Flat({.width = 24, .height = 24, .sampling = {0x33, 0x11, 0x11}}), 24, 24},
        {"zero chroma sampling factor",
            Patched(
                Flat({.width = 16, .height = 16, .sampling = {0x22, 0x11, 0x11}}), 0xC0, 14, 0x01),
            16, 16},
        {"chroma factor not dividing",
            Flat({.width = 32, .height = 8, .sampling = {0x41, 0x31, 0x11}}), 32, 8},
        {"picture wider than the stream", Flat({.width = 16}), 8, 8},
        {"picture taller than the stream", Flat({.height = 16}), 8, 8},
        {"destination too small", good, 8, 8, 7 * 24 + 23},
        {"zero height", Patched(good, 0xC0, 6, 0)},
        {"segment longer than the sample", Patched(WithSegment(0xE0, {0, 0, 0, 0}), 0xE0, 2, 0xFF)},
        {"segment length below 2", Patched(WithSegment(0xE0, {0, 0}), 0xE0, 3, 1)},
        {"no marker where a segment must start", Patched(good, 0xDB, 0, 0x00)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto path : {Path::Lookup, Path::BitByBit}) {
            const auto decoded
                = Decode(c.frame, c.frameWidth, c.frameHeight, path, c.destinationSize);
            EXPECT_EQ(decoded.result, MjpegDecoder::kError);
            EXPECT_TRUE(Untouched(decoded.destination));
        }
    }
}

// The same frames with every scan byte damaged in turn, and cut at every length: both Huffman
// paths agree on the result and the picture, and a refused frame never touches the destination.
TEST(MjpegDecoder, LookupPathMatchesBitByBitPathOnDamagedFrames)
{
    const auto frame = MakeCameraFrame(
        {.width = 40, .height = 24, .chroma = Chroma::Yuv420, .restartInterval = 2});
    auto check = [](const std::vector<std::uint8_t>& damaged, const std::string& what) {
        const auto fast = Decode(damaged, 40, 24, Path::Lookup);
        const auto plain = Decode(damaged, 40, 24, Path::BitByBit);
        ASSERT_EQ(fast.result, plain.result) << what;
        ASSERT_TRUE(fast.destination == plain.destination) << what;
        if (fast.result != MjpegDecoder::kOk) {
            ASSERT_TRUE(Untouched(fast.destination)) << what;
        }
    };
    int refused = 0;
    for (std::size_t offset = ScanDataOffset(frame); offset < frame.size(); ++offset)
        for (std::uint8_t mask : {0x01, 0x10, 0xFF}) {
            const auto damaged = Corrupted(frame, offset, mask);
            check(damaged, "byte " + std::to_string(offset) + " ^ " + std::to_string(mask));
            refused += Decode(damaged, 40, 24).result != MjpegDecoder::kOk;
        }
    EXPECT_GT(refused, 0);
    for (std::size_t length = 0; length < frame.size(); ++length)
        check(Truncated(frame, length), "cut at " + std::to_string(length));
}
