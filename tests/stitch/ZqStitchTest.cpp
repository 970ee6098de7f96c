// The stitching call on files: a written result in the output's format, the refusals,
// and no trace of a failed or cancelled run.
#include "platform/stitch/ZqStitch.h"

#include "SyntheticTiles.h"
#include "support/FifoTrap.h"
#include "support/PeakMemory.h"
#include "support/SparseFile.h"

#include <opencv2/imgcodecs.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each test gets its own folder, named by process id and test name, holding tile0.png and
// tile1.png from a 1 x 2 grid with a fixed 25 % overlap. The folder is removed first, in case an
// earlier run with the same process id left it, and again after the test.
class ZqStitchFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path()
            / ("zqstitch_" + std::to_string(::getpid()) + "_"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        const stitch_test::TileGrid grid = stitch_test::MakeGrid(
            stitch_test::Scene::Cells, 1, 2, {320, 240}, 0.25, 0.25, 1.0, 6);
        for (std::size_t i = 0; i < grid.tiles.size(); ++i) {
            const std::string path = (folder_ / ("tile" + std::to_string(i) + ".png")).string();
            // A failed write here stops the test before its body runs.
            ASSERT_TRUE(cv::imwrite(path, grid.tiles[i]));
            paths_.push_back(path);
        }
    }
    void TearDown() override { fs::remove_all(folder_); }

    // The pointers point into paths_, so they stay valid only while the fixture and paths_ are
    // unchanged. Callers use them within one full expression.
    std::vector<const char*> Names() const
    {
        std::vector<const char*> names;
        for (const std::string& p : paths_)
            names.push_back(p.c_str());
        return names;
    }
    // What the folder holds besides the tiles.
    std::vector<std::string> Extras() const
    {
        std::vector<std::string> extras;
        // Anything whose name does not begin with "tile" counts, so a file such as tilehuge.png is
        // never listed. The result is sorted, so it compares equal regardless of directory order.
        for (const auto& entry : fs::directory_iterator(folder_))
            if (entry.path().filename().string().rfind("tile", 0) != 0)
                extras.push_back(entry.path().filename().string());
        std::sort(extras.begin(), extras.end());
        return extras;
    }

    fs::path folder_;
    std::vector<std::string> paths_;
};

TEST_F(ZqStitchFiles, WritesTheJoinedPictureInTheOutputsFormat)
{
    const std::string output = (folder_ / "StitchImage.jpg").string();
    ASSERT_EQ(zqStitch(0, 2, Names().data(), output.c_str()), ZQ_STITCH_OK);
    const cv::Mat written = cv::imread(output, cv::IMREAD_UNCHANGED);
    ASSERT_FALSE(written.empty());
    // 2 tiles of 320 with a quarter overlapping, jittered by at most 3 px down.
    EXPECT_EQ(written.cols, 320 + 240);
    EXPECT_NEAR(written.rows, 240, 3);
    EXPECT_EQ(Extras(), std::vector<std::string> {"StitchImage.jpg"});

    // Never over a file already there: the next free numbered name, which the call tells.
    const auto before = fs::last_write_time(output);
    std::string second;
    ASSERT_EQ(zqStitch(0, 2, Names().data(), output.c_str(), nullptr, &second), ZQ_STITCH_OK);
    EXPECT_EQ(second, (folder_ / "StitchImage_1.jpg").string());
    EXPECT_EQ(fs::last_write_time(output), before);
    EXPECT_EQ(Extras(), (std::vector<std::string> {"StitchImage.jpg", "StitchImage_1.jpg"}));
}

