// Where the lock and the restart socket may live: only a real folder of the user's that no one
// else can enter; the session's runtime folder when it is one, else one of our own under the
// user's cache folder; and what lies at one of our names is cleared without following links.
#include "app/PrivateFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shell {
namespace {

namespace fs = std::filesystem;

// Each Scratch owns a fresh, empty folder under the system temp folder, and removes it with
// everything in it when destroyed, so no case sees what another left behind.
class Scratch
{
public:
    Scratch()
    {
        // mkdtemp rewrites the trailing six X's in place, so the pattern must be a writable
        // buffer. It creates the folder with mode 0700.
        std::string pattern = (fs::temp_directory_path() / "private-folder-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            root_ = pattern;
    }
    ~Scratch()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    const fs::path& Root() const { return root_; }

    // The chmod after creating sets the exact mode asked for. create_directories alone would let
    // the umask strip bits, such as the 0777 the reuse test starts from or the sticky 01777.
    fs::path Folder(const std::string& name, mode_t mode) const
    {
        const fs::path folder = root_ / name;
        fs::create_directories(folder);
        ::chmod(folder.c_str(), mode);
        return folder;
    }
    // The temporary stream is closed at the end of the statement, so the file holds its text
    // before the path is returned.
    fs::path File(const std::string& name, const std::string& text = {}) const
    {
        const fs::path file = root_ / name;
        std::ofstream(file) << text;
        return file;
    }

private:
    fs::path root_;
};

// lstat reports a link's own mode, not its target's. The 07777 mask keeps the permission, setuid,
// setgid and sticky bits and drops the file type: a folder made with 01777 gives 01777. A missing
// entry gives 0.
mode_t ModeOf(const fs::path& path)
{
    struct stat info
    { };
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(PrivateFolderTest, OnlyARealFolderOfTheUserClosedToOthersIsPrivate)
{
    Scratch scratch;
    // The effective uid is the owner a folder must have. me + 1 gives an owner that differs from
    // it without needing a second account.
    const uid_t me = ::geteuid();
    const fs::path closed = scratch.Folder("closed", 0700);
    struct Case
    {
        const char* what;
        fs::path folder;
        uid_t owner;
        bool isPrivate;
    };
    // Only the exact 0700 folder owned by me passes. 0750 fails on the group bits, 0701 on others'
    // search bit, and 01777 on others' bits despite the sticky bit.
    const Case cases[] = {
        {"closed to others", closed, me, true},
        {"another user's", closed, me + 1, false},
        {"open to the group", scratch.Folder("group", 0750), me, false},
        {"others may enter", scratch.Folder("enter", 0701), me, false},
        {"shared like the temp folder", scratch.Folder("shared", 01777), me, false},
        {"a link to a closed folder",
            [&] {
                // The link leads to the same 0700 folder that passes above, yet is expected to
                // fail, so the check must not follow links.
                fs::create_directory_symlink(closed, scratch.Root() / "link");
                return scratch.Root() / "link";
            }(),
            me, false},
        {"a file", scratch.File("file"), me, false},
        {"missing", scratch.Root() / "missing", me, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPrivateFolder(c.folder, c.owner), c.isPrivate) << c.what;
}

TEST(PrivateFolderTest, TheSessionFolderIsUsedOnlyWhenPrivateElseOneOfOurOwnUnderTheCache)
{
    const uid_t me = ::geteuid();
    struct Case
    {
        const char* what;
        // Prepares the scratch folder; gives the session folder.
        std::function<fs::path(const Scratch&)> session;
        bool sessionUsed;
    };
    const Case cases[] = {
        {"private session folder", [](const Scratch& s) { return s.Folder("run", 0700); }, true},
        {"no session folder", [](const Scratch&) { return fs::path(); }, false},
        {"a relative one", [](const Scratch&) { return fs::path("run"); }, false},
        {"the shared temp folder", [](const Scratch& s) { return s.Folder("tmp", 01777); }, false},
        {"a session folder open to others", [](const Scratch& s) { return s.Folder("run", 0755); },
            false},
        {"a link to a private folder",
            [](const Scratch& s) {
                fs::create_directory_symlink(s.Folder("real", 0700), s.Root() / "run");
                return s.Root() / "run";
            },
            false},
        {"missing", [](const Scratch& s) { return s.Root() / "run"; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new Scratch per case is needed because several cases create the same "run" name.
        Scratch scratch;
        const fs::path session = c.session(scratch);
        // The mode is taken before the call, so the check after it can show that a rejected
        // session folder is left alone, e.g. 0755 stays 0755 rather than being closed.
        const mode_t sessionMode = ModeOf(session);
        const fs::path cache = scratch.Root() / "home/.cache";
        const fs::path chosen = ChooseRuntimeFolder(session, cache, "bench", me);
        if (c.sessionUsed) {
            EXPECT_EQ(chosen, session);
            continue;
        }
        // The fallback is cache/Quillmoor/runtime- plus the machine name: "bench" gives
        // runtime-bench. It must itself come out private.
        EXPECT_EQ(chosen, cache / "Quillmoor/runtime-bench");
        EXPECT_TRUE(IsPrivateFolder(chosen, me));
        EXPECT_EQ(ModeOf(session), sessionMode) << "the session's folder is never changed";
    }
}

TEST(PrivateFolderTest, OurOwnFolderIsClosedAgainButNeverTakenThroughALink)
{
    const uid_t me = ::geteuid();
    {
        Scratch scratch;
        // An existing folder at our own name with mode 0777 is expected to be reused and tightened
        // to 0700.
        const fs::path own = scratch.Folder("cache/Quillmoor/runtime-bench", 0777);
        EXPECT_EQ(ChooseRuntimeFolder({}, scratch.Root() / "cache", "bench", me), own);
        EXPECT_EQ(ModeOf(own), 0700u);
    }
    {
        Scratch scratch;
        const fs::path elsewhere = scratch.Folder("elsewhere", 0755);
        fs::create_directories(scratch.Root() / "cache/Quillmoor");
        // A link sits at our own name. The expected empty path means no folder is chosen, and its
        // target keeps 0755.
        fs::create_directory_symlink(elsewhere, scratch.Root() / "cache/Quillmoor/runtime-bench");
        EXPECT_EQ(ChooseRuntimeFolder({}, scratch.Root() / "cache", "bench", me), fs::path());
        EXPECT_EQ(ModeOf(elsewhere), 0755u) << "the link's target is not touched";
    }
    {
        Scratch scratch;
        EXPECT_EQ(ChooseRuntimeFolder({}, {}, "bench", me), fs::path()) << "no cache folder";
        // A name holding a slash is left out, so the folder is plain "runtime".
        EXPECT_EQ(ChooseRuntimeFolder({}, scratch.Root(), "a/b", me),
            scratch.Root() / "Quillmoor/runtime")
            << "a machine name that is no file name";
    }
}

TEST(PrivateFolderTest, ClearingANameRemovesWhatLiesThereButNothingALinkPointsTo)
{
    Scratch scratch;
    const fs::path outsideFile = scratch.File("outside-file", "keep");
    const fs::path outsideFolder = scratch.Folder("outside-folder", 0700);
    std::ofstream(outsideFolder / "kept") << "keep";
    struct Case
    {
        const char* what;
        std::function<void(const fs::path&)> plant;
    };
    const Case cases[] = {
        {"nothing", [](const fs::path&) {}},
        {"a file", [](const fs::path& at) { std::ofstream(at) << "x"; }},
        {"a FIFO", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
        {"a link to a file", [&](const fs::path& at) { fs::create_symlink(outsideFile, at); }},
        {"a link to a folder",
            [&](const fs::path& at) { fs::create_directory_symlink(outsideFolder, at); }},
        {"a folder holding files and links",
            [&](const fs::path& at) {
                fs::create_directories(at / "inner");
                std::ofstream(at / "inner/file") << "x";
                fs::create_symlink(outsideFile, at / "file-link");
                fs::create_directory_symlink(outsideFolder, at / "inner/folder-link");
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case plants at the same name, so it only works if ClearEntry removed the previous
        // case's entry.
        const fs::path at = scratch.Root() / "Quillmoor.lock";
        c.plant(at);
        EXPECT_TRUE(ClearEntry(at));
        // symlink_status looks at the entry itself, so a leftover link to a removed target would
        // still count as present.
        EXPECT_FALSE(fs::exists(fs::symlink_status(at)));
        // The outside file and folder contents surviving show that links, even nested ones, were
        // removed rather than followed.
        EXPECT_TRUE(fs::exists(outsideFile));
        EXPECT_TRUE(fs::exists(outsideFolder / "kept"));
    }
}

} // namespace
} // namespace shell
