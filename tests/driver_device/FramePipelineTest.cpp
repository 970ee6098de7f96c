// The frame path: raw frames into host buffers, the decode's gamma, flat field, flip,
// statistics and levels, the armed save and the flat-field reference.
#include "DeviceTestSupport.h"

#include "../driver/HostImage.h"

#include "image/ImageBuffer.h"
#include "image/LookupTables.h"
#include "image/Samples.h"

#include <array>
#include <chrono>

namespace {

using device_test::CameraTest;
using device_test::ReadBytes;
using device_test::TemporaryFolder;
using ostrelin::test::HostImage;
using Pixel = std::array<int, 3>;

// A raw frame of the given pixels, top row first as the rows are given.
HostImage Raw(const std::vector<std::vector<Pixel>>& rows)
{
    // Width comes from the first row, so rows must be non-empty and all of the same length.
    const int height = static_cast<int>(rows.size());
    const int width = static_cast<int>(rows[0].size());
    HostImage raw(width, height, 3, 8);
    // Rows are stored in the order given. The decode treats stored row 0 as the picture's bottom
    // unless flip bit 2 is set.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                raw.row(y)[3 * x + c] = static_cast<uint8_t>(rows[y][x][c]);
    return raw;
}

HostImage Uniform(int width, int height, Pixel value)
{
    // Every pixel of the frame gets the same three values.
    return Raw(std::vector(height, std::vector(width, value)));
}

HostImage ImageBufferFor(const HostImage& raw)
{
    const auto* h = reinterpret_cast<const HdImageHeader*>(raw.buffer.data());
    // A destination sized from the raw header's width and height. Its pixels start 512 bytes into
    // the buffer, the offset the decode is checked against below.
    return HostImage(h->width, h->height, 3, 8, 512, true);
}

std::vector<std::vector<Pixel>> Pixels(HostImage& image)
{
    std::vector<std::vector<Pixel>> rows;
    // Reads pixels back by the header's own width and height, so the result has the decoded
    // image's shape.
    for (int y = 0; y < image.header()->height; ++y) {
        rows.emplace_back();
        for (int x = 0; x < image.header()->width; ++x)
            rows.back().push_back(
                {image.row(y)[3 * x], image.row(y)[3 * x + 1], image.row(y)[3 * x + 2]});
    }
    return rows;
}

using FramePipeline = CameraTest;

TEST_F(FramePipeline, RawDataNeedsTheWholeReceiveSize)
{
    // i × 7 taken mod 256 makes neighbouring bytes differ, so any shifted or misplaced byte fails
    // the comparison.
    std::vector<uint8_t> frame(1920 * 1080 * 3);
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<uint8_t>(i * 7);
    link.Deliver(frame);
    // Filled with 0xEE so that any write by a refused call would show in buffer[0].
    std::vector<uint8_t> buffer(6'222'848, 0xEE);
    auto* raw = reinterpret_cast<HdImageHeader*>(buffer.data());

    // One byte short is refused before anything is written or waited for: the buffer is untouched
    // and the clock still reads 0.
    EXPECT_EQ(HD_BAD_ARGUMENT, camera.GetRawData(raw, 6'222'847));
    EXPECT_EQ(0xEE, buffer[0]);
    EXPECT_EQ(std::chrono::milliseconds(0), clock.Now());

    // The full size succeeds and costs 10 ms of virtual time.
    ASSERT_EQ(0, camera.GetRawData(raw, 6'222'848));
    EXPECT_EQ(std::chrono::milliseconds(10), clock.Now());
    EXPECT_EQ(0, std::memcmp(raw->magic, "VlEZ", 4));
    EXPECT_EQ(1920, raw->width);
    EXPECT_EQ(1080, raw->height);
    EXPECT_EQ(3, raw->channelCount);
    EXPECT_EQ(8, raw->bitsPerSample);
    // A stride of 1920 × 3 = 5760 bytes: the rows are packed without padding.
    EXPECT_EQ(5760, raw->stride);
    EXPECT_EQ(512, raw->headLength);
    EXPECT_EQ(0, raw->decodedFlag);
    // The pixels are placed 512 bytes into the caller's buffer, right after the header.
    EXPECT_EQ(buffer.data() + 512, raw->pixels);
    EXPECT_EQ(0, std::memcmp(raw->pixels, frame.data(), frame.size()));

    // FakeCaptureLink clears frameReady after a grab, so a second call without a new Deliver finds
    // no frame.
    EXPECT_EQ(HD_NO_FRAME, camera.GetRawData(raw, 6'222'848)) << "each frame is handed out once";
}

TEST_F(FramePipeline, RegionCropsTheRawFrameInPlace)
{
    std::vector<uint8_t> frame(1920 * 1080 * 3);
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<uint8_t>(i % 251);
    link.Deliver(frame);
    // The region crops the frame inside the caller's buffer: the stride shrinks to 640 × 3 = 1920.
    camera.SetRoi(100, 50, 640, 480);
    std::vector<uint8_t> buffer(6'222'848);
    auto* raw = reinterpret_cast<HdImageHeader*>(buffer.data());
    ASSERT_EQ(0, camera.GetRawData(raw, static_cast<int>(buffer.size())));
    EXPECT_EQ(640, raw->width);
    EXPECT_EQ(480, raw->height);
    EXPECT_EQ(1920, raw->stride);
    // Row r of the crop must equal source row 50 + r, starting 3 × 100 bytes in, for the first,
    // second and last rows.
    for (const int row : {0, 1, 479}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(0,
            std::memcmp(
                raw->pixels + 1920 * row, frame.data() + 5760 * (50 + row) + 3 * 100, 1920));
    }
}

TEST_F(FramePipeline, DecodeRefusesRawHeadersItDidNotWrite)
{
    struct Case
    {
        const char* what;
        std::function<void(HdImageHeader&)> change;
        int expected;
    };
    // Each case spoils one field of a valid 4 x 2 header. A wrong magic gives HD_UNSUPPORTED, and
    // any other bad field gives HD_BAD_ARGUMENT. The largest accepted frame is 1920 x 1080.
    const Case cases[] = {
        {"magic", [](auto& h) { h.magic[0] = 'X'; }, HD_UNSUPPORTED},
        {"head length", [](auto& h) { h.headLength = 48; }, HD_BAD_ARGUMENT},
        {"16 bits", [](auto& h) { h.bitsPerSample = 16; }, HD_BAD_ARGUMENT},
        {"one channel", [](auto& h) { h.channelCount = 1; }, HD_BAD_ARGUMENT},
        {"wider than the largest frame", [](auto& h) { h.width = 1921; }, HD_BAD_ARGUMENT},
        {"taller than the largest frame", [](auto& h) { h.height = 1081; }, HD_BAD_ARGUMENT},
        {"no rows", [](auto& h) { h.height = 0; }, HD_BAD_ARGUMENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostImage raw = Uniform(4, 2, {1, 2, 3});
        HostImage image = ImageBufferFor(raw);
        // A snapshot of the whole image buffer, to show that a refused decode writes nothing into
        // it.
        const std::vector<uint8_t> before = image.buffer;
        c.change(*raw.header());
        EXPECT_EQ(c.expected, camera.DecodeRaw2Image(raw.header(), image.header()));
        EXPECT_EQ(before, image.buffer);
    }
    HostImage raw = Uniform(4, 2, {1, 2, 3});
    // A null pointer on either side is refused.
    EXPECT_EQ(HD_BAD_ARGUMENT, camera.DecodeRaw2Image(raw.header(), nullptr));
    EXPECT_EQ(HD_BAD_ARGUMENT, camera.DecodeRaw2Image(nullptr, raw.header()));
}

TEST_F(FramePipeline, DecodeRefusesBuffersThatOverlap)
{
    // A 4 x 2 raw frame takes 512 + 24 bytes; its image takes 24 more and 4128 of statistics
    // behind them. Both sit in one host allocation, at offsets kept 8-byte aligned.
    constexpr std::size_t kRawBytes = 536;
    constexpr std::size_t kImageBytes = 536 + 4128;
    struct Case
    {
        const char* what;
        std::size_t raw;
        std::size_t image;
        int expected;
    };
    // The image may sit right behind the raw frame, and the raw frame right behind the image's
    // statistics. Any overlap, into pixels or into statistics, is refused.
    const Case cases[] = {
        {"the same buffer", 0, 0, HD_BAD_ARGUMENT},
        {"image inside the raw pixels", 0, kRawBytes - 8, HD_BAD_ARGUMENT},
        {"image right behind the raw frame", 0, kRawBytes, 0},
        {"raw inside the image's pixels", 512, 0, HD_BAD_ARGUMENT},
        {"raw inside the image's statistics", kImageBytes - 8, 0, HD_BAD_ARGUMENT},
        {"raw right behind the statistics", kImageBytes, 0, 0},
    };
    // Without CalcFlatfield there is no reference, so switching the flat field on must not change
    // the results of either the overlap check or the decode.
    for (const bool flatField : {false, true}) {
        camera.SetFlatfieldState(flatField);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (flatField ? ", flat field" : ""));
            // Twice the image size leaves room for either buffer at the largest offset used.
            std::vector<uint8_t> host(2 * kImageBytes, 0);
            HostImage source = Uniform(4, 2, {1, 2, 3});
            std::memcpy(host.data() + c.raw, source.buffer.data(), source.buffer.size());
            const std::vector<uint8_t> before = host;
            auto* raw = reinterpret_cast<HdImageHeader*>(host.data() + c.raw);
            auto* image = reinterpret_cast<HdImageHeader*>(host.data() + c.image);
            EXPECT_EQ(c.expected, camera.DecodeRaw2Image(raw, image));
            if (c.expected != 0) {
                EXPECT_EQ(before, host) << "nothing written";
                continue;
            }
            EXPECT_EQ(host.data() + c.image + 512, image->pixels);
            // All pixels are {1,2,3}: uniform, so flip does not matter, and unscaled, since there
            // is no flat-field reference.
            for (std::size_t i = 0; i < 24; ++i)
                EXPECT_EQ(i % 3 + 1, image->pixels[i]) << i;
            // Block 2 (the second channel), bin 2: 258 ints per block put it at int 258 × 2 + 2.
            EXPECT_EQ(8, ostrelin::LoadI32(image->statistics + 4 * (258 * 2 + 2)))
                << "all eight pixels counted at 2 in the second channel";
        }
    }
}

