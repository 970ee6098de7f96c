// The stitching road of the adjustment panel on the real job and the real stitcher over
// small synthetic tiles, and the progress window on a manual clock.
#include "ImagingFixture.h"

#include "controls/SkinButton.h"
#include "imaging/ImageAdjustDlg.h"
#include "imaging/StitchProgressDlg.h"
#include "picture/StitchJob.h"
#include "platform/stitch/ZqStitch.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TickClock.h"
#include "resources/MessageIds.h"
#include "stitch/SyntheticTiles.h"

#include <QCloseEvent>
#include <QProgressBar>

#include <opencv2/imgcodecs.hpp>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace imaging_test {
namespace {

// Holds the stitcher back until the test lets it go, so the test decides what the user
// does while the job runs.
class Gate
{
public:
    // Blocks until Open is called. The predicate means that an Open coming before Wait lets Wait
    // return at once.
    void Wait()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return open_; });
    }
    // The flag is set under the lock and the waiters are woken after it is released. Calling Open
    // again changes nothing, which lets TearDown call it unconditionally.
    void Open()
    {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

class StitchRoadTest : public ImagingTest
{
protected:
    void SetUp() override
    {
        ImagingTest::SetUp();
        // The synthetic tiles are written as tile0.png, tile1.png and so on in the temporary
        // folder, and their paths are kept in order in `tiles`.
        const stitch_test::TileGrid grid = stitch_test::MakeGrid(
            stitch_test::Scene::Cells, 1, 2, {320, 240}, 0.25, 0.25, 1.0, 8);
        for (std::size_t i = 0; i < grid.tiles.size(); ++i) {
            tiles.push_back(File("tile" + std::to_string(i) + ".png"));
            // cv::imwrite takes the format from the .png extension and returns false if the write
            // fails.
            ASSERT_TRUE(cv::imwrite(tiles.back(), grid.tiles[i]));
        }
    }

    void TearDown() override
    {
        // The gate is opened first so that a gated stitch does not stay blocked. The panel goes
        // before the job because it holds a pointer to the job.
        gate.Open();
        panel.reset();
        job.reset();
        ImagingTest::TearDown();
    }

    // The real job; its chooser answers `answer` and counts how often it was asked.
    void MakePanel(bool gated)
    {
        // Left empty when ungated; the ungated tests still expect a stitched result from the job.
        StitchJob::Stitcher stitcher;
        if (gated)
            stitcher = [this](const std::vector<std::string>& names, const std::string& output,
                           const std::atomic<bool>& cancel, std::string* written) {
                // Holds the stitch here until the test opens the gate, so the test can act while
                // the job counts as running.
                gate.Wait();
                return Stitch(names, output, cancel, written);
            };
        MakePanelWith(std::move(stitcher));
    }

    // Hands the names to zqStitch as a C array of pointers that stay valid for the call, together
    // with the cancel flag, and returns its result.
    static int Stitch(const std::vector<std::string>& names, const std::string& output,
        const std::atomic<bool>& cancel, std::string* written)
    {
        std::vector<const char*> pointers;
        for (const std::string& name : names)
            pointers.push_back(name.c_str());
        return zqStitch(0, int(pointers.size()), pointers.data(), output.c_str(), &cancel, written);
    }

    void MakePanelWith(StitchJob::Stitcher stitcher)
    {
        // The chooser records the starting folder it was shown and returns `answer`; an empty
        // answer acts as a cancelled file dialog.
        job = std::make_unique<StitchJob>(
            [this](const std::string& start) {
                asked.push_back(start);
                return answer;
            },
            stitcher);
        panel = std::make_unique<CImageAdjustDlg>(engine, services, nullptr, job.get());
    }

    void ClickStitching()
    {
        // The button is found by its object name, the decimal control id, and clicked as the user
        // would click it.
        panel->findChild<CSkinButton*>(QString::number(CImageAdjustDlg::IDC_STITCHING))->click();
    }

    // After a success, the journal holds four entries in order: the list add with refresh 1, the
    // strip refresh, the document open of the result, and the highlight with 0.
    std::vector<std::string> ResultJournal() const
    {
        const std::string result = File("StitchImage.png");
        return {"add " + result + " 1", "refresh", "open " + result, "highlight 0"};
    }

    Gate gate;
    std::vector<std::string> tiles;
    std::vector<std::string> answer;
    std::vector<std::string> asked;
    std::unique_ptr<StitchJob> job;
    std::unique_ptr<CImageAdjustDlg> panel;
};

TEST_F(StitchRoadTest, CancellingTheFileDialogOpensNoWindow)
{
    MakePanel(false);
    ClickStitching();
    // The file dialog was asked exactly once, starting in the fixture's folder, and its empty
    // answer stops everything that would follow.
    EXPECT_EQ(asked, (std::vector<std::string> {File("")}));
    EXPECT_EQ(panel->ProgressDialog(), nullptr);
    EXPECT_TRUE(panel->StitchingButton()->isEnabled());
    EXPECT_TRUE(journal.entries.empty());
}

TEST_F(StitchRoadTest, ASuccessIsListedOpenedAndReportedUntilOk)
{
    MakePanel(false);
    answer = tiles;
    ClickStitching();
    // A started job shows the window at once, with no OK button and the stitch button disabled
    // until the job ends.
    CStitchProgressDlg* dialog = panel->ProgressDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->OkButton()->isVisible());
    EXPECT_EQ(dialog->GetStateText(), QStringLiteral("Waiting, stitching images..."));
    EXPECT_FALSE(panel->StitchingButton()->isEnabled());

    // Wait blocks until the stitch finishes, and Pump then runs the completion on this thread,
    // which fills the journal.
    job->Wait();
    Pump();
    EXPECT_EQ(journal.entries, ResultJournal());
    // Two 320-wide tiles give a result 560 columns wide.
    EXPECT_EQ(cv::imread(File("StitchImage.png")).cols, 320 + 240);
    EXPECT_EQ(dialog->GetStateText(), QStringLiteral("Stitch image success!"));
    EXPECT_TRUE(dialog->OkButton()->isVisible());
    EXPECT_EQ(dialog->ProgressBar()->value(), 100);
    EXPECT_TRUE(panel->StitchingButton()->isEnabled());

    // After OK and a pump, the panel no longer holds a window.
    dialog->OkButton()->click();
    Pump();
    EXPECT_EQ(panel->ProgressDialog(), nullptr);
}

