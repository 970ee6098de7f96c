// The stitching job: name choice, its checks, the worker's message, one job at a time,
// closed windows and quitting mid-job; the dialog; and one real run of the library.
#include "picture/StitchJob.h"
#include "picture/UniqueFileName.h"
#include "platform/stitch/ZqStitch.h"
#include "resources/MessageIds.h"
#include "stitch/SyntheticTiles.h"
#include "support/WidgetTestSupport.h"
#include "tests/picture/PictureTestSupport.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QTimer>

#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace {

using picture_test::TempFolder;
namespace fs = std::filesystem;

void Touch(const std::string& path, const std::string& content = "")
{
    // Creates or truncates the file and writes content, by default nothing.
    std::ofstream(path) << content;
}

TEST(UniqueFileName, NumbersTakenNamesBeforeTheExtension)
{
    TempFolder folder;
    // A folder named v1.2 puts a dot in the directory part of a path.
    fs::create_directories(folder.path() / "v1.2");
    Touch(folder.File("taken.jpg"));
    Touch(folder.File("twice.png"));
    Touch(folder.File("twice_1.png"));
    Touch(folder.File("plain"));
    Touch(folder.File("v1.2/StitchImage"));
    const struct
    {
        std::string name;
        int result;
        std::string expected;
    } cases[] {
        {"free.bmp", 1, "free.bmp"}, {"taken.jpg", 1, "taken_1.jpg"},
        {"twice.png", 1, "twice_2.png"},
        {"plain", 0, "plain"}, // taken, and no extension to number before
        {"v1.2/StitchImage", 0, "v1.2/StitchImage"}, // the folder's dot is no extension
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = folder.File(c.name);
        EXPECT_EQ(MakeUniqueFileName(&path), c.result);
        EXPECT_EQ(path, folder.File(c.expected));
    }
}

// What a fake stitcher saw, and a gate that holds it until the test opens it.
struct StitchCalls
{
    // Guards the record fields, which the worker thread writes while the test thread may read
    // them.
    std::mutex mutex;
    std::vector<std::vector<std::string>> names;
    std::vector<std::string> outputs;
    std::vector<bool> outputExisted;
    // While valid, the fake blocks until the test fulfils the promise. A default (invalid) future
    // means no wait, and once fulfilled it stays ready, so later runs pass straight through.
    std::shared_future<void> gate;
    bool untilCancelled = false; // hold the stitcher until the job is cancelled
    bool sawCancel = false;
    // 0 makes the fake write a result; any other value is returned as the stitcher's code with
    // nothing written.
    int result = 0;
};

// Writes "stitched" as the library does on success: to the output, or its first free
// numbered name.
StitchJob::Stitcher Fake(std::shared_ptr<StitchCalls> calls)
{
    // The lambda holds its own shared pointer to calls, so the recorded state lives as long as any
    // copy of the stitcher.
    return [calls](const std::vector<std::string>& names, const std::string& output,
               const std::atomic<bool>& cancel, std::string* written) {
        {
            std::lock_guard lock(calls->mutex);
            calls->names.push_back(names);
            calls->outputs.push_back(output);
            // Records whether anything already held the output name when stitching began, for the
            // test that no placeholder took it.
            calls->outputExisted.push_back(fs::exists(output));
        }
        if (calls->gate.valid())
            calls->gate.wait();
        // Spins until the job's cancel flag is set, standing in for a long stitch that only
        // cancellation ends.
        while (calls->untilCancelled && !cancel.load())
            std::this_thread::yield();
        std::lock_guard lock(calls->mutex);
        calls->sawCancel = cancel.load();
        if (calls->sawCancel)
            return ZQ_STITCH_CANCELLED;
        if (calls->result == 0) {
            std::string path = output;
            // The job passes the base name, and the fake numbers it at write time. A name taken
            // during the run is therefore skipped.
            MakeUniqueFileName(&path);
            Touch(path, "stitched");
            *written = path;
        }
        return calls->result;
    };
}

class StitchJobTest : public ::testing::Test
{
protected:
    // Returns a chooser that counts its calls and records the start folder. It captures this, so
    // it must not outlive the fixture.
    StitchJob::FileChooser Choose(std::vector<std::string> files)
    {
        return [this, files](const std::string& start) {
            ++dialogs;
            startFolder = start;
            return files;
        };
    }
    // Creates count files tile0 to tile(count - 1) containing "x". Repeated calls reuse and
    // overwrite the same names.
    std::vector<std::string> Files(int count, const std::string& extension = "png")
    {
        std::vector<std::string> files;
        for (int i = 0; i < count; ++i) {
            files.push_back(folder.File("tile" + std::to_string(i) + "." + extension));
            Touch(files.back(), "x");
        }
        return files;
    }

    TempFolder folder;
    // Records the messages the job posts to this window's handle.
    RecordingParent window;
    std::shared_ptr<StitchCalls> calls = std::make_shared<StitchCalls>();
    int dialogs = 0;
    std::string startFolder;
};

