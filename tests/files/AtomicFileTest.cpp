// The atomic file writer: whose permissions a file gets, what happens to a link at the
// target (and to one planted there by someone else), that a failure leaves the old file and
// no temporary file, and which leftovers of writers killed midway a later save removes.
#include "platform/files/AtomicFile.h"

#include "support/FileModes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using test_support::MakeFileWithMode;
using test_support::ModeOf;
using test_support::ScopedUmask;

namespace {

class AtomicFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A folder of its own each run: a save sweeps a folder it has not saved into.
        static int run = 0;
        folder_ = fs::temp_directory_path()
            / ("qm-files-" + std::to_string(::getpid()) + "-" + std::to_string(++run) + "-"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Every entry below the test's folder, as paths relative to it.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(folder_))
            names.push_back(e.path().lexically_relative(folder_).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder_;
};

// Sets the modification time of `path` (of a link itself, not what it leads to) an hour
// back, older than any live writer leaves its file unwritten.
void MakeOld(const fs::path& path)
{
    timespec times[2] = {{0, UTIME_OMIT}, {}};
    ::clock_gettime(CLOCK_REALTIME, &times[1]);
    times[1].tv_sec -= 3600;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Somebody who is not the test's user: taking a file away from the user takes root.
constexpr uid_t kSomeoneElse = 65534;

} // namespace

TEST_F(AtomicFileTest, NewFilesFollowTheUmaskAndReplacedFilesKeepTheirPermissions)
{
    const struct
    {
        const char* what;
        mode_t umask;
        int existing; // permission bits of the file replaced; -1 for none
        unsigned mode;
    } cases[] = {
        {"new, umask 022", 022, -1, 0644},
        {"new, umask 077", 077, -1, 0600},
        {"new, umask 002", 002, -1, 0664},
        {"private file replaced", 022, 0600, 0600},
        {"shared file replaced under a strict umask", 077, 0664, 0664},
        {"read-only file replaced", 022, 0444, 0444},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path target = folder_ / "f.txt";
        fs::remove(target);
        if (c.existing >= 0)
            MakeFileWithMode(target, unsigned(c.existing));
        ScopedUmask mask(c.umask);
        ASSERT_TRUE(files::WriteFileAtomically(target, std::string_view("new")));
        EXPECT_EQ(Read(target), "new");
        EXPECT_EQ(ModeOf(target), c.mode);
        EXPECT_EQ(Entries(), (std::vector<std::string> {"f.txt"}));
    }
}

TEST_F(AtomicFileTest, ALinkAtTheTargetStaysAndTheFileItLeadsToIsReplaced)
{
    fs::create_directories(folder_ / "a");
    fs::create_directories(folder_ / "b");
    const fs::path real = folder_ / "b" / "real.ini";
    const struct
    {
        const char* what;
        std::vector<std::pair<fs::path, fs::path>> links; // (link, what it holds), in order
        bool realExists;
    } cases[] = {
        {"absolute link", {{folder_ / "a" / "f", real}}, true},
        {"relative link into another folder", {{folder_ / "a" / "f", "../b/real.ini"}}, true},
        {"chain of links",
            {{folder_ / "b" / "hop", "real.ini"}, {folder_ / "a" / "f", folder_ / "b" / "hop"}},
            true},
        {"dangling link: its file is created", {{folder_ / "a" / "f", "../b/real.ini"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(folder_ / "a" / "f");
        fs::remove(folder_ / "b" / "hop");
        fs::remove(real);
        if (c.realExists)
            MakeFileWithMode(real, 0600);
        for (const auto& [link, to] : c.links)
            fs::create_symlink(to, link);

        ASSERT_TRUE(files::WriteFileAtomically(folder_ / "a" / "f", std::string_view("saved")));
        for (const auto& [link, to] : c.links) {
            ASSERT_TRUE(fs::is_symlink(link)) << link;
            EXPECT_EQ(fs::read_symlink(link), to);
        }
        EXPECT_EQ(Read(real), "saved");
        if (c.realExists) {
            EXPECT_EQ(ModeOf(real), 0600u);
        }
        std::vector<std::string> expected {"a", "a/f", "b", "b/real.ini"};
        if (c.links.size() > 1)
            expected.push_back("b/hop");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Entries(), expected); // no temporary file in either folder
    }
}

TEST_F(AtomicFileTest, FailuresLeaveTheOldFileAndNothingElse)
{
    const fs::path target = folder_ / "kept.txt";
    const fs::path loop = folder_ / "loop";
    const struct
    {
        const char* what;
        fs::path path;
        std::function<void()> arrange;
        std::string bytes;
        std::errc error;
    } cases[] = {
        {"a folder in the target's place", folder_ / "dir",
            [&] { fs::create_directory(folder_ / "dir"); }, "x", std::errc::is_a_directory},
        {"no such folder", folder_ / "missing" / "f", [] {}, "x",
            std::errc::no_such_file_or_directory},
        {"a link that leads to itself", loop, [&] { fs::create_symlink("loop", loop); }, "x",
            std::errc::too_many_symbolic_link_levels},
        // The kernel refuses a write past the process's file size limit, as it does on a
        // full disk.
        {"write refused", target, [] {}, std::string(64 * 1024, 'y'), std::errc::file_too_large},
    };
    // Past the limit the kernel would otherwise end the process with SIGXFSZ.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previousLimit {};
    ::getrlimit(RLIMIT_FSIZE, &previousLimit);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        std::ofstream(target) << "old";
        c.arrange();
        const std::vector<std::string> before = Entries();
        rlimit limit = previousLimit;
        limit.rlim_cur = 1024;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::error_code error;
        EXPECT_FALSE(files::WriteFileAtomically(c.path, c.bytes, &error));
        ::setrlimit(RLIMIT_FSIZE, &previousLimit);
        EXPECT_EQ(error, std::make_error_code(c.error)) << error.message();
        EXPECT_EQ(Read(target), "old");
        EXPECT_EQ(Entries(), before);
    }
    std::signal(SIGXFSZ, previousHandler);

    // Given up before the commit, or with no free name: nothing stays.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    {
        files::AtomicFile file;
        ASSERT_TRUE(file.Begin(target));
        ASSERT_TRUE(file.Write(std::string_view("half")));
    }
    files::AtomicFile unnamed;
    ASSERT_TRUE(unnamed.BeginIn(folder_));
    ASSERT_TRUE(unnamed.Write(std::string_view("x")));
    EXPECT_FALSE(unnamed.CommitNew([](int) { return fs::path(); }));
    EXPECT_TRUE(Entries().empty());
}

TEST_F(AtomicFileTest, ANumberedCommitTakesTheFirstFreeNameAndReplacesNothing)
{
    fs::create_directories(folder_ / "v1.2");
    fs::create_directories(folder_ / "folder.png");
    std::ofstream(folder_ / "taken.jpg") << "old";
    std::ofstream(folder_ / "twice.png") << "old";
    std::ofstream(folder_ / "twice_1.png") << "old";
    std::ofstream(folder_ / "plain") << "old";
    std::ofstream(folder_ / "v1.2" / "StitchImage") << "old";
    fs::create_symlink(folder_ / "nowhere", folder_ / "link.tif");
    const struct
    {
        const char* wanted;
        const char* given; // none: nothing is written
    } cases[] = {
        {"free.bmp", "free.bmp"}, {"taken.jpg", "taken_1.jpg"}, {"twice.png", "twice_2.png"},
        {"folder.png", "folder_1.png"}, // a folder holds its name as a file does
        {"link.tif", "link_1.tif"}, // so does a link, even one leading nowhere
        {"plain", nullptr}, // taken, and no extension to number before
        {"v1.2/StitchImage", nullptr}, // a folder's dot is no extension
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wanted);
        const std::vector<std::string> before = Entries();
        constexpr std::uint8_t kNew[] = {'n', 'e', 'w'};
        const std::optional<fs::path> given = files::WriteNewFile(folder_ / c.wanted, kNew);
        if (!c.given) {
            EXPECT_FALSE(given);
            EXPECT_EQ(Entries(), before);
            continue;
        }
        ASSERT_TRUE(given);
        EXPECT_EQ(*given, folder_ / c.given);
        EXPECT_EQ(Read(*given), "new");
    }
    for (const char* old : {"taken.jpg", "twice.png", "twice_1.png", "plain", "v1.2/StitchImage"})
        EXPECT_EQ(Read(folder_ / old), "old") << old;
}

TEST(AtomicFileLinks, SomeoneElsesLinkIsFollowedOnlyInAFolderNobodyElseWrites)
{
    constexpr uid_t kUser = 1000;
    constexpr uid_t kOther = 1001;
    const struct
    {
        const char* what;
        uid_t user, linkOwner, folderOwner;
        mode_t folderMode;
        bool follows;
    } cases[] = {
        {"own link in a shared sticky folder", kUser, kUser, 0, 01777, true},
        {"own link in the user's folder", kUser, kUser, kUser, 0755, true},
        {"someone else's link in a shared sticky folder", kUser, kOther, 0, 01777, false},
        {"someone else's link in the user's world-writable folder", kUser, kOther, kUser, 0777,
            false},
        {"someone else's link in the user's group-writable folder", kUser, kOther, kUser, 0775,
            false},
        {"the folder owner's link in that owner's folder", kUser, kOther, kOther, 0755, false},
        {"someone else's link in the user's private folder", kUser, kOther, kUser, 0755, true},
        {"root saving into a user's folder through the user's link", 0, kUser, kUser, 0755, false},
        {"root's own link in root's folder", 0, 0, 0, 0755, true},
    };
    for (const auto& c : cases) {
        struct stat link
        { };
        link.st_uid = c.linkOwner;
        link.st_mode = S_IFLNK | 0777;
        struct stat folder
        { };
        folder.st_uid = c.folderOwner;
        folder.st_mode = S_IFDIR | c.folderMode;
        EXPECT_EQ(files::MayFollowLink(link, folder, c.user), c.follows) << c.what;
    }
}

TEST_F(AtomicFileTest, APlantedLinkInASharedFolderIsRefusedAndItsTargetKept)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "planting a link of another user takes root";
    const fs::path shared = folder_ / "shared";
    const fs::path mine = folder_ / "mine";
    const fs::path victim = mine / "settings.ini";
    const struct
    {
        const char* what;
        mode_t sharedMode;
        fs::path savedTo; // a link to the planted one, or the planted one itself
    } cases[] = {
        {"sticky world-writable folder", 01777, shared / "x_bak.jpg"},
        {"world-writable folder without the sticky bit", 0777, shared / "x_bak.jpg"},
        {"reached through the user's own link", 01777, mine / "picture.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(shared);
        fs::remove_all(mine);
        fs::create_directories(shared);
        fs::create_directories(mine);
        ::chmod(shared.c_str(), c.sharedMode);
        std::ofstream(victim) << "precious";
        const fs::path planted = shared / "x_bak.jpg";
        fs::create_symlink(victim, planted);
        ASSERT_EQ(::lchown(planted.c_str(), kSomeoneElse, kSomeoneElse), 0);
        if (c.savedTo != planted)
            fs::create_symlink(planted, c.savedTo);

        std::error_code error;
        EXPECT_FALSE(files::WriteFileAtomically(c.savedTo, std::string_view("picture"), &error));
        EXPECT_EQ(error, std::make_error_code(std::errc::permission_denied)) << error.message();
        EXPECT_EQ(Read(victim), "precious");
        EXPECT_TRUE(fs::is_symlink(planted));
        for (const auto& entry : fs::directory_iterator(shared))
            EXPECT_EQ(entry.path(), planted) << "left behind";
    }

    // The user's own link in the same folder is followed as anywhere.
    fs::remove(shared / "x_bak.jpg");
    fs::create_symlink(victim, shared / "own.jpg");
    ASSERT_TRUE(files::WriteFileAtomically(shared / "own.jpg", std::string_view("mine")));
    EXPECT_EQ(Read(victim), "mine");
}

TEST_F(AtomicFileTest, StaleTemporariesGoAndEverythingThatMayStillBeNeededStays)
{
    // A writer of this process, its file unwritten for an hour.
    files::AtomicFile live;
    ASSERT_TRUE(live.Begin(folder_ / "live.jpg"));
    MakeOld(live.TemporaryPath());
    const std::string liveName = live.TemporaryPath().filename().string();
    EXPECT_EQ(files::TemporaryStem(liveName), "live.jpg") << "the writer's names carry its mark";

    const auto plantFile = [&](const char* name, bool old) {
        std::ofstream(folder_ / name) << "leftover";
        if (old)
            MakeOld(folder_ / name);
    };
    plantFile(".cells.tif.quillmoor-0123456789abcdef.tmp", true); // a save killed midway
    plantFile(".new.quillmoor-00000000000000ff.tmp", true); // a capture killed midway
    plantFile(".fresh.jpg.quillmoor-1111111111111111.tmp", false); // a writer just started?
    plantFile(".Video_0001.avi.quillmoor-2222222222222222.tmp", true); // the recovery's
    plantFile(".Clip.AVI.quillmoor-2222222222222223.tmp", true);
    plantFile("cells.tif.quillmoor-3333333333333333.tmp", true); // not hidden
    plantFile(".cells.tif.quillmoor-333333333333333.tmp", true); // 15 digits
    plantFile(".cells.tif.quillmoor-33333333333333AB.tmp", true); // not as we write them
    plantFile(".cells.tif.quillmoor-3333333333333333.temp", true);
    // Of the same shape but without the program's mark: another program's, one it may still
    // have open, or a leftover of the program's earlier naming, which nothing tells apart.
    plantFile(".holiday-in-the-hills.0123456789abcdef.tmp", true);
    plantFile(".cells_0001.tif.0123456789abcdef.tmp", true);
    plantFile(".new.00000000000000ff.tmp", true);
    const int open
        = ::open((folder_ / ".holiday-in-the-hills.0123456789abcdef.tmp").c_str(), O_RDWR);
    ASSERT_GE(open, 0);
    plantFile(".locked.jpg.quillmoor-4444444444444444.tmp", true);
    plantFile(".other.jpg.quillmoor-5555555555555555.tmp", true);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown((folder_ / ".other.jpg.quillmoor-5555555555555555.tmp").c_str(),
                      kSomeoneElse, kSomeoneElse),
            0);
    }
    // Another writer holds its file locked, as every writer of the program does.
    const int held
        = ::open((folder_ / ".locked.jpg.quillmoor-4444444444444444.tmp").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // Not regular files: never opened as one, never removed. The link's target is old too,
    // so a sweep that followed the link would take it for a stale file of ours.
    std::ofstream(folder_ / "victim.txt") << "precious";
    MakeOld(folder_ / "victim.txt");
    fs::create_symlink("victim.txt", folder_ / ".link.jpg.quillmoor-6666666666666666.tmp");
    MakeOld(folder_ / ".link.jpg.quillmoor-6666666666666666.tmp");
    ASSERT_EQ(::mkfifo((folder_ / ".pipe.jpg.quillmoor-7777777777777777.tmp").c_str(), 0600), 0);
    MakeOld(folder_ / ".pipe.jpg.quillmoor-7777777777777777.tmp");
    fs::create_directory(folder_ / ".dir.jpg.quillmoor-8888888888888888.tmp");
    MakeOld(folder_ / ".dir.jpg.quillmoor-8888888888888888.tmp");

    const std::vector<std::string> before = Entries();
    std::vector<std::string> removed;
    for (const fs::path& path : files::RemoveStaleTemporaries(folder_))
        removed.push_back(path.lexically_relative(folder_).string());
    std::sort(removed.begin(), removed.end());
    std::vector<std::string> expected {
        ".cells.tif.quillmoor-0123456789abcdef.tmp", ".new.quillmoor-00000000000000ff.tmp"};
    if (!root)
        expected.push_back(".other.jpg.quillmoor-5555555555555555.tmp");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(removed, expected);
    std::vector<std::string> left;
    std::set_difference(
        before.begin(), before.end(), expected.begin(), expected.end(), std::back_inserter(left));
    EXPECT_EQ(Entries(), left);
    EXPECT_EQ(Read(folder_ / "victim.txt"), "precious");
    EXPECT_TRUE(std::find(left.begin(), left.end(), liveName) != left.end());
    ::close(held);
    ::close(open);

    ASSERT_TRUE(live.Write(std::string_view("still mine")));
    EXPECT_TRUE(live.Commit()) << live.Error().message();
    EXPECT_EQ(Read(folder_ / "live.jpg"), "still mine");
}

TEST_F(AtomicFileTest, TheFirstSaveIntoAFolderRemovesItsStaleTemporaries)
{
    const fs::path stale = folder_ / ".big.tif.quillmoor-0123456789abcdef.tmp";
    const fs::path young = folder_ / ".big.tif.quillmoor-fedcba9876543210.tmp";
    const fs::path foreign = folder_ / ".holiday-in-the-hills.0123456789abcdef.tmp";
    std::ofstream(stale) << std::string(4096, 'x');
    MakeOld(stale);
    std::ofstream(young) << "x";
    std::ofstream(foreign) << "another program's";
    MakeOld(foreign);

    ASSERT_TRUE(files::WriteFileAtomically(folder_ / "saved.txt", std::string_view("saved")));
    EXPECT_EQ(Entries(),
        (std::vector<std::string> {
            young.filename().string(), foreign.filename().string(), "saved.txt"}));
}