TEST_F(FramePipeline, FlipFlagsTurnAndMirrorTheRows)
{
    const std::vector<std::vector<Pixel>> rows {
        {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, {{4, 4, 4}, {5, 5, 5}, {6, 6, 6}}};
    struct Case
    {
        int flags;
        std::vector<std::vector<Pixel>> expected;
    };
    // Flag 0 turns the rows over, because raw rows come bottom first. Bit 2 keeps the stored order
    // and bit 1 mirrors each row. So 2 is unchanged, 3 only mirrors, and 1 both turns and mirrors.
    for (const Case& c : {
             Case {0, {rows[1], rows[0]}},
             Case {2, {rows[0], rows[1]}},
             Case {3, {{rows[0][2], rows[0][1], rows[0][0]}, {rows[1][2], rows[1][1], rows[1][0]}}},
             Case {1, {{rows[1][2], rows[1][1], rows[1][0]}, {rows[0][2], rows[0][1], rows[0][0]}}},
         }) {
        SCOPED_TRACE(c.flags);
        camera.SetFlip(c.flags);
        HostImage raw = Raw(rows);
        HostImage image = ImageBufferFor(raw);
        ASSERT_EQ(0, camera.DecodeRaw2Image(raw.header(), image.header()));
        EXPECT_EQ(c.expected, Pixels(image));
        // A decoded image is marked with decodedFlag 1.
        EXPECT_EQ(1, image.header()->decodedFlag);
        EXPECT_EQ(image.buffer.data() + 512, image.header()->pixels);
    }
}

TEST_F(FramePipeline, GammaAndManualLevelsGoThroughTheirTablesFromTheNextDecode)
{
    camera.SetFlip(2);
    // The second argument picks the channel that goes through the gamma table. Here it is channel
    // 1, and channel 2's values 10 to 40 come out unchanged.
    camera.SetGammaEx(50, 1);
    // Manual levels 50 to 100 on channel 0: 75 gives (75 − 50) × 255 / 50 = 127, 99 gives 249, and
    // 49 below the low end gives 0.
    ASSERT_EQ(0, camera.SetStretchEx(50, 100, false, 0));
    HostImage raw = Raw({{{75, 64, 10}, {49, 128, 20}}, {{100, 16, 30}, {99, 255, 40}}});
    HostImage image = ImageBufferFor(raw);
    ASSERT_EQ(0, camera.DecodeRaw2Image(raw.header(), image.header()));
    EXPECT_EQ(Pixels(image),
        (std::vector<std::vector<Pixel>> {
            {{127, 16, 10}, {0, 64, 20}}, {{255, 1, 30}, {249, 255, 40}}}));
    // The virtual clock shows 10 ms spent by the calls above.
    EXPECT_EQ(std::chrono::milliseconds(10), clock.Now());
}

TEST_F(FramePipeline, LargeFramesSharedOutByRowsMatchThePlainSteps)
{
    // Tall enough for the row workers; every pixel and bin checked against plain loops,
    // for each flip and with no, manual and automatic levels on top of a gamma table, without
    // and with a flat field (a reference with every value, zeros included).
    constexpr int kWidth = 1280, kHeight = 720;
    // 1280 × 720 × 3 = 2,764,800 samples, compared one by one.
    constexpr std::size_t kSamples = std::size_t {kWidth} * kHeight * 3;
    HostImage raw(kWidth, kHeight, 3, 8);
    HostImage reference(kWidth, kHeight, 3, 8);
    uint32_t seed = 12345;
    std::array<std::uint64_t, 3> referenceSums {};
    for (std::size_t i = 0; i < kSamples; ++i) {
        // A linear congruential step. The top 8 bits of the state are used, since the low bits of
        // such a generator repeat quickly.
        seed = seed * 1664525u + 1013904223u;
        // Kept inside 20..219 so that automatic levels have ends to stretch.
        raw.pixels()[i] = static_cast<uint8_t>(20 + (seed >> 24) % 200);
        seed = seed * 1664525u + 1013904223u;
        reference.pixels()[i] = static_cast<uint8_t>(seed >> 24);
        referenceSums[i % 3] += reference.pixels()[i];
    }
    const std::vector<uint8_t> source(raw.pixels(), raw.pixels() + kSamples);
    const std::vector<uint8_t> divisors(reference.pixels(), reference.pixels() + kSamples);
    std::array<int, 3> means {};
    // Per-channel integer mean of the reference. It is the flat field's numerator, as in the plain
    // formula below.
    for (int c = 0; c < 3; ++c)
        means[c] = static_cast<int>(referenceSums[c] / (std::uint64_t {kWidth} * kHeight));
    // The second argument false keeps the reference at its own size. True is refused with
    // HD_UNSUPPORTED in the resize test below.
    ASSERT_EQ(0, camera.CalcFlatfield(reference.header(), false));
    std::array<uint8_t, 256> gamma {};
    ostrelin::MakeGammaLut(60, gamma);
    camera.SetGammaEx(60, 2);
    enum class Levels
    {
        None,
        Manual,
        Automatic
    };
    for (const bool flatField : {false, true}) {
        camera.SetFlatfieldState(flatField);
        for (const Levels levels : {Levels::None, Levels::Manual, Levels::Automatic}) {
            for (int channel = 0; channel < 3; ++channel) {
                const bool manual = levels == Levels::Manual;
                // None leaves levels at 0 to 255, which changes nothing. Manual is 30 to 200.
                // Automatic ignores the bounds and takes them from the frame.
                ASSERT_EQ(0,
                    camera.SetStretchEx(
                        manual ? 30 : 0, manual ? 200 : 255, levels == Levels::Automatic, channel));
            }
            for (const int flags : {0, 1, 2, 3}) {
                SCOPED_TRACE(::testing::Message()
                    << "levels " << static_cast<int>(levels) << " flags " << flags << " flat field "
                    << flatField);
                camera.SetFlip(flags);
                std::memcpy(raw.pixels(), source.data(), source.size());
                HostImage image = ImageBufferFor(raw);
                ASSERT_EQ(0, camera.DecodeRaw2Image(raw.header(), image.header()));
                // The statistics hold the values after gamma and the flat field, before levels.
                std::array<uint8_t, 256> stretch {};
                // When every channel is automatic, block 0, the combined histogram, supplies the
                // low and high ends for all three channels alike.
                if (levels == Levels::Manual)
                    ostrelin::MakeStretchLut(30, 200, stretch);
                else if (levels == Levels::Automatic)
                    ostrelin::MakeStretchLut(
                        image.statistic(0, 256), image.statistic(0, 257), stretch);
                else
                    ostrelin::MakeStretchLut(0, 255, stretch);
                std::array<std::array<int, 256>, 3> counts {};
                int mismatches = 0;
                for (int y = 0; y < kHeight; ++y) {
                    // Without flip bit 2 output row y comes from source row kHeight − 1 − y. Bit 1
                    // mirrors x the same way.
                    const int fromY = flags & 2 ? y : kHeight - 1 - y;
                    for (int x = 0; x < kWidth; ++x) {
                        const int fromX = flags & 1 ? kWidth - 1 - x : x;
                        for (int c = 0; c < 3; ++c) {
                            const std::size_t at = 3 * (std::size_t {kWidth} * fromY + fromX) + c;
                            int v = source[at];
                            // Gamma applies only to channel 2, the channel given to SetGammaEx.
                            if (c == 2)
                                v = gamma[v];
                            if (flatField)
                                v = std::min(255, means[c] * v / std::max<int>(divisors[at], 1));
                            // Bins are counted before levels: the statistics describe the values
                            // the levels are derived from.
                            ++counts[c][v];
                            mismatches += image.row(y)[3 * x + c] != stretch[v];
                        }
                    }
                }
                EXPECT_EQ(0, mismatches);
                for (int c = 0; c < 3; ++c)
                    for (int v = 0; v < 256; ++v)
                        ASSERT_EQ(counts[c][v], image.statistic(c + 1, v)) << c << " " << v;
            }
        }
    }
}

TEST_F(FramePipeline, StatisticsFollowThePixels)
{
    camera.SetFlip(2);
    HostImage raw = Raw({{{10, 20, 30}, {10, 20, 30}}});
    HostImage image = ImageBufferFor(raw);
    ASSERT_EQ(0, camera.DecodeRaw2Image(raw.header(), image.header()));
    // Two pixels per channel give each per-channel bin a count of 2.
    EXPECT_EQ(2, image.statistic(1, 10));
    EXPECT_EQ(2, image.statistic(2, 20));
    EXPECT_EQ(2, image.statistic(3, 30));
    // Combined bins are (count0 + 6 count1 + 3 count2) / 10. At 10 that is 2 / 10 = 0, at 20 it is
    // 12 / 10 = 1 and at 30 it is 6 / 10 = 0. So block 0's minimum and maximum are both 20.
    EXPECT_EQ(0, image.statistic(0, 10));
    EXPECT_EQ(1, image.statistic(0, 20));
    EXPECT_EQ(0, image.statistic(0, 30));
    EXPECT_EQ(20, image.statistic(0, 256));
    EXPECT_EQ(20, image.statistic(0, 257));
    // Each per-channel block keeps its own ends: channel 1's minimum is 10 and channel 3's maximum
    // is 30.
    EXPECT_EQ(10, image.statistic(1, 256));
    EXPECT_EQ(30, image.statistic(3, 257));
}

// The counting takes several pixels a step; rows whose width is no multiple of the step must
// still land every value in its own channel's bin, the leftover pixels included.
TEST_F(FramePipeline, StatisticsCountEveryPixelOfRowsOfAnyWidth)
{
    camera.SetFlip(2);
    // Widths below, at and just past multiples of small steps, plus some odd sizes.
    for (const int width : {1, 3, 7, 8, 9, 13, 16, 23, 31}) {
        SCOPED_TRACE(width);
        std::vector<std::vector<Pixel>> rows(3, std::vector<Pixel>(width));
        std::array<std::array<int, 256>, 3> expected {};
        uint32_t seed = static_cast<uint32_t>(width);
        for (auto& row : rows)
            for (auto& pixel : row)
                for (int c = 0; c < 3; ++c) {
                    seed = seed * 1664525u + 1013904223u;
                    // Few distinct values, so that neighbours often share a bin.
                    pixel[c] = static_cast<int>(seed >> 29) * 30 + c;
                    ++expected[c][pixel[c]];
                }
        HostImage raw = Raw(rows);
        HostImage image = ImageBufferFor(raw);
        ASSERT_EQ(0, camera.DecodeRaw2Image(raw.header(), image.header()));
        for (int c = 0; c < 3; ++c)
            for (int v = 0; v < 256; ++v)
                ASSERT_EQ(expected[c][v], image.statistic(c + 1, v)) << c << " " << v;
    }
}

TEST_F(FramePipeline, AutomaticLevels)
{
    const std::vector<std::vector<Pixel>> rows {
        {{10, 60, 100}, {20, 100, 110}, {30, 140, 120}, {40, 180, 130}, {50, 200, 140},
            {60, 220, 150}, {70, 240, 160}, {80, 250, 170}, {90, 60, 180}, {100, 60, 190}}};
    camera.SetFlip(2);

    // Channel 1 alone: stretched between its own smallest and largest values, the other
    // channels keep their manual tables.
    ASSERT_EQ(0, camera.SetStretchEx(0, 0, true, 1));
    // Channel 0 was never set and keeps levels 0 to 255, which pass values through. Channel 2 gets
    // manual levels 0 to 200.
    ASSERT_EQ(0, camera.SetStretchEx(0, 200, false, 2));
    HostImage raw = Raw(rows);
    HostImage image = ImageBufferFor(raw);
    ASSERT_EQ(0, camera.DecodeRaw2Image(raw.header(), image.header()));
    std::array<uint8_t, 256> green {}, red {};
    // Green's own ends are 60 and 250, the smallest and largest of its ten values.
    ostrelin::MakeStretchLut(60, 250, green);
    ostrelin::MakeStretchLut(0, 200, red);
    for (std::size_t x = 0; x < rows[0].size(); ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(rows[0][x][0], image.row(0)[3 * x]);
        EXPECT_EQ(green[rows[0][x][1]], image.row(0)[3 * x + 1]);
        EXPECT_EQ(red[rows[0][x][2]], image.row(0)[3 * x + 2]);
    }

    // All three: the combined histogram's ends stretch every channel alike.
    for (int channel = 0; channel < 3; ++channel)
        ASSERT_EQ(0, camera.SetStretchEx(0, 0, true, channel));
    // Channel 0 holds 0 ×4 and 10 ×2, channel 1 holds 100 ×3, 150 and 200 ×2, and channel 2 holds
    // 0 ×4 and 255 ×2. Combined, 0 gives (4 + 12) / 10 = 1, 100 gives 18 / 10 = 1 and 200 gives 12
    // / 10 = 1.
    raw = Raw(
        {{{0, 100, 0}, {0, 150, 0}, {10, 200, 255}}, {{10, 200, 255}, {0, 100, 0}, {0, 100, 0}}});
    image = ImageBufferFor(raw);
    ASSERT_EQ(0, camera.DecodeRaw2Image(raw.header(), image.header()));
    // Combined bins (count0 + 6 count1 + 3 count2) / 10 are non-zero at 0, 100 and 200 only:
    // the values 10, 150 and 255 are too rare to count there.
    EXPECT_EQ(0, image.statistic(0, 256));
    EXPECT_EQ(200, image.statistic(0, 257));
    // With levels 0 to 200, 150 becomes 150 × 255 / 200 = 191. At the next pixel 10 becomes 12,
    // and 255, above the high end, is capped at 255.
    EXPECT_EQ((Pixel {0, 191, 0}), Pixels(image)[0][1]);
    EXPECT_EQ((Pixel {12, 255, 255}), Pixels(image)[0][2]);
}

// A steady picture is written through the levels of the frame before while it is counted;
// each frame must still come out through the levels of its own statistics, also when the
// picture changes after frames that held still and when it changes back.
TEST_F(FramePipeline, AutomaticLevelsFollowEveryFrameOfASequence)
{
    constexpr int kWidth = 200, kHeight = 96; // tall enough for the row workers
    constexpr std::size_t kSamples = std::size_t {kWidth} * kHeight * 3;
    // Values span low to low + span − 1. The seed depends on both, so every kind of frame has its
    // own pattern.
    const auto frame = [&](int low, int span) {
        std::vector<uint8_t> samples(kSamples);
        uint32_t seed = static_cast<uint32_t>(low * 977 + span);
        for (uint8_t& sample : samples) {
            seed = seed * 1664525u + 1013904223u;
            sample = static_cast<uint8_t>(low + (seed >> 24) % span);
        }
        return samples;
    };
    const std::vector<uint8_t> wide = frame(20, 200), narrow = frame(60, 100), dark = frame(0, 40);
    std::array<uint8_t, 256> gamma {};
    ostrelin::MakeGammaLut(60, gamma);
    camera.SetGammaEx(60, 2);
    const struct
    {
        const char* name;
        std::array<bool, 3> automatic;
    } cases[] = {{"every channel", {true, true, true}}, {"channel 1 alone", {false, true, false}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int channel = 0; channel < 3; ++channel)
            ASSERT_EQ(0, camera.SetStretchEx(0, 255, c.automatic[channel], channel));
        int index = 0;
        for (const std::vector<uint8_t>* source :
            {&wide, &wide, &wide, &narrow, &narrow, &narrow, &wide, &wide, &dark, &wide}) {
            SCOPED_TRACE(index++);
            HostImage raw(kWidth, kHeight, 3, 8);
            std::copy(source->begin(), source->end(), raw.pixels());
            HostImage image = ImageBufferFor(raw);
            ASSERT_EQ(0, camera.DecodeRaw2Image(raw.header(), image.header()));
            std::array<std::array<int, 256>, 3> counts {};
            for (std::size_t i = 0; i < kSamples; ++i) {
                const int k = static_cast<int>(i % 3);
                // Expected counts go through gamma on channel 2 only, the same as the decode.
                ++counts[k][k == 2 ? gamma[(*source)[i]] : (*source)[i]];
            }
            for (int k = 0; k < 3; ++k)
                for (int v = 0; v < 256; ++v)
                    ASSERT_EQ(counts[k][v], image.statistic(k + 1, v)) << k << " " << v;
            std::array<std::array<uint8_t, 256>, 3> stretch {};
            for (int k = 0; k < 3; ++k) {
                // With all three channels automatic, every channel uses block 0. Otherwise each
                // automatic channel uses its own block k + 1.
                const int block = c.automatic == std::array {true, true, true} ? 0 : k + 1;
                if (c.automatic[k])
                    ostrelin::MakeStretchLut(
                        image.statistic(block, 256), image.statistic(block, 257), stretch[k]);
                else
                    ostrelin::MakeStretchLut(0, 255, stretch[k]);
            }
            int mismatches = 0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < 3 * kWidth; ++x) {
                    const int k = x % 3;
                    // Flip stays at its default 0, so output row y comes from source row kHeight −
                    // 1 − y.
                    int v = (*source)[3 * std::size_t {kWidth} * (kHeight - 1 - y) + x];
                    if (k == 2)
                        v = gamma[v];
                    mismatches += image.row(y)[x] != stretch[k][v];
                }
            EXPECT_EQ(0, mismatches);
        }
    }
}