TEST_F(ZqStitchFiles, RefusesBadCallsAndLeavesNothingBehind)
{
    const std::string output = (folder_ / "StitchImage.png").string();
    const std::vector<const char*> names = Names();
    const std::vector<const char*> relative {"tile0.png", "tile1.png"};
    const std::string missing = (folder_ / "missing.png").string();
    const std::vector<const char*> unreadable {names[0], missing.c_str()};
    const std::vector<const char*> withNull {names[0], nullptr};

    // A single tile is refused as an argument error before any file is read.
    EXPECT_EQ(zqStitch(0, 1, names.data(), output.c_str()), ZQ_STITCH_BAD_ARGUMENT);
    EXPECT_EQ(zqStitch(0, 2, nullptr, output.c_str()), ZQ_STITCH_BAD_ARGUMENT);
    EXPECT_EQ(zqStitch(0, 2, withNull.data(), output.c_str()), ZQ_STITCH_BAD_ARGUMENT);
    // Nothing may depend on the process's current folder.
    EXPECT_EQ(zqStitch(0, 2, relative.data(), output.c_str()), ZQ_STITCH_BAD_ARGUMENT);
    EXPECT_EQ(zqStitch(0, 2, names.data(), "StitchImage.png"), ZQ_STITCH_BAD_ARGUMENT);
    // A missing file is a read failure, not an argument error.
    EXPECT_EQ(zqStitch(0, 2, unreadable.data(), output.c_str()), ZQ_STITCH_UNREADABLE);
    {
        const test_support::FifoTrap pipe(folder_ / "pipe.png");
        ASSERT_TRUE(pipe.Made());
        const std::string pipeName = pipe.Path().string();
        const std::vector<const char*> piped {names[0], pipeName.c_str()};
        // The call must refuse the named pipe without blocking on it. Tripped reports whether the
        // pipe was waited on.
        EXPECT_EQ(zqStitch(0, 2, piped.data(), output.c_str()), ZQ_STITCH_UNREADABLE);
        EXPECT_FALSE(pipe.Tripped()) << "the pipe was waited on";
        std::filesystem::remove(pipe.Path());
    }
    {
        // A tile with gigabytes of nothing after it: refused unread.
        constexpr std::uint64_t kHugeFile = 4ull << 30;
        std::vector<std::uint8_t> start;
        ASSERT_TRUE(cv::imencode(".png", cv::imread(paths_[1]), start));
        // This is a sparse file of 4 GiB (4 << 30) that starts with a valid PNG of a real tile.
        const test_support::SparseFile huge(folder_ / "tilehuge.png", start, kHugeFile);
        ASSERT_TRUE(huge.Made());
        const std::string hugeName = huge.Path().string();
        const std::vector<const char*> withHuge {names[0], hugeName.c_str()};
        const test_support::PeakMemory peak;
        EXPECT_EQ(zqStitch(0, 2, withHuge.data(), output.c_str()), ZQ_STITCH_UNREADABLE);
        // Memory may grow by less than 256 MiB, a sixteenth of the file, so refusing the file must
        // not mean reading it.
        EXPECT_LT(peak.GrowthBytes(), kHugeFile / 16) << "the huge tile was read";
    }
    // An extension with no image writer and a folder that does not exist both fail at the write.
    // The folder is not created.
    const std::string noWriter = (folder_ / "StitchImage.xyz").string();
    EXPECT_EQ(zqStitch(0, 2, names.data(), noWriter.c_str()), ZQ_STITCH_WRITE_FAILED);
    const std::string noFolder = (folder_ / "gone" / "StitchImage.png").string();
    EXPECT_EQ(zqStitch(0, 2, names.data(), noFolder.c_str()), ZQ_STITCH_WRITE_FAILED);
    const std::atomic<bool> cancelled {true};
    EXPECT_EQ(zqStitch(0, 2, names.data(), output.c_str(), &cancelled), ZQ_STITCH_CANCELLED);
    // After every refusal above, no output or temporary file is left in the folder.
    EXPECT_TRUE(Extras().empty());
}

TEST_F(ZqStitchFiles, AFailedRunLeavesTheOutputsOldContent)
{
    const std::string output = (folder_ / "StitchImage.png").string();
    // Placeholder content stands in for an earlier result that a failed run must not replace.
    std::ofstream(output) << "reserved";
    const std::string other = (folder_ / "other.png").string();
    ASSERT_TRUE(cv::imwrite(other, synthetic::MakeScene(synthetic::Scene::Cells, {320, 240}, 77)));
    const std::vector<const char*> unrelated {paths_[0].c_str(), other.c_str()};
    EXPECT_EQ(zqStitch(0, 2, unrelated.data(), output.c_str()), ZQ_STITCH_NOT_REGISTERED);
    std::ifstream in(output);
    std::string content;
    in >> content;
    EXPECT_EQ(content, "reserved");
    // other.png does not begin with "tile", so it is removed before Extras, leaving only the
    // untouched output.
    fs::remove(other);
    EXPECT_EQ(Extras(), std::vector<std::string> {"StitchImage.png"});
}

} // namespace