TEST_F(StitchRoadTest, AFailureIsOnlyReportedInTheWindow)
{
    MakePanel(false);
    answer = tiles;
    // The job's answer still names both tiles, but the second no longer exists, so the stitch
    // fails: nothing is listed or opened, and only the window reports it.
    ASSERT_TRUE(std::filesystem::remove(tiles[1])); // the stitcher cannot read it
    ClickStitching();
    job->Wait();
    Pump();
    ASSERT_NE(panel->ProgressDialog(), nullptr);
    EXPECT_EQ(panel->ProgressDialog()->GetStateText(), QStringLiteral("Stitch image failure!"));
    EXPECT_TRUE(panel->ProgressDialog()->OkButton()->isVisible());
    EXPECT_TRUE(journal.entries.empty());
    EXPECT_TRUE(panel->StitchingButton()->isEnabled());
}

TEST_F(StitchRoadTest, ASecondStartWhileRunningIsRefused)
{
    MakePanel(true);
    answer = tiles;
    ClickStitching();
    CStitchProgressDlg* dialog = panel->ProgressDialog();
    ASSERT_NE(dialog, nullptr);
    // The button is disabled; a start that gets through anyway asks for no files.
    panel->OnStitching();
    // The second start reaches no file dialog and keeps the same window.
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(panel->ProgressDialog(), dialog);
    EXPECT_FALSE(panel->StitchingButton()->isEnabled());

    // Releasing the gate lets the one job finish normally.
    gate.Open();
    job->Wait();
    Pump();
    EXPECT_EQ(journal.entries, ResultJournal());
}

