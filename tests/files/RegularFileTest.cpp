// Reading only regular files and never waiting on a pipe, and keeping a file aside before
// it is written over.
#include "platform/files/RegularFile.h"
#include "platform/files/AtomicFile.h"

#include "ScratchFolder.h"
#include "support/FifoTrap.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Each test writes its files into the folder that scratch_ gives, so paths from different tests
// never meet.
class RegularFileTest : public ::testing::Test
{
protected:
    // The stream is a temporary, so it is flushed and closed at the end of the statement, before
    // the returned path is used.
    fs::path Write(const std::string& name, const std::string& text)
    {
        std::ofstream(folder_ / name, std::ios::binary) << text;
        return folder_ / name;
    }
    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        // The file is read in binary until the end of the stream, so the bytes come back
        // unchanged.
        return {std::istreambuf_iterator<char>(in), {}};
    }

    ScratchFolder scratch_ {"qm-regular"};
    // Members are initialised in declaration order, so scratch_ must stay above folder_; swapping
    // them would read scratch_ before it is built.
    const fs::path folder_ = scratch_.path();
};

TEST_F(RegularFileTest, OnlyRegularFilesOpenAndNothingElseIsWaitedOn)
{
    Write("picture.jpg", "bytes");
    fs::create_directory(folder_ / "folder.jpg");
    // The link targets are relative, so they resolve against the links' own folder.
    fs::create_symlink("picture.jpg", folder_ / "link.jpg");
    fs::create_symlink("folder.jpg", folder_ / "folder-link.jpg");
    // The Tripped check at the end of this test is what shows that no case below waited on this
    // pipe.
    test_support::FifoTrap pipe(folder_ / "pipe.jpg");
    ASSERT_TRUE(pipe.Made());
    fs::create_symlink("pipe.jpg", folder_ / "pipe-link.jpg");
    // A listening socket under a file's name.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (folder_ / "socket.jpg").string();
    // The check uses `<` because copy() writes no terminating zero; the zero left by `address {}`
    // supplies it, so the path needs one spare byte.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);

    const struct
    {
        fs::path path;
        // The value-initialised errc compares unequal to every real error, so it can mark success.
        std::errc error; // {} for a file that opens
    } cases[] = {
        {folder_ / "picture.jpg", {}},
        {folder_ / "link.jpg", {}},
        {folder_ / "missing.jpg", std::errc::no_such_file_or_directory},
        {folder_ / "folder.jpg", std::errc::is_a_directory},
        {folder_ / "folder-link.jpg", std::errc::is_a_directory},
        {folder_ / "pipe.jpg", std::errc::invalid_argument},
        {folder_ / "pipe-link.jpg", std::errc::invalid_argument},
        {folder_ / "socket.jpg", std::errc::invalid_argument},
        {"/dev/zero", std::errc::invalid_argument}, // would never end
        {folder_ / "picture.jpg" / "below", std::errc::not_a_directory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        files::RegularFile file(c.path);
        // A file is open exactly when no error is expected, never partly.
        EXPECT_EQ(file.IsOpen(), c.error == std::errc {});
        if (c.error == std::errc {}) {
            // Both open cases reach the same five-byte file "bytes", one of them through the link.
            EXPECT_EQ(file.Size(), 5u);
            EXPECT_EQ(file.ReadAll(5), "bytes");
        } else {
            EXPECT_EQ(file.Error(), c.error);
            // Only errors for things that exist but are not regular files count as not regular; a
            // missing path or a file used as a folder does not.
            EXPECT_EQ(files::RegularFile::IsNotRegular(file.Error()),
                c.error == std::errc::is_a_directory || c.error == std::errc::invalid_argument);
            // A closed file yields a value that tests false, even with a generous limit.
            EXPECT_FALSE(file.ReadAll(1000));
            std::error_code error;
            // The free function reports the same errc through its out parameter as the class does.
            EXPECT_FALSE(files::ReadSmallFile(c.path, 1000, &error));
            EXPECT_EQ(error, c.error);
        }
    }
    ::close(listener);
    EXPECT_FALSE(pipe.Tripped()) << "a reader waited on the pipe";
}

TEST_F(RegularFileTest, ReadsTheWholeFileUpToItsLimit)
{
    const std::string text(200000, 'x');
    const fs::path path = Write("big.txt", text);
    // The limit is inclusive: a limit equal to the 200000-byte size succeeds, one byte less fails
    // with file_too_large, and an empty file reads as "" under a limit of 0.
    EXPECT_EQ(files::ReadSmallFile(path, text.size()), text);
    std::error_code error;
    EXPECT_FALSE(files::ReadSmallFile(path, text.size() - 1, &error));
    EXPECT_EQ(error, std::errc::file_too_large);
    EXPECT_EQ(files::ReadSmallFile(Write("empty.txt", ""), 0), "");

    // What the file holds when it is read counts, not its size at the open.
    files::RegularFile file(path);
    ASSERT_TRUE(file.IsOpen());
    // After the open the file shrinks to 10 bytes, so ReadAll with the 200000 limit must return
    // only 10 'x' characters.
    ASSERT_EQ(::truncate(path.c_str(), 10), 0);
    EXPECT_EQ(file.ReadAll(text.size()), text.substr(0, 10));
}

TEST_F(RegularFileTest, TheDescriptorPathKeepsLeadingToTheCheckedFile)
{
    const fs::path path = Write("settings.ini", "checked");
    files::RegularFile file(path);
    ASSERT_TRUE(file.IsOpen());
    // The name is given to a pipe after the checks; the descriptor's name still leads to
    // the file that was checked.
    fs::rename(path, folder_ / "moved.ini");
    test_support::FifoTrap pipe(path);
    ASSERT_TRUE(pipe.Made());
    EXPECT_EQ(Read(file.DescriptorPath()), "checked");
    EXPECT_FALSE(pipe.Tripped());
    // A default-constructed RegularFile has no descriptor, so its path is empty.
    EXPECT_TRUE(files::RegularFile().DescriptorPath().empty());
}

TEST_F(RegularFileTest, AFileIsMovedAsideWithoutReplacingAnother)
{
    const fs::path table = Write("table.txt", "damaged");
    Write("table.txt.bak", "an earlier copy");
    // "table.txt.bak" is taken, so the name gets a counter, giving ".bak2"; the earlier copy is
    // left untouched.
    const auto aside = files::MoveAside(table, ".bak");
    ASSERT_TRUE(aside);
    EXPECT_EQ(*aside, folder_ / "table.txt.bak2");
    EXPECT_EQ(Read(*aside), "damaged");
    EXPECT_EQ(Read(folder_ / "table.txt.bak"), "an earlier copy");
    EXPECT_FALSE(fs::exists(table));

    // A pipe is moved as it is, without being opened.
    test_support::FifoTrap pipe(table);
    ASSERT_TRUE(pipe.Made());
    // With ".bak" and ".bak2" both taken, the next free name is ".bak3".
    EXPECT_EQ(files::MoveAside(table, ".bak"), folder_ / "table.txt.bak3");
    EXPECT_TRUE(fs::is_fifo(folder_ / "table.txt.bak3"));
    EXPECT_FALSE(pipe.Tripped());

    std::error_code error;
    // A missing source returns a value that tests false and reports no_such_file_or_directory.
    EXPECT_FALSE(files::MoveAside(folder_ / "missing.txt", ".bak", &error));
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
}

} // namespace
