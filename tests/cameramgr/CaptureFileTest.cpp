// Capture files: safe names, no replacement of existing files, nothing left after a
// failure, and the AVI files read back field by field.
#include "platform/cameramgr/CaptureFile.h"
#include "platform/cameramgr/AviWriter.h"
#include "platform/cameramgr/CameraRecords.h"
#include "platform/imagekit/CxImage.h"

#include "CameraTestSupport.h"
#include "support/FileModes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Reads the whole file as bytes; a file that cannot be opened gives an empty vector.
std::vector<std::uint8_t> ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Reads a little-endian 32-bit value at offset at, the byte order RIFF uses: the bytes 10 00 00 00
// give 16.
std::uint32_t U32(const std::vector<std::uint8_t>& d, std::size_t at)
{
    return std::uint32_t(d[at]) | std::uint32_t(d[at + 1]) << 8 | std::uint32_t(d[at + 2]) << 16
        | std::uint32_t(d[at + 3]) << 24;
}

// True only when four bytes fit at offset at and equal the tag, so a short file gives false
// instead of being read past its end.
bool TagAt(const std::vector<std::uint8_t>& d, std::size_t at, const char* tag)
{
    return at + 4 <= d.size() && std::memcmp(d.data() + at, tag, 4) == 0;
}

} // namespace

// Only single plain names pass. Empty or blank names, "." and "..", any "..", either slash, and
// control characters such as tab are refused.
TEST(CaptureName, RefusesPathsAndControlCharacters)
{
    const struct
    {
        const char* name;
        bool safe;
    } cases[] = {
        {"Cells", true},
        {"cells 2026-12-14", true},
        {"a.b", true},
        {"", false},
        {"   ", false},
        {".", false},
        {"..", false},
        {"../escape", false},
        {"x..y", false},
        {"sub/dir", false},
        {"sub\\dir", false},
        {"/abs", false},
        {"tab\tname", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSafeCaptureName(c.name), c.safe) << '"' << c.name << '"';
}

// The name is chosen only at Commit. The callback maps an attempt number to a candidate path and
// the first free one is taken, so a_0.bin keeps "old" and the data goes to a_1.bin.
TEST(CaptureFile, CommitSkipsExistingNamesAndKeepsTheirContent)
{
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    {
        std::ofstream(folder / "a_0.bin") << "old";
    }
    CaptureFile file;
    ASSERT_TRUE(file.Open(folder));
    const std::uint8_t bytes[] = {1, 2, 3};
    ASSERT_TRUE(file.Write(bytes));
    const auto name
        = file.Commit([&](int i) { return folder / ("a_" + std::to_string(i) + ".bin"); });
    ASSERT_TRUE(name);
    EXPECT_EQ(name->filename(), "a_1.bin");
    EXPECT_EQ(ReadAll(folder / "a_0.bin"), (std::vector<std::uint8_t> {'o', 'l', 'd'}));
    // Only the two named files remain, so nothing written before Commit is left under another
    // name.
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string> {"a_0.bin", "a_1.bin"}));
    // Readable by everyone, like any document the program saves.
    EXPECT_EQ(fs::status(*name).permissions() & fs::perms::all,
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read
            | fs::perms::others_read);
}

// Each mode is 0666 less the umask: 022 gives 0644, 077 gives 0600 and 002 gives 0664.
TEST(CaptureFile, FilesGetThePermissionsTheUmaskGivesNewFiles)
{
    const struct
    {
        mode_t umask;
        unsigned mode;
    } cases[] = {{022, 0644}, {077, 0600}, {002, 0664}};
    for (const auto& c : cases) {
        test_support::ScopedUmask mask(c.umask);
        QTemporaryDir dir;
        const fs::path folder = dir.path().toStdString();
        CaptureFile file;
        ASSERT_TRUE(file.Open(folder));
        const std::uint8_t bytes[] = {1};
        ASSERT_TRUE(file.Write(bytes));
        const auto name = file.Commit([&](int) { return folder / "a.bin"; });
        ASSERT_TRUE(name);
        EXPECT_EQ(test_support::ModeOf(*name), c.mode) << std::oct << c.umask;
    }
}

// With a space limit of 10 bytes a 64-byte write fails and leaves nothing in the folder. The limit
// is reset with -1 before the rest of the test runs.
TEST(CaptureFile, FullDiskAndUnusableFolderLeaveNothing)
{
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    {
        CaptureFile::SetSpaceLimitForTest(10);
        CaptureFile file;
        ASSERT_TRUE(file.Open(folder));
        const std::vector<std::uint8_t> bytes(64, 7);
        EXPECT_FALSE(file.Write(bytes));
        CaptureFile::SetSpaceLimitForTest(-1);
    }
    EXPECT_TRUE(FilesIn(folder).empty());

    // Opening below a regular file must fail, since "plain" cannot hold a folder, and must create
    // nothing beside it.
    std::ofstream(folder / "plain") << "x";
    CaptureFile file;
    EXPECT_FALSE(file.Open(folder / "plain" / "sub"));
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string> {"plain"}));
}

