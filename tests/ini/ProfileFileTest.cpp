// The .ini rules: look-ups, defaults, writes that keep the rest of the file, deletions.
#include "platform/ini/ProfileFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class ProfileFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path()
            / ("ini_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        file_ = folder_ / "settings.ini";
    }
    void TearDown() override { fs::remove_all(folder_); }

    void Put(const std::string& content) { std::ofstream(file_, std::ios::binary) << content; }
    std::string Content() const
    {
        std::ifstream in(file_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path folder_;
    fs::path file_;
};

TEST_F(ProfileFileTest, ReadsValuesByTheProfileRules)
{
    Put("; comment\n"
        "stray=before any section\n"
        "[Ruler]\n"
        "  ColorBK =  16711422  \n"
        "Quoted=\"  kept  \"\n"
        "Single='x'\n"
        "Half=\"open\n"
        "Empty=\n"
        "[ruler]\n"
        "ColorBK=1\n"
        "[cells]b.tif]\n"
        "Note=bracket\r\n"
        "[Other]\n"
        "Note=other\n");
    const struct
    {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Ruler", "ColorBK", "16711422"}, // blanks around key and value dropped
        {"RULER", "colorbk", "16711422"}, // names without regard to case; first section wins
        {"Ruler", "Quoted", "  kept  "}, // one pair of quotes stripped, inner blanks kept
        {"Ruler", "Single", "x"},
        {"Ruler", "Half", "\"open"},
        {"Ruler", "Empty", ""},
        {"Ruler", "Missing", "<default>"},
        {"Nowhere", "Note", "<default>"},
        {"", "stray", "<default>"}, // keys before the first section belong to none
        {"cells]b.tif", "Note", "bracket"}, // a ']' inside the name; CRLF line
        {"Other", "Note", "other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(ini::GetPrivateProfileString(c.section, c.key, "<default>", file_), c.expected);
    }
    EXPECT_EQ(ini::GetPrivateProfileString("Ruler", "ColorBK", "d", folder_ / "none.ini"), "d");
}

TEST_F(ProfileFileTest, ReadsLeadingNumbers)
{
    Put("[N]\na=42\nb=-7\nc=12px\nd=px\ne=+5\nf=4294967295\n");
    const struct
    {
        const char* key;
        int expected;
    } cases[] = {{"a", 42}, {"b", -7}, {"c", 12}, {"d", 0}, {"e", 5}, {"f", -1}, {"g", 99}};
    for (const auto& c : cases)
        EXPECT_EQ(ini::GetPrivateProfileInt("N", c.key, 99, file_), c.expected) << c.key;
}

TEST_F(ProfileFileTest, WritesIntoTheRightPlaceAndKeepsEverythingElse)
{
    Put("; keep me\n[A]\nx=1\n\n[B]\ny=2\n");
    EXPECT_TRUE(ini::WritePrivateProfileString("a", "X", "10", file_)); // replaced in place
    EXPECT_TRUE(ini::WritePrivateProfileString("A", "z", "3", file_)); // after A's last key
    EXPECT_TRUE(ini::WritePrivateProfileString("C", "w", "4", file_)); // new section at the end
    EXPECT_EQ(Content(), "; keep me\n[A]\nX=10\nz=3\n\n[B]\ny=2\n\n[C]\nw=4\n");

    EXPECT_TRUE(ini::WritePrivateProfileString("A", "z", std::nullopt, file_));
    EXPECT_TRUE(ini::WritePrivateProfileString("B", std::nullopt, std::nullopt, file_));
    EXPECT_TRUE(ini::WritePrivateProfileString("Q", "gone", std::nullopt, file_));
    EXPECT_EQ(Content(), "; keep me\n[A]\nX=10\n\n[C]\nw=4\n");
}

TEST_F(ProfileFileTest, CreatesTheFileAndKeepsWindowsLineEnds)
{
    EXPECT_TRUE(ini::WritePrivateProfileString("cells.tif", "Note", "hello", file_));
    EXPECT_EQ(Content(), "[cells.tif]\nNote=hello\n");

    Put("[A]\r\nx=1\r\n");
    EXPECT_TRUE(ini::WritePrivateProfileString("A", "y", "2", file_));
    EXPECT_EQ(Content(), "[A]\r\nx=1\r\ny=2\r\n");
    EXPECT_EQ(ini::GetPrivateProfileString("A", "y", "", file_), "2");
}

TEST_F(ProfileFileTest, RefusesWhatWouldBreakTheFile)
{
    EXPECT_FALSE(ini::WritePrivateProfileString("A", "k", "two\nlines", file_));
    EXPECT_FALSE(ini::WritePrivateProfileString("A\nB", "k", "v", file_));
    EXPECT_FALSE(ini::WritePrivateProfileString("A", "k=v", "v", file_));
    EXPECT_FALSE(ini::WritePrivateProfileString("A", "", "v", file_));
    EXPECT_FALSE(fs::exists(file_));
    // No folder: the write fails and leaves nothing behind.
    EXPECT_FALSE(ini::WritePrivateProfileString("A", "k", "v", folder_ / "no" / "x.ini"));
    // A folder in the file's place is not a readable file.
    fs::create_directories(folder_ / "dir.ini");
    EXPECT_FALSE(ini::WritePrivateProfileString("A", "k", "v", folder_ / "dir.ini"));
    EXPECT_EQ(ini::GetPrivateProfileString("A", "k", "d", folder_ / "dir.ini"), "d");
}

TEST_F(ProfileFileTest, NeverWritesThroughALinkPlantedBesideTheFile)
{
    // Another user of a shared folder can guess names derived from the file's; a link
    // there must not make the save write where it points.
    const fs::path victim = folder_ / "victim";
    std::ofstream(victim) << "keep";
    const fs::path planted = fs::path(file_.string() + ".tmp" + std::to_string(::getpid()));
    fs::create_symlink(victim, planted);

    EXPECT_TRUE(ini::WritePrivateProfileString("A", "k", "v", file_));
    EXPECT_EQ(Content(), "[A]\nk=v\n");
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
    EXPECT_TRUE(fs::is_symlink(planted));
}

TEST_F(ProfileFileTest, ThreadsSavingOneFileNeitherFailNorLoseEntriesNorShowHalfFiles)
{
    // A long value makes every write take long enough for the threads to overlap.
    const std::string pad(64 * 1024, 'p');
    Put("[S]\na=-1\nb=-1\npad=" + pad + "\n");
    constexpr int kWrites = 50;
    std::atomic<int> failedWrites {0};
    std::atomic<bool> writing {true};
    const auto writer = [&](const char* key) {
        for (int i = 0; i < kWrites; ++i)
            if (!ini::WritePrivateProfileString("S", key, std::to_string(i), file_))
                ++failedWrites;
    };
    // A reader must only ever see a whole file: the section, both keys, the whole pad.
    int brokenReads = 0;
    std::thread reader([&] {
        while (writing) {
            const std::string text = Content();
            std::istringstream lines(text);
            std::string section, a, b, p;
            std::getline(lines, section);
            std::getline(lines, a);
            std::getline(lines, b);
            std::getline(lines, p);
            const bool whole = section == "[S]" && a.rfind("a=", 0) == 0 && b.rfind("b=", 0) == 0
                && p == "pad=" + pad && lines.peek() == std::char_traits<char>::eof();
            brokenReads += whole ? 0 : 1;
        }
    });
    std::thread first(writer, "a");
    std::thread second(writer, "b");
    first.join();
    second.join();
    writing = false;
    reader.join();

    EXPECT_EQ(failedWrites, 0);
    EXPECT_EQ(brokenReads, 0);
    // Neither thread's last write was undone by the other's.
    EXPECT_EQ(ini::GetPrivateProfileInt("S", "a", -2, file_), kWrites - 1);
    EXPECT_EQ(ini::GetPrivateProfileInt("S", "b", -2, file_), kWrites - 1);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder_))
        ++entries;
    EXPECT_EQ(entries, 1u); // no temporary file left behind
}

} // namespace