TEST_F(StitchRoadTest, NoToolStartsWhileFluorescenceChannelsAreCombined)
{
    std::vector<QString> messages;
    // The sink collects the message texts and answers every box with OK.
    ScopedMessageBoxSink sink([&messages](const QString& text, UINT) {
        messages.push_back(text);
        return IDOK;
    });
    MakePanel(false);
    answer = tiles;
    int fusions = 0;
    panel->SetExtendDofRunner([&fusions] { ++fusions; });
    // While the combination is on, each tool click is refused with one message, so two clicks give
    // two identical refusals.
    engine.SetFluoSynthesis(1);
    ClickStitching();
    panel->findChild<CSkinButton*>(QString::number(CImageAdjustDlg::IDC_EXTEND_DOF))->click();
    const QString refusal = QStringLiteral("Fluorescent synthesis is not complete!");
    EXPECT_EQ(messages, (std::vector<QString> {refusal, refusal}));
    EXPECT_TRUE(asked.empty()) << "the tiles were asked for";
    EXPECT_EQ(fusions, 0);
    EXPECT_EQ(panel->ProgressDialog(), nullptr);
    EXPECT_TRUE(panel->StitchingButton()->isEnabled());

    // Once the combination ends, both start.
    engine.SetFluoSynthesis(0);
    panel->findChild<CSkinButton*>(QString::number(CImageAdjustDlg::IDC_EXTEND_DOF))->click();
    // Once the combination is off, both tools start, and no further message appears.
    EXPECT_EQ(fusions, 1);
    ClickStitching();
    EXPECT_EQ(asked.size(), 1u);
    job->Wait();
    Pump();
    EXPECT_EQ(journal.entries, ResultJournal());
    EXPECT_EQ(messages.size(), 2u);
}

TEST_F(StitchRoadTest, OkBeforeTheResultStillListsAndOpensIt)
{
    MakePanel(true);
    answer = tiles;
    ClickStitching();
    ASSERT_NE(panel->ProgressDialog(), nullptr);
    // OK while the job still runs removes the window, but the stitch button stays disabled until
    // the job ends.
    panel->ProgressDialog()->OnOK();
    Pump();
    EXPECT_EQ(panel->ProgressDialog(), nullptr);
    EXPECT_FALSE(panel->StitchingButton()->isEnabled());

    gate.Open();
    job->Wait();
    Pump();
    // The result is still listed and opened, even though no window is left.
    EXPECT_EQ(journal.entries, ResultJournal());
    EXPECT_TRUE(panel->StitchingButton()->isEnabled());
}

TEST_F(StitchRoadTest, ANewJobFromTheFinishedStateReusesTheWindow)
{
    MakePanel(false);
    answer = tiles;
    ClickStitching();
    job->Wait();
    Pump();
    CStitchProgressDlg* dialog = panel->ProgressDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->IsFinished());

    // Starting again from the finished state reuses the same window, marks it unfinished again and
    // hides its OK button.
    ClickStitching();
    EXPECT_EQ(panel->ProgressDialog(), dialog);
    EXPECT_FALSE(dialog->IsFinished());
    EXPECT_FALSE(dialog->OkButton()->isVisible());
    job->Wait();
    Pump();
    // The first success wrote four entries, so entry 4 is the second result's add.
    EXPECT_TRUE(dialog->IsFinished());
    // The second result took the next free name.
    EXPECT_EQ(journal.entries.at(4), "add " + File("StitchImage_1.png") + " 1");
}

// The panel is destroyed before the job finishes, so the completion reaches nobody and the journal
// stays empty.
TEST_F(StitchRoadTest, ThePanelGoingFirstLeavesTheJobPostingToNobody)
{
    MakePanel(true);
    answer = tiles;
    ClickStitching();
    panel.reset(); // the window goes with it
    gate.Open();
    job->Wait();
    Pump();
    EXPECT_TRUE(journal.entries.empty());
}