TEST_F(FramePipeline, AutomaticLevelsLeaveAUniformFrameAsItIs)
{
    for (int channel = 0; channel < 3; ++channel)
        ASSERT_EQ(0, camera.SetStretchEx(0, 0, true, channel));
    // A uniform frame has equal low and high ends, so there is nothing to stretch. Both a black
    // and a grey frame come out unchanged.
    for (const Pixel value : {Pixel {0, 0, 0}, Pixel {90, 90, 90}}) {
        HostImage raw = Uniform(4, 2, value);
        HostImage image = ImageBufferFor(raw);
        ASSERT_EQ(0, camera.DecodeRaw2Image(raw.header(), image.header()));
        EXPECT_EQ(Pixels(image), std::vector(2, std::vector(4, value)));
    }
    // Switching auto exposure rebuilds the tables from 0 to the last maximum, which a
    // black frame left at 0.
    camera.SetStretchEx(0, 0, false, 0);
    camera.SetAutoExposure(true);
    HostImage raw = Uniform(4, 2, {0, 0, 0});
    HostImage image = ImageBufferFor(raw);
    ASSERT_EQ(0, camera.DecodeRaw2Image(raw.header(), image.header()));
    EXPECT_EQ(0, image.row(0)[0]);
}

// Reads the picture's top-left and bottom-left pixels and the size of a 24-bit BMP.
struct BmpProbe
{
    int width = 0;
    int height = 0;
    Pixel topLeft {};
    Pixel bottomLeft {};
};