// Writes three 16 x 8 frames at 25 fps with each codec and reads the header fields back at fixed
// offsets.
TEST(AviWriter, WritesReadableRiffForBothCodecs)
{
    for (const std::int32_t codec : {FOURCC_DIB, FOURCC_MJPG}) {
        QTemporaryDir dir;
        const fs::path folder = dir.path().toStdString();
        CxImage frame;
        ASSERT_TRUE(frame.Create(16, 8, 24));
        // Row y gets y x 30 in all of its 48 bytes (16 pixels x 3), so rows can be told apart: the
        // last row holds 7 x 30 = 210.
        for (int y = 0; y < 8; ++y)
            std::memset(frame.GetBits() + y * frame.GetEffWidth(), y * 30, 48);
        AviWriter avi;
        ASSERT_TRUE(avi.Open(folder, 16, 8, 25.0, codec));
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(avi.AddFrame(frame));
        const auto path
            = avi.Finish([&](int i) { return folder / ("v" + std::to_string(i) + ".avi"); });
        ASSERT_TRUE(path);
        EXPECT_EQ(FilesIn(folder), (std::vector<std::string> {"v0.avi"}));

        const auto d = ReadAll(*path);
        ASSERT_GT(d.size(), 232u);
        EXPECT_TRUE(TagAt(d, 0, "RIFF"));
        // The RIFF size counts everything after its own 8-byte header.
        EXPECT_EQ(U32(d, 4), d.size() - 8);
        EXPECT_TRUE(TagAt(d, 8, "AVI "));
        // 25 fps gives 1,000,000 / 25 = 40,000.
        EXPECT_EQ(U32(d, 32), 40000u); // microseconds per frame
        EXPECT_EQ(U32(d, 48), 3u); // total frames
        EXPECT_EQ(U32(d, 64), 16u);
        EXPECT_EQ(U32(d, 68), 8u);
        EXPECT_TRUE(TagAt(d, 108, "vids"));
        EXPECT_EQ(std::int32_t(U32(d, 112)), codec);
        EXPECT_EQ(U32(d, 140), 3u); // stream length
        EXPECT_TRUE(TagAt(d, 220, "movi"));
        // The movi list's size, stored at 216, counts from the 'movi' tag at 220, so idx1 must
        // begin at 220 plus that size.
        const std::size_t moviEnd = 220 + U32(d, 216);
        ASSERT_TRUE(TagAt(d, moviEnd, "idx1"));
        // idx1 holds one 16-byte entry per frame, 3 x 16 = 48 bytes, with the chunk's offset at
        // entry + 8 and its size at entry + 12.
        ASSERT_EQ(U32(d, moviEnd + 4), 3u * 16);
        const char* chunk = codec == FOURCC_DIB ? "00db" : "00dc";
        for (int i = 0; i < 3; ++i) {
            const std::size_t entry = moviEnd + 8 + std::size_t(i) * 16;
            EXPECT_TRUE(TagAt(d, entry, chunk));
            const std::size_t at = 216 + 4 + U32(d, entry + 8); // offsets count from 'movi'
            ASSERT_TRUE(TagAt(d, at, chunk)) << i;
            EXPECT_EQ(U32(d, at + 4), U32(d, entry + 12));
            if (codec == FOURCC_DIB) {
                // An uncompressed frame is 16 pixels x 3 bytes x 8 rows = 384 bytes; 48-byte rows
                // need no padding to 4.
                ASSERT_EQ(U32(d, at + 4), 16u * 3 * 8);
                EXPECT_EQ(d[at + 8], 7 * 30); // rows bottom-up: the last row first
            } else {
                // Each MJPG chunk starts with the JPEG start-of-image marker FF D8.
                EXPECT_EQ(d[at + 8], 0xFF);
                EXPECT_EQ(d[at + 9], 0xD8);
            }
        }
    }
}

// Open refuses an unknown FOURCC such as ABCD. A frame of another size is refused, and Abandon
// leaves no file.
TEST(AviWriter, RefusesUnknownCodecsAndOtherFrameSizes)
{
    QTemporaryDir dir;
    AviWriter avi;
    EXPECT_FALSE(avi.Open(dir.path().toStdString(), 16, 8, 25.0, MakeFourcc('A', 'B', 'C', 'D')));
    ASSERT_TRUE(avi.Open(dir.path().toStdString(), 16, 8, 25.0, FOURCC_DIB));
    CxImage other;
    other.Create(8, 8, 24);
    EXPECT_FALSE(avi.AddFrame(other));
    avi.Abandon();
    EXPECT_TRUE(FilesIn(dir.path().toStdString()).empty());
}
