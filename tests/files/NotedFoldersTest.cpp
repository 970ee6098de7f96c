// The folders files are written in: noted before the first temporary file there exists, once
// per folder and run, from any thread, and swept at the next start after a kill, wherever the
// killed run wrote; only the program's own stale temporaries go, and a folder stays noted
// while one of them is left that a later start may find stale.
#include "platform/files/NotedFolders.h"

#include "platform/files/AtomicFile.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class NotedFoldersTest : public ::testing::Test
{
protected:
    // Whatever a test leaves set, the next one starts without a record.
    void TearDown() override { files::NoteFoldersBeforeWriting(nullptr); }

    fs::path Folder(const std::string& name) const
    {
        fs::create_directories(root_ / name);
        return root_ / name;
    }
    fs::path File() const { return root_ / "config" / "written-folders.txt"; }
    // The temporary files of ours in `folder` whose stem is `stem`.
    static std::vector<fs::path> TemporariesIn(const fs::path& folder, std::string_view stem)
    {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder))
            if (files::TemporaryStem(entry.path().filename().string()) == stem)
                found.push_back(entry.path());
        return found;
    }
    // Dates the file an hour back, older than any live writer leaves its file unwritten.
    static void MakeOld(const fs::path& path)
    {
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    static std::vector<std::string> Names(const fs::path& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    ScratchFolder scratch_ {"qm-noted-folders"};
    const fs::path root_ = scratch_.path();
};

} // namespace

// A run killed while the stitch and the fusion write their results beside their pictures:
// the next start removes the stitch's stale temporary and forgets its folder, and keeps
// everything that may still be needed, with the folders where it stays.
TEST_F(NotedFoldersTest, AKilledRunsTemporariesGoAtTheNextStartWhereverItWrote)
{
    const fs::path tiles = Folder("tiles"), stack = Folder("stack"), held = Folder("held"),
                   clips = Folder("clips"), gone = Folder("gone");
    const pid_t run = ::fork();
    ASSERT_GE(run, 0);
    if (run == 0) {
        files::NotedFolders notes(File());
        files::NoteFoldersBeforeWriting(&notes);
        files::AtomicFile stitched, fused;
        const bool begun = stitched.BeginIn(tiles, "StitchImage.jpg")
            && stitched.Write(std::string_view("half a picture"))
            && fused.Begin(stack / "Fused.jpg") && fused.Write(std::string_view("half another"));
        // Killed: nothing is destroyed, the temporary files stay.
        ::_exit(begun ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(run, &status, 0), run);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::vector<fs::path> stitch = TemporariesIn(tiles, "StitchImage.jpg");
    const std::vector<fs::path> fusion = TemporariesIn(stack, "Fused.jpg");
    ASSERT_EQ(stitch.size(), 1u);
    ASSERT_EQ(fusion.size(), 1u);
    files::NotedFolders notes(File());
    EXPECT_EQ(notes.Folders(), (std::vector<fs::path> {stack, tiles}))
        << "the killed run noted where it wrote";

    // The stitch's temporary is a minute old; the fusion's was started just before the start.
    MakeOld(stitch.front());
    const fs::path lookalike = tiles / ".StitchImage.jpg.0123456789abcdef.tmp";
    std::ofstream(lookalike) << "another program's";
    MakeOld(lookalike);
    // Another copy's writer holds its file, and a recording's frames wait for its recovery.
    const fs::path locked = held / ".Stitch.jpg.quillmoor-0123456789abcdef.tmp";
    const fs::path recording = clips / ".Clip.avi.quillmoor-0123456789abcdef.tmp";
    for (const fs::path& file : {locked, recording}) {
        std::ofstream(file) << "in use";
        MakeOld(file);
    }
    const int holder = ::open(locked.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    for (const fs::path& folder : {held, clips, gone})
        ASSERT_TRUE(notes.Add(folder));
    fs::remove(gone);

    EXPECT_EQ(files::RemoveStaleTemporaries(notes), stitch);
    EXPECT_EQ(Names(tiles), std::vector<std::string> {lookalike.filename().string()});
    EXPECT_TRUE(fs::exists(fusion.front()));
    EXPECT_TRUE(fs::exists(locked));
    EXPECT_TRUE(fs::exists(recording));
    EXPECT_EQ(notes.Folders(), (std::vector<fs::path> {held, stack}))
        << "only folders with a temporary a later start may remove stay noted";

    // A later start, the writer gone and the fusion's temporary stale by then.
    ::close(holder);
    MakeOld(fusion.front());
    std::vector<fs::path> removed = files::RemoveStaleTemporaries(notes);
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<fs::path> {locked, fusion.front()}));
    EXPECT_TRUE(notes.Folders().empty());
    EXPECT_FALSE(fs::exists(File()));
}