BmpProbe ProbeBmp(const std::filesystem::path& path)
{
    // A file shorter than the 54-byte header yields a probe of zeros.
    const auto bytes = ReadBytes(path);
    BmpProbe probe;
    if (bytes.size() < 54)
        return probe;
    // The standard BMP header: pixel data offset at byte 10, width at 18 and height at 22.
    probe.width = ostrelin::LoadI32(&bytes[18]);
    probe.height = ostrelin::LoadI32(&bytes[22]);
    const std::size_t offset = static_cast<std::size_t>(ostrelin::LoadI32(&bytes[10]));
    // Each stored row is padded to a multiple of 4 bytes. 3264 × 3 = 9792 already is one.
    const std::size_t stride = (static_cast<std::size_t>(probe.width) * 3 + 3) & ~std::size_t {3};
    // Rows are stored bottom-up.
    const std::size_t top = offset + stride * static_cast<std::size_t>(probe.height - 1);
    // A truncated pixel area leaves the pixels at zero while keeping the size just read.
    if (bytes.size() < top + 3)
        return probe;
    probe.topLeft = {bytes[top], bytes[top + 1], bytes[top + 2]};
    probe.bottomLeft = {bytes[offset], bytes[offset + 1], bytes[offset + 2]};
    return probe;
}

