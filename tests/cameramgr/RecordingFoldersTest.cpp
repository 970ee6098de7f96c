// The record of the folders recordings were started in: newest first, each folder once,
// bounded, read back from a damaged file as far as it goes, and forgotten folder by folder
// by the recovery at the next start.
#include "platform/cameramgr/RecordingFolders.h"
#include "platform/cameramgr/RecordingRecovery.h"

#include "ScratchFolder.h"
#include "support/FifoTrap.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

class RecordingFoldersTest : public ::testing::Test
{
protected:
    fs::path Folder(const std::string& name)
    {
        fs::create_directories(root_ / name);
        return root_ / name;
    }
    fs::path File() const { return root_ / "config" / "recording-folders.txt"; }
    std::string Text() const
    {
        std::ifstream in(File(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    ScratchFolder scratch_ {"qm-recording-folders"};
    const fs::path root_ = scratch_.path();
};

TEST_F(RecordingFoldersTest, NotesEachFolderOnceNewestFirstAndForgetsTheOldestPastItsBound)
{
    RecordingFolders record(File());
    const fs::path a = Folder("a"), b = Folder("b");
    EXPECT_TRUE(record.Folders().empty());
    ASSERT_TRUE(record.Add(a));
    ASSERT_TRUE(record.Add(b));
    ASSERT_TRUE(record.Add(a.string() + "/")); // the same folder spelt with a separator
    EXPECT_EQ(record.Folders(), (std::vector<fs::path> {a, b}));
    // A relative folder is noted as the absolute one it is now.
    ASSERT_TRUE(record.Add("relative"));
    EXPECT_EQ(record.Folders().front(), fs::current_path() / "relative");
    // A name with a line break cannot be noted, and spoils nothing.
    EXPECT_FALSE(record.Add(root_ / "line\nbreak"));
    EXPECT_EQ(record.Folders().size(), 3u);

    for (std::size_t i = 0; i < RecordingFolders::kMaxFolders + 5; ++i)
        ASSERT_TRUE(record.Add(root_ / ("f" + std::to_string(i))));
    const std::vector<fs::path> kept = record.Folders();
    ASSERT_EQ(kept.size(), RecordingFolders::kMaxFolders);
    EXPECT_EQ(kept.front(), root_ / ("f" + std::to_string(RecordingFolders::kMaxFolders + 4)));
    EXPECT_EQ(kept.back(), root_ / "f5");

    // Nothing is kept without a file.
    RecordingFolders none;
    EXPECT_TRUE(none.Add(a));
    EXPECT_TRUE(none.Folders().empty());
}

TEST_F(RecordingFoldersTest, ADamagedRecordGivesTheFoldersItStillNames)
{
    fs::create_directories(File().parent_path());
    const fs::path a = Folder("a");
    std::ofstream(File(), std::ios::binary) << "relative/folder\n"
                                            << a.string() << "\n\n"
                                            << std::string("\0\x01", 2) << "\n"
                                            << a.string() << "\n/cut/sho";
    EXPECT_EQ(RecordingFolders(File()).Folders(), (std::vector<fs::path> {a, "/cut/sho"}));
    // A pipe in the record's place is not waited on.
    fs::remove(File());
    const test_support::FifoTrap pipe(File());
    ASSERT_TRUE(pipe.Made());
    EXPECT_TRUE(RecordingFolders(File()).Folders().empty());
    EXPECT_FALSE(pipe.Tripped());
}

TEST_F(RecordingFoldersTest, RecoveryForgetsFoldersWithNothingLeftAndThoseGone)
{
    RecordingFolders record(File());
    const fs::path capture = Folder("capture"), clean = Folder("clean"), gone = Folder("gone");
    for (const fs::path& folder : {capture, gone, clean})
        ASSERT_TRUE(record.Add(folder));
    fs::remove(gone);
    // A leftover without a whole frame is removed, which leaves nothing to wait for.
    std::ofstream(clean / ".Clip.avi.quillmoor-0123456789abcdef.tmp") << "RIFF";

    const RecordingRecoveryReport report = RecoverInterruptedRecordings(capture, record);
    EXPECT_TRUE(report.recovered.empty());
    EXPECT_EQ(
        report.removed, std::vector<fs::path> {clean / ".Clip.avi.quillmoor-0123456789abcdef.tmp"});
    EXPECT_TRUE(record.Folders().empty());
    EXPECT_FALSE(fs::exists(File())) << "an empty record leaves no file";
}

} // namespace