TEST_F(StitchJobTest, StartsNothingForTooFewTooManyOrRelativeFiles)
{
    std::vector<std::string> relative = Files(2);
    // Replaces one absolute path with a bare file name.
    relative[1] = "tile1.png";
    // The cases are no files, one file, 31 files and a list with a relative path; each must be
    // refused before stitching.
    for (const auto& files : {std::vector<std::string> {}, Files(1), Files(31), relative}) {
        SCOPED_TRACE(files.size());
        StitchJob job(Choose(files), Fake(calls));
        EXPECT_EQ(job.Start(folder.path().string(), window.GetSafeHwnd()), 0);
        EXPECT_FALSE(job.IsRunning());
    }
    EXPECT_TRUE(calls->names.empty());
    EXPECT_FALSE(fs::exists(folder.File("StitchImage.png")));
}

TEST_F(StitchJobTest, JoinsTheChosenFilesIntoAFreshNameAndTellsTheWindow)
{
    // With StitchImage.tif and StitchImage_1.tif taken, the predicted output is _2.
    Touch(folder.File("StitchImage.tif"), "old");
    Touch(folder.File("StitchImage_1.tif"), "old");
    std::vector<std::string> files = Files(3);
    // The last chosen file's extension, .tif, sets the output's extension.
    files.push_back(folder.File("last.tif"));
    Touch(files.back(), "x");
    std::promise<void> open;
    // The gate holds the stitcher, so the output path can be read while the job is running.
    calls->gate = open.get_future().share();
    StitchJob job(Choose(files), Fake(calls));

    ASSERT_EQ(job.Start(folder.path().string(), window.GetSafeHwnd()), 1);
    EXPECT_EQ(startFolder, folder.path().string());
    std::string output;
    // While running, the path is only the predicted free name.
    job.GetOutputPath(&output);
    EXPECT_EQ(output, folder.File("StitchImage_2.tif")); // the last file's extension
    // The name is chosen when the result is put in place: one taken meanwhile stays.
    Touch(folder.File("StitchImage_2.tif"), "taken meanwhile");
    open.set_value();
    job.Wait();
    // Pump runs before the window's recorded messages are read.
    Pump();

    ASSERT_EQ(calls->names.size(), 1u);
    EXPECT_EQ(calls->names[0], files); // absolute paths, in the dialog's order
    // The stitcher gets the base name, not the predicted _2.
    EXPECT_EQ(calls->outputs[0], folder.File("StitchImage.tif"));
    job.GetOutputPath(&output);
    // _2 was taken during the run, so the written result moves on to _3 and the job reports that
    // path.
    EXPECT_EQ(output, folder.File("StitchImage_3.tif"));
    // A success posts WM_STITCH_DONE exactly once, with 1 as its first parameter.
    EXPECT_EQ(window.Only(WM_STITCH_DONE), (std::vector<RecordedMessage> {{WM_STITCH_DONE, 1, 0}}));
    EXPECT_FALSE(job.IsRunning());
}

TEST_F(StitchJobTest, NothingCarriesTheResultsNameWhileTheJobRuns)
{
    std::promise<void> open;
    calls->gate = open.get_future().share();
    StitchJob job(Choose(Files(2)), Fake(calls));
    ASSERT_EQ(job.Start(folder.path().string(), window.GetSafeHwnd()), 1);
    // While the stitcher is held, no file carries the output name yet.
    EXPECT_FALSE(fs::exists(folder.File("StitchImage.png")));
    open.set_value();
    job.Wait();
    EXPECT_FALSE(calls->outputExisted.at(0)) << "an empty file took the name before the result";
    EXPECT_TRUE(fs::exists(folder.File("StitchImage.png")));
}

TEST_F(StitchJobTest, AFailureIsReportedAndLeavesNoEmptyResult)
{
    calls->result = ZQ_STITCH_NOT_REGISTERED;
    StitchJob job(Choose(Files(2)), Fake(calls));
    ASSERT_EQ(job.Start(folder.path().string(), window.GetSafeHwnd()), 1);
    job.Wait();
    Pump();
    // A failure code posts the same message with 0.
    EXPECT_EQ(window.Only(WM_STITCH_DONE), (std::vector<RecordedMessage> {{WM_STITCH_DONE, 0, 0}}));
    EXPECT_FALSE(fs::exists(folder.File("StitchImage.png")));
}