TEST_F(FramePipeline, ArmedSaveWaitsForItsSizeAndWritesEveryFormatUpright)
{
    TemporaryFolder folder;
    const std::string path = (folder.path / "shot").string();
    // SaveImage arms a save that the next decode of the region's 64 x 32 size carries out.
    camera.SetImageFormat(0x1E);
    camera.SetRoi(0, 0, 64, 32);
    ASSERT_EQ(0, camera.SaveImage(path, 0));

    // A decode of another size leaves the save armed and writes nothing.
    HostImage other = Uniform(32, 32, {1, 2, 3});
    HostImage otherImage = ImageBufferFor(other);
    // A 32 x 32 decode does not match the armed size: no file is written and the save stays armed.
    ASSERT_EQ(0, camera.DecodeRaw2Image(other.header(), otherImage.header()));
    EXPECT_TRUE(std::filesystem::is_empty(folder.path));

    // Raw rows come bottom row first: the blue rows at the start are the picture's bottom.
    std::vector<std::vector<Pixel>> rows(16, std::vector<Pixel>(64, Pixel {255, 0, 0}));
    rows.resize(32, std::vector<Pixel>(64, Pixel {0, 0, 255}));
    HostImage raw = Raw(rows);
    HostImage image = ImageBufferFor(raw);
    ASSERT_EQ(0, camera.DecodeRaw2Image(raw.header(), image.header()));
    for (const char* extension : {".jpg", ".bmp", ".png", ".tif"}) {
        SCOPED_TRACE(extension);
        EXPECT_GT(std::filesystem::file_size(path + extension), 0u);
    }
    const BmpProbe bmp = ProbeBmp(path + ".bmp");
    // The written file is 3264 x 1836, not the 64 x 32 frame that was decoded.
    EXPECT_EQ(3264, bmp.width);
    EXPECT_EQ(1836, bmp.height);
    // Rows given last appear at the file's top, so the written picture is upright.
    EXPECT_EQ((Pixel {0, 0, 255}), bmp.topLeft);
    EXPECT_EQ((Pixel {255, 0, 0}), bmp.bottomLeft);

    // The save was consumed: another decode writes nothing new.
    std::filesystem::remove(path + ".bmp");
    // A decode of the same size after the save writes nothing new: the save is not rearmed.
    ASSERT_EQ(0, camera.DecodeRaw2Image(raw.header(), image.header()));
    EXPECT_FALSE(std::filesystem::exists(path + ".bmp"));

    // With the mask 0 the save is consumed and nothing is written.
    camera.SetImageFormat(0);
    ASSERT_EQ(0, camera.SaveImage((folder.path / "none").string(), 0));
    // With mask 0 this decode consumes the armed save. The decode under 0x10 that follows
    // therefore has no save left to carry out.
    ASSERT_EQ(0, camera.DecodeRaw2Image(raw.header(), image.header()));
    camera.SetImageFormat(0x10);
    ASSERT_EQ(0, camera.DecodeRaw2Image(raw.header(), image.header()));
    EXPECT_FALSE(std::filesystem::exists(folder.path / "none.bmp"));
}

