// Whole-file reads: a change between opening and reading is noticed, a file larger than
// the caller allows is refused unread, and what is no non-empty regular file is refused
// without waiting.
#include "platform/files/FileBytes.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;
using files::FileBytes;

// A fresh folder removed with the object.
class TempFolder
{
public:
    TempFolder()
        : path_(fs::temp_directory_path()
            / ("qm-filebytes-" + std::to_string(::getpid()) + "-"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder() { fs::remove_all(path_); }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string TextOf(std::span<const std::uint8_t> bytes)
{
    return {bytes.begin(), bytes.end()};
}

} // namespace

TEST(FileBytesTest, AChangeBetweenOpeningAndReadingIsNoticed)
{
    TempFolder folder;
    const std::string path = folder.File("f.bin");
    const struct
    {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"cut short", [&] { ASSERT_EQ(::truncate(path.c_str(), 3), 0); }},
        {"grown", [&] { std::ofstream(path, std::ios::app) << "more"; }},
        // The same length written again; the time is set apart from the first write's,
        // which a coarse file system clock might not tell from it.
        {"rewritten",
            [&] {
                WriteText(path, "0123456789");
                const timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
                ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(path, "abcdefghij");
        FileBytes file;
        ASSERT_TRUE(file.Open(path)) << file.Error();
        c.change();
        EXPECT_FALSE(file.Read());
        EXPECT_TRUE(file.Changed());
        EXPECT_TRUE(file.Bytes().empty());
        EXPECT_NE(file.Error().find("changed while it was read"), std::string::npos)
            << file.Error();

        // Read afresh, the file as it is now comes whole.
        ASSERT_TRUE(file.ReadFile(path)) << file.Error();
        std::ifstream in(path, std::ios::binary);
        EXPECT_EQ(TextOf(file.Bytes()), std::string(std::istreambuf_iterator<char>(in), {}));
    }

    // A head read of an unchanged file, and one past its end.
    WriteText(path, "abcdefghij");
    FileBytes file;
    ASSERT_TRUE(file.ReadFile(path, 4));
    EXPECT_EQ(TextOf(file.Bytes()), "abcd");
    EXPECT_EQ(file.FileSize(), 10u);
    ASSERT_TRUE(file.ReadFile(path, 100));
    EXPECT_EQ(TextOf(file.Bytes()), "abcdefghij");

    // A file larger than the caller allows is refused before anything is read.
    ASSERT_TRUE(file.ReadFile(path, FileBytes::kWhole, 10));
    EXPECT_FALSE(file.TooLarge());
    EXPECT_FALSE(file.ReadFile(path, FileBytes::kWhole, 9));
    EXPECT_TRUE(file.TooLarge());
    EXPECT_FALSE(file.Changed());
    EXPECT_EQ(file.FileSize(), 10u);
    EXPECT_TRUE(file.Bytes().empty());
    EXPECT_NE(file.Error().find("too large"), std::string::npos) << file.Error();
}

TEST(FileBytesTest, OnlyNonEmptyRegularFilesAreReadAndNothingWaits)
{
    TempFolder folder;
    WriteText(folder.File("empty.jpg"), "");
    ASSERT_EQ(::mkfifo(folder.File("pipe.jpg").c_str(), 0600), 0);
    fs::create_directory(folder.File("folder.jpg"));
    const struct
    {
        const char* name;
        const char* textPart;
    } cases[] = {
        {"missing.jpg", "Cannot open"},
        {"empty.jpg", "empty"},
        // Opening a pipe for reading would wait until something writes to it.
        {"pipe.jpg", "Not a regular file"},
        {"folder.jpg", "Not a regular file"},
    };
    for (const auto& c : cases) {
        FileBytes file;
        EXPECT_FALSE(file.ReadFile(folder.File(c.name))) << c.name;
        EXPECT_FALSE(file.Changed()) << c.name;
        EXPECT_NE(file.Error().find(c.textPart), std::string::npos)
            << c.name << ": " << file.Error();
    }
}