// Noted once per folder while a record is set, from whichever thread writes; the record's own
// writes note nothing, a folder that could not be noted is tried again at its next file, and
// a record set anew notes every folder again.
TEST_F(NotedFoldersTest, EachFolderIsNotedOnceWhileARecordIsSet)
{
    const fs::path a = Folder("a");
    files::NotedFolders notes(File());
    files::NoteFoldersBeforeWriting(&notes);
    ASSERT_TRUE(files::WriteFileAtomically(a / "one.jpg", std::string_view("1")));
    EXPECT_EQ(notes.Folders(), std::vector<fs::path> {a});
    // Later files there leave the record alone, even one changed meanwhile.
    std::ofstream(File(), std::ios::trunc) << "/elsewhere\n";
    ASSERT_TRUE(files::WriteFileAtomically(a / "two.jpg", std::string_view("2")));
    const std::vector<std::uint8_t> bytes {'3'};
    ASSERT_TRUE(files::WriteNewFile(a / "three.jpg", bytes));
    EXPECT_EQ(notes.Folders(), std::vector<fs::path> {"/elsewhere"});

    // Tools write on workers of their own: no folder is lost to another's note.
    std::vector<fs::path> expected {"/elsewhere"};
    std::vector<std::thread> workers;
    for (int i = 0; i < 8; ++i) {
        expected.push_back(Folder("worker" + std::to_string(i)));
        workers.emplace_back([folder = expected.back()] {
            files::WriteFileAtomically(folder / "result.jpg", std::string_view("r"));
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    std::vector<fs::path> folders = notes.Folders();
    std::sort(folders.begin(), folders.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folders, expected) << "the record's own folder is not among them either";

    // Nothing is noted without a record.
    files::NoteFoldersBeforeWriting(nullptr);
    ASSERT_TRUE(files::WriteFileAtomically(Folder("b") / "x.jpg", std::string_view("x")));
    EXPECT_EQ(notes.Folders().size(), expected.size());

    // A record that cannot be written does not stop the save, and the folder is noted at
    // its next file once it can be.
    const fs::path blocker = root_ / "blocker";
    std::ofstream(blocker) << "not a folder";
    files::NotedFolders blocked(blocker / "written-folders.txt");
    files::NoteFoldersBeforeWriting(&blocked);
    ASSERT_TRUE(files::WriteFileAtomically(a / "four.jpg", std::string_view("4")));
    EXPECT_TRUE(blocked.Folders().empty());
    fs::remove(blocker);
    ASSERT_TRUE(files::WriteFileAtomically(a / "five.jpg", std::string_view("5")));
    EXPECT_EQ(blocked.Folders(), std::vector<fs::path> {a});
}

// A record in a folder another user could reach is neither read nor written, nor acted on: a
// folder of the user's that every user may write, a link to one, and another user's folder
// (made only where the tests run as root). A folder the user's group may write stays theirs.
TEST_F(NotedFoldersTest, ARecordInAFolderThatIsNotTheUsersOwnIsLeftAlone)
{
    const fs::path work = Folder("work");
    const fs::path stale = work / ".a.jpg.quillmoor-0123456789abcdef.tmp";
    std::ofstream(stale) << "half a picture";
    MakeOld(stale);
    const std::string planted = work.string() + "\n";

    const fs::path everyones = Folder("everyones");
    fs::permissions(everyones, fs::perms::all);
    fs::create_directory_symlink(everyones, root_ / "link");
    struct Case
    {
        const char* what;
        fs::path folder;
    };
    std::vector<Case> cases {
        {"a folder every user may write", everyones}, {"a link to such a folder", root_ / "link"}};
    if (::geteuid() == 0) {
        const fs::path others = Folder("others");
        ASSERT_EQ(::chown(others.c_str(), 65534, 65534), 0);
        cases.push_back({"another user's folder", others});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = c.folder / "written-folders.txt";
        std::ofstream(file, std::ios::trunc) << planted;
        files::NotedFolders notes(file);
        EXPECT_TRUE(notes.Folders().empty());
        EXPECT_FALSE(notes.Add(Folder("new")));
        EXPECT_TRUE(files::RemoveStaleTemporaries(notes).empty());
        EXPECT_TRUE(fs::exists(stale)) << "a planted list was acted on";
        EXPECT_FALSE(notes.Keep([](const fs::path&) { return false; }));

        files::NoteFoldersBeforeWriting(&notes);
        ASSERT_TRUE(files::WriteFileAtomically(Folder("saved") / "x.jpg", std::string_view("x")));
        files::NoteFoldersBeforeWriting(nullptr);
        std::ifstream in(file);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), planted);
        EXPECT_EQ(Names(c.folder), std::vector<std::string> {"written-folders.txt"});
        fs::remove(file);
    }

    const fs::path group = Folder("group");
    fs::permissions(group, fs::perms::owner_all | fs::perms::group_all);
    files::NotedFolders notes(group / "written-folders.txt");
    EXPECT_TRUE(notes.Add(work));
    EXPECT_EQ(files::RemoveStaleTemporaries(notes), std::vector<fs::path> {stale});
}