TEST_F(FramePipeline, SaveFileChecksTheImageItIsGiven)
{
    TemporaryFolder folder;
    const std::string path = (folder.path / "file").string();
    camera.SetImageFormat(0x10);
    // A null header and a one-channel image are both refused.
    EXPECT_EQ(HD_BAD_ARGUMENT, camera.SaveFile(nullptr, path, 0));
    HostImage grey(8, 8, 1, 8);
    EXPECT_EQ(HD_BAD_ARGUMENT, camera.SaveFile(grey.header(), path, 0));
    HostImage image = Uniform(8, 4, {9, 8, 7});
    // With no pixel pointer the file is written from the pixels behind the header in the same
    // buffer.
    image.header()->pixels = nullptr; // re-described from the buffer itself
    EXPECT_EQ(0, camera.SaveFile(image.header(), path, 0));
    const BmpProbe bmp = ProbeBmp(path + ".bmp");
    EXPECT_EQ(3264, bmp.width);
    EXPECT_EQ((Pixel {9, 8, 7}), bmp.topLeft);

    // Rows of 21846 colour pixels are longer than a header's stride can say; the header
    // cannot describe the buffer, so its old pixel pointer must not be followed.
    const std::string widePath = (folder.path / "wide").string();
    // 21846 × 3 = 65538 bytes a row, the smallest colour width past 65535 bytes.
    HostImage wide(21846, 1, 3, 8);
    std::vector<uint8_t> elsewhere(16);
    wide.header()->pixels = elsewhere.data();
    EXPECT_EQ(HD_BAD_ARGUMENT, camera.SaveFile(wide.header(), widePath, 0));
    // The refusal leaves no file behind.
    EXPECT_FALSE(std::filesystem::exists(widePath + ".bmp"));
}

