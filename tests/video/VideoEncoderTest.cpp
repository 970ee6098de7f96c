// The recordable-encoder list, frame rates as fractions, this machine's encoders, and the
// repair of AVI files whose writer died.
#include "platform/video/AviProbe.h"
#include "platform/video/AviRepair.h"
#include "platform/video/FfmpegEncoders.h"
#include "platform/video/FrameRate.h"
#include "platform/video/VideoEncoderCatalogue.h"

#include "platform/cameramgr/AviWriter.h"
#include "platform/cameramgr/CameraRecords.h"
#include "platform/imagekit/CxImage.h"
#include "support/FakeEncoderCatalogue.h"
#include "support/Ffprobe.h"
#include "support/FileLimits.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace video {
namespace {

namespace fs = std::filesystem;

using FakeCatalogue = FakeEncoderCatalogue;

// The fourcc number of a four-character code, for comparing with the listed encoders.
std::int32_t Code(const char* text)
{
    return FourccOf(text);
}

// One expected row of the list: catalogue position, code and description.
struct Listed
{
    int enumIndex;
    const char* code;
    std::string description;
};

// The cases show the rule. Codes are listed by their catalogue position, so MJPG at 2 and DIB at 5
// leave gaps, and they match case-sensitively. Among entries sharing a description the later wins
// at its own place, and an unlisted later one still removes the earlier. Entries that cannot be
// opened take no part, so the unopenable "h" after HFYU leaves it listed.
TEST(RecordableEncoders, ListFiltersAndDeduplicatesByDescription)
{
    const struct Case
    {
        const char* name;
        std::vector<FakeCatalogue::Entry> installed;
        std::vector<Listed> expected;
    } cases[] = {
        {"nothing installed", {}, {}},
        {"the seven codes, in order, and nothing else",
            {{"MP42", "a"}, {"WMV3", "b"}, {"MJPG", "mjpeg"}, {"MPG4", "c"}, {"XVID", "d"},
                {"DIB ", "raw"}, {"HFYU", "e"}, {"ACDV", "f"}, {"AVRn", "g"}},
            {{0, "MP42", "a"}, {1, "WMV3", "b"}, {3, "MPG4", "c"}, {4, "XVID", "d"},
                {6, "HFYU", "e"}, {7, "ACDV", "f"}, {8, "AVRn", "g"}}},
        {"lower-case codes are other codecs", {{"xvid", "x"}, {"mp42", "m"}, {"Xvid", "y"}}, {}},
        {"a later duplicate replaces the earlier one",
            {{"MP42", "Codec"}, {"HFYU", "other"}, {"XVID", "Codec"}},
            {{1, "HFYU", "other"}, {2, "XVID", "Codec"}}},
        {"a later unlisted duplicate removes the earlier one",
            {{"MP42", "Codec"}, {"DIVX", "Codec"}}, {}},
        {"an encoder that cannot be opened is skipped",
            {{nullptr, "broken"}, {"HFYU", "h"}, {nullptr, "h"}}, {{1, "HFYU", "h"}}},
        {"descriptions are compared in full", {{"MP42", "Codec"}, {"XVID", "Codec 2"}},
            {{0, "MP42", "Codec"}, {1, "XVID", "Codec 2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ListedEncoder> listed
            = ListRecordableEncoders(FakeCatalogue(c.installed));
        ASSERT_EQ(listed.size(), c.expected.size());
        for (std::size_t i = 0; i < listed.size(); ++i) {
            EXPECT_EQ(listed[i].enumIndex, c.expected[i].enumIndex) << i;
            EXPECT_EQ(listed[i].fourcc, Code(c.expected[i].code)) << i;
            EXPECT_EQ(listed[i].description, c.expected[i].description) << i;
        }
    }
}

// Cut to 255 characters, both descriptions are 255 'a's, so XVID, the later one, replaces MP42 and
// keeps the cut description.
TEST(RecordableEncoders, LongDescriptionsAreCutAndStillMatch)
{
    const std::string long1(300, 'a');
    const std::string long2 = std::string(255, 'a') + "different tail";
    const std::vector<ListedEncoder> listed
        = ListRecordableEncoders(FakeCatalogue({{"MP42", long1}, {"XVID", long2}}));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].fourcc, Code("XVID"));
    EXPECT_EQ(listed[0].description.size(), 255u);
}

// Rates within a hair of 30 give 30/1 (33.333333 ms gives 30.0000003, 33333 µs gives 30.0003),
// 30000/1001 stays exact, and 33 ms gives 30.303 as 1000/33. 7.5 becomes 15/2, and zero or
// negative rates fall back to 30/1.
TEST(FrameRate, FractionOfTheMeasuredRate)
{
    const struct
    {
        double fps;
        FrameRate expected;
    } cases[] = {
        {30.0, {30, 1}},
        {1000.0 / 33.333333, {30, 1}}, // a 30 fps camera's interval in milliseconds
        {1e6 / 33333.0, {30, 1}}, // ... and in whole microseconds
        {30000.0 / 1001.0, {30000, 1001}},
        {1000.0 / 33.0, {1000, 33}}, // a camera that really runs at 33 ms
        {25.0, {25, 1}},
        {7.5, {15, 2}},
        {0.5, {1, 2}},
        {0.0, {30, 1}},
        {-5.0, {30, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FrameRateOf(c.fps), c.expected) << c.fps;
    }
}

TEST(FrameRate, AchievedRateOfTheFramesAsTheyCame)
{
    const struct
    {
        const char* name;
        FrameRate nominal;
        std::uint64_t frames;
        std::uint64_t firstMs;
        std::uint64_t lastMs;
        FrameRate expected;
    } cases[] = {
        {"no frame", {30, 1}, 0, 0, 0, {30, 1}},
        {"one frame", {30, 1}, 1, 500, 500, {30, 1}},
        {"two frames in one millisecond", {30, 1}, 2, 500, 500, {30, 1}},
        {"the last frame before the first", {30, 1}, 3, 900, 100, {30, 1}},
        {"on time, to the clock's millisecond", {30, 1}, 90, 0, 2967, {30, 1}},
        {"NTSC on time", {30000, 1001}, 300, 1000, 10977, {30000, 1001}},
        {"a burst of held frames", {30, 1}, 10, 0, 40, {30, 1}},
        {"under half a frame late", {30, 1}, 301, 0, 10016, {30, 1}},
        {"a busy machine: 12.5 of 30 fps", {30, 1}, 71, 0, 5600, {25, 2}},
        {"slowly falling behind", {30, 1}, 301, 0, 10100, {3000, 101}},
        {"after the press, not from zero", {25, 1}, 11, 123456, 125456, {5, 1}},
        {"two frames an hour apart", {30, 1}, 2, 0, 3600000, {1, 3600}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AchievedFrameRate(c.nominal, c.frames, c.firstMs, c.lastMs), c.expected)
            << c.name;

    // More intervals than 32-bit terms hold: the rate stays within a part in a million.
    const FrameRate huge = AchievedFrameRate({30, 1}, 9000001, 0, 900000007);
    EXPECT_NEAR(double(huge.rate) / huge.scale, 9e9 / 900000007.0, 1e-5);
}

// Every encoder the machine's catalogue offers must open, be a recordable code and have an encoder
// from EncoderForFourcc. Listing must drop none of them, and the descriptions go to standard
// output for the log.
TEST(MachineEncoders, OfferOnlyRecordableCodesThisMachineEncodes)
{
    const VideoEncoderCatalogue& machine = MachineEncoderCatalogue();
    std::string offered;
    for (int i = 0; i < machine.Count(); ++i) {
        const std::optional<VideoEncoderInfo> info = machine.Open(i);
        ASSERT_TRUE(info.has_value());
        EXPECT_TRUE(IsRecordableFourcc(info->fourcc));
        EXPECT_NE(EncoderForFourcc(info->fourcc), nullptr);
        offered += info->description + "; ";
    }
    EXPECT_EQ(ListRecordableEncoders(machine).size(), std::size_t(machine.Count()));
    std::printf("offered encoders: %s\n", offered.c_str());
    // A code outside the recordable set has no encoder.
    EXPECT_EQ(EncoderForFourcc(Code("ABCD")), nullptr);
}

// A 24-bit frame whose bytes follow x, y and `seed` modulo 256, so each frame of a recording
// differs from the last. Rows are stepped by GetEffWidth rather than width * 3.
CxImage Frame(int width, int height, int seed)
{
    CxImage image;
    image.Create(width, height, 24);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = image.GetBits() + std::size_t(y) * image.GetEffWidth();
        for (int x = 0; x < width * 3; ++x)
            row[x] = std::uint8_t(x * 3 + y * 5 + seed * 17);
    }
    return image;
}

// The hidden file of an unfinished recording of `frames` frames, copied to `copy` as the
// crash would have left it; the recording is then abandoned.
void WriteUnfinished(const fs::path& folder, std::int32_t fourcc, int frames, const fs::path& copy)
{
    AviWriter writer;
    // The hidden recording is then found by the name given here, with the prefix ".Clip.avi.".
    ASSERT_TRUE(writer.Open(folder, 64, 48, FrameRate {30, 1}, fourcc, "Clip.avi"));
    for (int i = 0; i < frames; ++i)
        ASSERT_TRUE(writer.AddFrame(Frame(64, 48, i)));
    fs::path hidden;
    // Scans the folder for the hidden file that holds the frames while the recording is
    // unfinished.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(".Clip.avi."))
            hidden = entry.path();
    ASSERT_FALSE(hidden.empty());
    // The copy is taken before Abandon, so it has the frames but none of the writer's finishing.
    fs::copy_file(hidden, copy);
    writer.Abandon();
}

// The uncompressed code and every encoder of this machine.
std::vector<std::int32_t> RecordingCodes()
{
    // DIB comes first, so the uncompressed path is tested even on a machine with no encoders.
    std::vector<std::int32_t> codes {FOURCC_DIB};
    const VideoEncoderCatalogue& machine = MachineEncoderCatalogue();
    for (int i = 0; i < machine.Count(); ++i)
        codes.push_back(machine.Open(i)->fourcc);
    return codes;
}

TEST(AviRepair, KeepsTheWholeFramesOfAnUnfinishedFile)
{
    for (const std::int32_t code : RecordingCodes()) {
        // The code's four bytes as characters label each failure with its codec.
        SCOPED_TRACE(std::string(reinterpret_cast<const char*>(&code), 4));
        QTemporaryDir dir;
        const fs::path folder = dir.path().toStdString();
        const fs::path whole = folder / "whole.avi";
        WriteUnfinished(folder, code, 5, whole);
        const std::uintmax_t size = fs::file_size(whole);

        // The whole unfinished file keeps 5 frames, and cutting 7 bytes off the end cuts the fifth
        // frame short so 4 remain. 100 bytes stop inside the header and an empty file has nothing,
        // so both report nothing to keep.
        const struct
        {
            const char* name;
            std::uintmax_t keep; // bytes of the unfinished file that reached the disk
            bool ok;
            std::uint32_t frames;
            bool nothingToKeep;
        } cases[] = {
            {"all five frames", size, true, 5, false},
            {"the last frame cut short", size - 7, true, 4, false},
            {"the header cut short", 100, false, 0, true},
            {"no frame at all", 0, false, 0, true},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const fs::path file = folder / (std::string(c.name) + ".avi");
            // Each case works on its own copy, so every cut starts from the same five-frame file.
            fs::copy_file(whole, file);
            fs::resize_file(file, c.keep);
            const AviRepairResult result = RepairAvi(file);
            EXPECT_EQ(result.ok, c.ok);
            EXPECT_EQ(result.frames, c.frames);
            EXPECT_EQ(result.nothingToKeep, c.nothingToKeep);
            if (!c.ok) {
                EXPECT_EQ(fs::file_size(file), c.keep); // left as it was
                continue;
            }
            // A repaired file must read back through both the probe and ffprobe, with the frame
            // count the repair reported, 64 x 48 and 30/1 as recorded.
            const AviProbeResult probe = ProbeAviFile(file.string());
            ASSERT_TRUE(probe.Ok());
            EXPECT_EQ(probe.info.frameCount, c.frames);
            const ProbedVideo video = Ffprobe(file);
            ASSERT_TRUE(video.ok);
            EXPECT_EQ(video.frames, int(c.frames));
            EXPECT_EQ(video.width, 64);
            EXPECT_EQ(video.height, 48);
            EXPECT_EQ(video.frameRate, "30/1");
        }
    }
}

// No room after the last frame for the index (a full disk): a repair that may drop frames
// gives up the last ones until the index fits; one that waits leaves the file for later.
TEST(AviRepair, WithoutRoomForTheIndexDropsFramesOnlyWhenAsked)
{
    for (const std::int32_t code : RecordingCodes()) {
        SCOPED_TRACE(std::string(reinterpret_cast<const char*>(&code), 4));
        QTemporaryDir dir;
        const fs::path folder = dir.path().toStdString();
        const fs::path file = folder / "full.avi";
        WriteUnfinished(folder, code, 5, file);
        const std::uintmax_t size = fs::file_size(file);

        AviRepairResult waited;
        AviRepairResult dropped;
        {
            // The limit leaves the file no room to grow past its present size.
            const test_support::ScopedFileSizeLimit full(size);
            ASSERT_TRUE(full.Active());
            // Wait runs first and must leave the file as it was, so DropFrames then starts from
            // the same unfinished file.
            waited = RepairAvi(file, AviRepairRoom::Wait);
            EXPECT_EQ(fs::file_size(file), size);
            dropped = RepairAvi(file, AviRepairRoom::DropFrames);
        }
        EXPECT_FALSE(waited.ok);
        EXPECT_FALSE(waited.nothingToKeep);
        ASSERT_TRUE(dropped.ok);
        if (code == FOURCC_DIB) {
            EXPECT_EQ(dropped.frames, 4u); // one frame holds far more than the index needs
        }
        // For compressed codes the number dropped depends on frame sizes, so only a partial keep
        // is checked.
        EXPECT_GT(dropped.frames, 0u);
        EXPECT_LT(dropped.frames, 5u);
        // Dropped frames give their room to the index, so the file ends no larger than before.
        EXPECT_LE(fs::file_size(file), size);
        const AviProbeResult probe = ProbeAviFile(file.string());
        ASSERT_TRUE(probe.Ok());
        EXPECT_EQ(probe.info.frameCount, dropped.frames);
        const ProbedVideo video = Ffprobe(file);
        ASSERT_TRUE(video.ok);
        EXPECT_EQ(video.frames, int(dropped.frames));
    }
}

TEST(AviRepair, LeavesOtherFilesAlone)
{
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    const fs::path text = folder / "notes.avi";
    std::FILE* out = std::fopen(text.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("RIFF\x10\0\0\0WAVEfmt ", out);
    std::fclose(out);
    const std::uintmax_t size = fs::file_size(text);
    // A file that is not an AVI fails repair and keeps its size.
    EXPECT_FALSE(RepairAvi(text).ok);
    EXPECT_EQ(fs::file_size(text), size);
    // What cannot be read is not known to be empty.
    EXPECT_FALSE(RepairAvi(folder / "missing.avi").ok);
    EXPECT_FALSE(RepairAvi(folder / "missing.avi").nothingToKeep);
    // A folder fails as a missing file does, without claiming there is nothing to keep.
    EXPECT_FALSE(RepairAvi(folder).ok);
    EXPECT_FALSE(RepairAvi(folder).nothingToKeep);
}

} // namespace
} // namespace video