TEST_F(StitchRoadTest, QuittingCancelsARunningJobWhichLeavesNothingBehind)
{
    // A stitch still going when the program closes: it gives up only when cancelled.
    MakePanelWith([](const std::vector<std::string>& names, const std::string& output,
                      const std::atomic<bool>& cancel, std::string* written) {
        // Spins until cancelled and only then stitches, so the job stays running until the panel
        // cancels it.
        while (!cancel.load())
            std::this_thread::yield();
        return Stitch(names, output, cancel, written);
    });
    answer = tiles;
    ClickStitching();
    ASSERT_TRUE(job->IsRunning());
    EXPECT_FALSE(std::filesystem::exists(File("StitchImage.png")))
        << "the name holds nothing before the whole result";

    // Called through the interface, as the closing code would call it.
    IImageAdjustDlg& quitting = *panel;
    quitting.EndStitching();
    // EndStitching cancels the job and waits for it: the job has stopped by the time the call
    // returns.
    EXPECT_FALSE(job->IsRunning());
    EXPECT_EQ(panel->ProgressDialog(), nullptr) << "the window would keep the program up";
    Pump();
    EXPECT_TRUE(journal.entries.empty());
    EXPECT_FALSE(std::filesystem::exists(File("StitchImage.png")));
    quitting.EndStitching(); // nothing running: returns at once
}

TEST_F(StitchRoadTest, QuittingRemovesAFinishedWindowLeftUnanswered)
{
    MakePanel(false);
    answer = tiles;
    ClickStitching();
    job->Wait();
    Pump();
    ASSERT_NE(panel->ProgressDialog(), nullptr);
    ASSERT_TRUE(panel->ProgressDialog()->IsFinished());

    // Ending with a finished window still open removes the window, re-enables the button and keeps
    // the result on disk.
    static_cast<IImageAdjustDlg&>(*panel).EndStitching();
    EXPECT_EQ(panel->ProgressDialog(), nullptr) << "the window would keep the program up";
    EXPECT_TRUE(panel->StitchingButton()->isEnabled());
    EXPECT_TRUE(std::filesystem::exists(File("StitchImage.png"))) << "the result is kept";
}

// The progress window runs on a manual clock, and its owner records the messages posted to it.
class StitchProgressTest : public ::testing::Test
{
protected:
    ManualClock clock;
    RecordingParent owner;
};

TEST_F(StitchProgressTest, TheBarWrapsAfterAHundredTicksAndStopsWhenFinished)
{
    CStitchProgressDlg dialog(owner.GetSafeHwnd());
    dialog.StartProgress();
    // Ninety-nine ticks of 500 ms move the bar to 99, and the hundredth tick wraps it back to 0.
    clock.Advance(500 * 99);
    EXPECT_EQ(dialog.ProgressBar()->value(), 99);
    clock.Advance(500);
    EXPECT_EQ(dialog.ProgressBar()->value(), 0); // 50 s: wrapped once
    EXPECT_FALSE(dialog.OkButton()->isVisibleTo(&dialog));

    // Finishing fills the bar to 100 and shows OK, and later ticks no longer move the bar.
    dialog.FinishProgress();
    EXPECT_EQ(dialog.ProgressBar()->value(), 100);
    EXPECT_TRUE(dialog.OkButton()->isVisibleTo(&dialog));
    clock.Advance(5000);
    EXPECT_EQ(dialog.ProgressBar()->value(), 100);
}

TEST_F(StitchProgressTest, EnterEscapeAndCloseWaitForTheJobToEnd)
{
    CStitchProgressDlg dialog(owner.GetSafeHwnd());
    dialog.show();
    dialog.StartProgress();
    // Tries Return, Escape and close in turn, then pumps so that any posted message arrives.
    auto tryToLeave = [&dialog] {
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(&dialog, &press);
        }
        dialog.close();
        Pump();
    };
    tryToLeave();
    // While the job runs, none of the three ways out posts WM_STITCH_CLOSED, and the window stays.
    EXPECT_TRUE(owner.Only(WM_STITCH_CLOSED).empty());
    EXPECT_TRUE(dialog.isVisible());

    // Once finished, each of the three ways out posts one message to the owner.
    dialog.FinishProgress();
    tryToLeave();
    // Each way out asks the owner; the window itself stays until the owner removes it.
    EXPECT_EQ(owner.Only(WM_STITCH_CLOSED).size(), 3u);
    EXPECT_TRUE(dialog.isVisible());
}

} // namespace
} // namespace imaging_test