TEST_F(FramePipeline, FlatFieldReferenceIsResizedToTheFrame)
{
    // Left half 50, right half 200: the resized reference keeps both halves exactly
    // (1920 / 1280 = 1.5), its means are 125.
    HostImage reference(1920, 1080, 3, 8);
    for (int y = 0; y < 1080; ++y)
        for (int x = 0; x < 1920; ++x)
            for (int c = 0; c < 3; ++c)
                reference.row(y)[3 * x + c] = x < 960 ? 50 : 200;
    // Asking for the reference at its own size (true) is refused with HD_UNSUPPORTED.
    EXPECT_EQ(HD_UNSUPPORTED, camera.CalcFlatfield(reference.header(), true));
    ASSERT_EQ(0, camera.CalcFlatfield(reference.header(), false));

    // Each channel's value sits below one of the reference halves and above the other, so the
    // result must scale up on the left and down on the right.
    HostImage raw = Uniform(1280, 720, {100, 120, 40});
    HostImage image = ImageBufferFor(raw);
    ASSERT_EQ(0, camera.DecodeRaw2Image(raw.header(), image.header()));
    // The flat field is off until SetFlatfieldState switches it on.
    EXPECT_EQ((Pixel {100, 120, 40}), Pixels(image)[0][0]) << "flat field off";

    camera.SetFlatfieldState(true);
    raw = Uniform(1280, 720, {100, 120, 40});
    ASSERT_EQ(0, camera.DecodeRaw2Image(raw.header(), image.header()));
    for (const int y : {0, 400, 719}) {
        SCOPED_TRACE(y);
        // 125 x v / r, clipped at 255.
        EXPECT_EQ(
            (Pixel {250, 255, 100}), (Pixel {image.row(y)[0], image.row(y)[1], image.row(y)[2]}));
        // Right, over reference 200: 125 × 100 / 200 = 62.5, which is truncated to 62, 120 gives
        // 75 and 40 gives 25.
        EXPECT_EQ((Pixel {62, 75, 25}),
            (Pixel {
                image.row(y)[3 * 1279], image.row(y)[3 * 1279 + 1], image.row(y)[3 * 1279 + 2]}));
    }
}

