// File-name rules of the browsing panels, and the rename that never replaces a file.
#include "browse/BrowseNames.h"
#include "browse/NameOrder.h"
#include "browse/RenameNoReplace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace browse {
namespace {

namespace fs = std::filesystem;

TEST(BrowseNames, NamesAreOrderedAsTheyRead)
{
    // Each pair in the order the browsing panels list it.
    const struct
    {
        const char* first;
        const char* second;
    } pairs[] = {
        {"Pic_9.jpg", "Pic_10.jpg"}, // numbers as numbers
        {"Pic_0727.jpg", "Pic_0986.jpg"}, {"Pic_99.jpg", "Pic_100.jpg"},
        {"img2_b.png", "img10_a.png"}, // the first number decides before the letters after it
        {"scan 5 of 12.tif", "scan 5 of 20.tif"}, // later numbers decide when earlier ones tie
        {"apple.jpg", "Banana.jpg"}, // letters without regard to case
        {"Cell.jpg", "cell.jpg"}, // ...and upper case first where only case differs
        {"img1.jpg", "img01.jpg"}, // fewer leading zeros first where only they differ
        {"img00.jpg", "img1.jpg"}, {"a", "a1"}, // a name that starts another comes first
        {"a1", "aa"}, // digits before letters, as in the character table
        {"a.jpg", "a_1.jpg"},
        {"99999999999999999999998", "99999999999999999999999"}, // longer than any integer
        {"zebra.jpg", "\xC3\xA9t\xC3\xA9.jpg"}, // UTF-8 after ASCII, by its bytes
        {"caf\xC3\xA9.jpg", "caf\xE9.jpg"}, // bytes that are no UTF-8 text still order
    };
    for (const auto& c : pairs) {
        EXPECT_LT(CompareNames(c.first, c.second), 0) << c.first << " | " << c.second;
        EXPECT_GT(CompareNames(c.second, c.first), 0) << c.second << " | " << c.first;
        EXPECT_EQ(CompareNames(c.first, c.first), 0) << c.first;
    }

    // A series listed by the file system in its own order comes out in the order it was
    // taken, every name in one place whatever order the sort meets them in.
    const std::vector<std::string> taken = {"Pic_1.jpg", "Pic_2.jpg", "Pic_9.jpg", "Pic_10.jpg",
        "Pic_010.jpg", "pic_10.jpg", "Pic_11.jpg", "Pic_100.jpg", "Pic_986.jpg", "Pic_1000.jpg"};
    std::vector<std::string> listed = taken;
    std::reverse(listed.begin(), listed.end());
    std::rotate(listed.begin(), listed.begin() + 3, listed.end());
    std::sort(listed.begin(), listed.end(), NameLess);
    EXPECT_EQ(listed, taken);
}

TEST(BrowseNames, FoldersAndCopies)
{
    const struct
    {
        const char* chosen;
        const char* shown;
    } folders[] = {
        {"/", "/"},
        {"//", "/"},
        {"/data/photos", "/data/photos/"},
        {"/data/photos/", "/data/photos/"},
        {"/data/photos///", "/data/photos/"},
    };
    for (const auto& c : folders)
        EXPECT_EQ(FolderWithSeparator(c.chosen), c.shown) << c.chosen;
    EXPECT_EQ(FolderOf("/img/a.jpg"), "/img/");
    EXPECT_EQ(FolderOf("a.jpg"), "");

    EXPECT_EQ(BakCopyPath("/img/a.jpg"), "/img/a_bak.jpg");
    EXPECT_EQ(BakCopyPath("/img/a_bak.jpg"), "/img/a_bak_bak.jpg");
    EXPECT_EQ(BakCopyPath("/img/a.b.png"), "/img/a.b_bak.png");
    EXPECT_EQ(BakCopyPath("/img.d/picture"), std::nullopt) << "a dot in a folder does not count";
    EXPECT_EQ(BakCopyPath("/img/noextension"), std::nullopt);
}

TEST(BrowseNames, RenamePlans)
{
    using Kind = RenamePlan::Kind;
    const struct
    {
        const char* typed;
        Kind kind;
        const char* newPath;
    } cases[] = {
        {"b.png", Kind::Rename, "/img/b.jpg"}, // a short typed extension is dropped
        {"b", Kind::Rename, "/img/b.jpg"},
        {"report.final", Kind::Rename, "/img/report.final.jpg"},
        {"a", Kind::NoteOnly, ""},
        {"a.tif", Kind::NoteOnly, ""}, // the typed extension goes, the name is unchanged
        {"A", Kind::Rename, "/img/A.jpg"}, // letter case makes another name
        {"sub/b", Kind::Refused, ""},
        {"../b", Kind::Refused, ""},
        {"..", Kind::Refused, ""},
        {".", Kind::Refused, ""},
        {"", Kind::Refused, ""},
    };
    for (const auto& c : cases) {
        const RenamePlan plan = PlanRename("/img/a.jpg", "a.jpg", "a.jpg", c.typed);
        EXPECT_EQ(plan.kind, c.kind) << c.typed;
        EXPECT_EQ(plan.newPath, c.newPath) << c.typed;
    }
    // A picture without an extension keeps none.
    EXPECT_EQ(PlanRename("/img/scan", "scan", "scan", "page").newPath, "/img/page");

    // A name that is no UTF-8 text reads with a replacement character (bytes EF BF BD).
    const struct
    {
        const char* typed;
        Kind kind;
        const char* newPath;
    } latin1[] = {
        {"caf\xEF\xBF\xBD.jpg", Kind::NoteOnly, ""}, // left as shown: still the same file
        {"caf\xEF\xBF\xBD", Kind::NoteOnly, ""},
        {"cafe", Kind::Rename, "/img/caf\xE9/cafe.jpg"},
        {"caf\xEF\xBF\xBD 2", Kind::Rename, "/img/caf\xE9/caf\xEF\xBF\xBD 2.jpg"},
    };
    for (const auto& c : latin1) {
        const RenamePlan plan
            = PlanRename("/img/caf\xE9/caf\xE9.jpg", "caf\xE9.jpg", "caf\xEF\xBF\xBD.jpg", c.typed);
        EXPECT_EQ(plan.kind, c.kind) << c.typed;
        EXPECT_EQ(plan.newPath, c.newPath) << c.typed;
    }
}

class RenameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path()
            / ("browse_rename_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed())
                + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Write(const std::string& name, const std::string& text)
    {
        std::ofstream(dir_ / name) << text;
        return (dir_ / name).string();
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path dir_;
};

TEST_F(RenameTest, NeverReplacesAnotherFile)
{
    const std::string a = Write("a.jpg", "A");
    const std::string b = Write("b.jpg", "B");
    const std::string other = Write("A.jpg", "other");
    fs::create_directory(dir_ / "d.jpg");

    EXPECT_EQ(RenameNoReplace(a, b), RenameResult::TargetExists);
    EXPECT_EQ(RenameNoReplace(a, other), RenameResult::TargetExists) << "a case-only rename";
    EXPECT_EQ(RenameNoReplace(a, (dir_ / "d.jpg").string()), RenameResult::TargetExists);
    EXPECT_EQ(Read(a), "A");
    EXPECT_EQ(Read(b), "B");
    EXPECT_EQ(Read(other), "other");

    EXPECT_EQ(RenameNoReplace(a, (dir_ / "c.jpg").string()), RenameResult::Renamed);
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(Read((dir_ / "c.jpg").string()), "A");
    EXPECT_EQ(RenameNoReplace(a, (dir_ / "e.jpg").string()), RenameResult::Failed)
        << "the source is gone";
}

} // namespace
} // namespace browse