TEST_F(StitchJobTest, RefusesASecondStartWhileOneRuns)
{
    std::promise<void> open;
    calls->gate = open.get_future().share();
    StitchJob job(Choose(Files(2)), Fake(calls));
    ASSERT_EQ(job.Start(folder.path().string(), window.GetSafeHwnd()), 1);
    EXPECT_TRUE(job.IsRunning());
    EXPECT_EQ(job.Start(folder.path().string(), window.GetSafeHwnd()), 0);
    // The dialog count stays at 1, so the second Start was refused before its chooser ran.
    EXPECT_EQ(dialogs, 1); // refused before any dialog
    open.set_value();
    job.Wait();
    Pump();
    EXPECT_EQ(window.Only(WM_STITCH_DONE).size(), 1u);

    // Once it is over, the next job starts and takes the next free name.
    ASSERT_EQ(job.Start(folder.path().string(), window.GetSafeHwnd()), 1);
    // The gate is already fulfilled, so this run is not held.
    job.Wait();
    std::string output;
    job.GetOutputPath(&output);
    // The first run took StitchImage.png, so this one gets _1.
    EXPECT_EQ(output, folder.File("StitchImage_1.png"));
}

TEST_F(StitchJobTest, AClosedWindowGetsNothing)
{
    std::promise<void> open;
    calls->gate = open.get_future().share();
    auto closing = std::make_unique<RecordingParent>();
    StitchJob job(Choose(Files(2)), Fake(calls));
    ASSERT_EQ(job.Start(folder.path().string(), closing->GetSafeHwnd()), 1);
    // Keeps the handle so it can be tested after the window is destroyed.
    const HWND handle = closing->GetSafeHwnd();
    // Destroys the window while the stitcher is still held at the gate.
    closing.reset();
    open.set_value();
    job.Wait();
    Pump();
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_FALSE(job.IsRunning());
    EXPECT_TRUE(fs::exists(folder.File("StitchImage.png"))); // the result is still there
}

TEST_F(StitchJobTest, QuittingCancelsTheJobWhichPostsNothing)
{
    // The fake now ends only on cancellation, so destroying the job is the only way out.
    calls->untilCancelled = true;
    auto job = std::make_unique<StitchJob>(Choose(Files(2)), Fake(calls));
    ASSERT_EQ(job->Start(folder.path().string(), window.GetSafeHwnd()), 1);
    job.reset(); // the program's exit: the job is cancelled and its worker waited for
    Pump();
    EXPECT_TRUE(calls->sawCancel);
    EXPECT_TRUE(window.Only(WM_STITCH_DONE).empty());
    // A cancelled stitch writes nothing and posts no message.
    EXPECT_FALSE(fs::exists(folder.File("StitchImage.png")));
}

// Apart from the worker's tests: the dialog and the library run threads of uninstrumented
// libraries, which the thread-sanitizer build cannot judge.
using StitchJobDialog = StitchJobTest;
using StitchJobLibrary = StitchJobTest;

TEST_F(StitchJobDialog, OffersSeveralPicturesOfTheStartFolder)
{
    const std::vector<std::string> files = Files(2);
    // ChooseStitchFiles blocks in a modal dialog. A zero timer runs this lambda from that dialog's
    // event loop. An ASSERT here only leaves the lambda.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
        EXPECT_TRUE(dialog->selectedNameFilter().startsWith("Supported files ("));
        EXPECT_EQ(dialog->defaultSuffix(), "bmp");
        EXPECT_EQ(dialog->directory().absolutePath(), QString::fromStdString(folder.path()));
        // Selects two files with a quoted, space-separated list, then accepts as the OK button
        // would.
        dialog->selectFile("\"tile0.png\" \"tile1.png\"");
        QMetaObject::invokeMethod(dialog, "accept");
    });
    // Compared as sets, so the order of the returned paths does not matter.
    const std::vector<std::string> chosen = ChooseStitchFiles(folder.path().string());
    EXPECT_EQ(std::set<std::string>(chosen.begin(), chosen.end()),
        std::set<std::string>(files.begin(), files.end()));

    // Closing the dialog without accepting gives an empty list.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_TRUE(ChooseStitchFiles(folder.path().string()).empty());
}

TEST_F(StitchJobLibrary, TheProgramsStitcherWritesTheResult)
{
    const stitch_test::TileGrid grid
        = stitch_test::MakeGrid(stitch_test::Scene::Cells, 1, 2, {320, 240}, 0.25, 0.25, 1.0, 8);
    std::vector<std::string> files;
    for (std::size_t i = 0; i < grid.tiles.size(); ++i) {
        files.push_back(folder.File("cells" + std::to_string(i) + ".png"));
        ASSERT_TRUE(cv::imwrite(files.back(), grid.tiles[i]));
    }
    // No stitcher is passed, so the job runs its default one instead of the fake.
    StitchJob job(Choose(files));
    ASSERT_EQ(job.Start(folder.path().string(), window.GetSafeHwnd()), 1);
    job.Wait();
    Pump();
    EXPECT_EQ(window.Only(WM_STITCH_DONE), (std::vector<RecordedMessage> {{WM_STITCH_DONE, 1, 0}}));
    // The output name takes the last tile's .png extension.
    const cv::Mat result = cv::imread(folder.File("StitchImage.png"));
    // The joined picture is expected to be 560 wide: one tile's 320 plus 240.
    EXPECT_EQ(result.cols, 320 + 240);
}

} // namespace