TEST_F(FramePipeline, FlatFieldZeroReferenceSampleActsAsOne)
{
    camera.SetFlip(2);
    camera.SetFlatfieldState(true);
    HostImage unchanged = Uniform(4, 2, {10, 10, 10});
    HostImage unchangedImage = ImageBufferFor(unchanged);
    ASSERT_EQ(0, camera.DecodeRaw2Image(unchanged.header(), unchangedImage.header()));
    EXPECT_EQ(Pixels(unchangedImage), std::vector(2, std::vector(4, Pixel {10, 10, 10})))
        << "no reference yet";

    // A 16-bit reference is taken by its high bytes; channel 0 holds one zero.
    HostImage reference(4, 2, 3, 16);
    for (std::size_t i = 0; i < 24; ++i)
        reference.set16(i, 8 << 8);
    // The first sample's high byte is 0: it is the zero of channel 0 in the top-left raw pixel.
    reference.set16(0, 0x00FF);
    ASSERT_EQ(0, camera.CalcFlatfield(reference.header(), false));
    HostImage raw = Uniform(4, 2, {10, 10, 10});
    HostImage image = ImageBufferFor(raw);
    ASSERT_EQ(0, camera.DecodeRaw2Image(raw.header(), image.header()));
    // Channel 0: mean 56 / 8 = 7; 7 x 10 / 1 at the zero, 7 x 10 / 8 elsewhere.
    EXPECT_EQ((Pixel {70, 10, 10}), Pixels(image)[0][0]);
    // The other channels have a mean of 8 over 8s, so 10 stays 10.
    EXPECT_EQ((Pixel {8, 10, 10}), Pixels(image)[0][1]);

    // Gamma comes before the division and the turn of the rows after it: the zero
    // reference sample still meets the top-left raw pixel, now in the bottom row.
    camera.SetFlip(0);
    // Gamma moves to channel 1. With that channel's reference all 8s, gamma[10] × 8 / 8 passes the
    // gamma value through unchanged.
    camera.SetGammaEx(60, 1);
    std::array<uint8_t, 256> gamma {};
    ostrelin::MakeGammaLut(60, gamma);
    ASSERT_EQ(0, camera.DecodeRaw2Image(raw.header(), image.header()));
    // Flip 0 turns the rows over, so the raw top-left pixel and its zero reference sample now end
    // up at the start of the bottom row.
    EXPECT_EQ((Pixel {70, gamma[10], 10}), Pixels(image)[1][0]);
    EXPECT_EQ((Pixel {8, gamma[10], 10}), Pixels(image)[0][0]);
}

} // namespace
