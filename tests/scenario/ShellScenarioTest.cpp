// Scenarios of the application shell: the tabs switch the page, the picture area and the
// tool bars; a picture is opened through the file dialog; a second start is refused while
// the first copy keeps running, whatever session it comes from; a recording a crash cut is
// finished at the next start, or told as waiting, and the window says which.
#include "CameraSteps.h"
#include "PictureSteps.h"
#include "Scenario.h"

#include "app/HarrowbyApp.h"
#include "app/MainFrame.h"
#include "app/ManageView.h"
#include "browse/BrowsePageDlg.h"
#include "browse/BrowseToolBarDlg.h"
#include "camera/CapturePageDlg.h"
#include "camera/CaptureSaveDlg.h"
#include "camera/LiveToolBarDlg.h"
#include "camera/LiveVideoDlg.h"
#include "camera/ManagerReads.h"
#include "controls/SkinButton.h"
#include "controls/SkinTabCtrl.h"
#include "imaging/ImagePageDlg.h"
#include "platform/cameramgr/CameraManager.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/cameramgr/VlxSimulation.h"
#include "platform/ui/ResourceFiles.h"
#include "resources/ResourceIds.h"
#include "support/Ffprobe.h"
#include "support/FileLimits.h"

#include <QImage>
#include <QMessageBox>

#include <chrono>
#include <fstream>

namespace {

using scenario::Input;
using scenario::Step;
using scenario::steps::Home;
using scenario::steps::PictureArea;
using scenario::steps::PixelsOf;

// Colours no specimen of the simulated camera has, so a picture showing them is the file.
constexpr QRgb kSeededColour = qRgb(250, 20, 200);
constexpr QRgb kOpenedColour = qRgb(20, 240, 60);
constexpr QSize kPictureSize {320, 240};

// A plain picture of one colour, as a user's folder might hold.
void WritePicture(const std::filesystem::path& file, QRgb colour)
{
    std::filesystem::create_directories(file.parent_path());
    QImage picture(kPictureSize, QImage::Format_RGB32);
    picture.fill(colour);
    ASSERT_TRUE(picture.save(QString::fromStdString(file.string()))) << file;
}

// Most of the picture of `colour` shows in the picture area.
[[nodiscard]] bool WaitForPictureOf(QRgb colour, const QString& what)
{
    const int most = kPictureSize.width() * kPictureSize.height() * 9 / 10;
    return scenario::WaitUntil(
        [&] { return PixelsOf(scenario::ScreenPixels(PictureArea()), colour) >= most; }, what,
        [&] {
            return QStringLiteral("%1 pixels of that colour")
                .arg(PixelsOf(scenario::ScreenPixels(PictureArea()), colour));
        });
}

bool Shown(int id)
{
    QWidget* widget = Input::Find(QString::number(id));
    return widget != nullptr && widget->isVisible();
}

// The user's capture folder holds a picture when the program starts, so the strip lists it
// and the document opens it.
class ShellScenario : public scenario::ScenarioSuite
{
public:
    static void SetUpTestSuite()
    {
        WritePicture(Home() / "Pictures/Quillmoor/Seeded.bmp", kSeededColour);
        StartProgram({.cameras = "colour"});
    }

protected:
    [[nodiscard]] static bool ClickTab(int tab)
    {
        return Input::ClickTab(
            Input::Find<CSkinTabCtrl>(QString::number(CManageView::IDC_TAB)), tab);
    }
};

TEST_F(ShellScenario, TabsSwitchThePageThePictureAreaAndTheToolBars)
{
    QWidget* live = Input::Find(Input::Path(CLiveVideoDlg::IDD, CLiveVideoDlg::IDC_DRAWING));
    ASSERT_NE(live, nullptr);

    Step(QStringLiteral("the Capture tab shows the live picture"));
    EXPECT_TRUE(Shown(CCapturePageDlg::IDD));
    EXPECT_TRUE(Shown(CLiveToolBarDlg::IDD));
    EXPECT_EQ(PixelsOf(scenario::ScreenPixels(PictureArea()), kSeededColour), 0);

    Step(QStringLiteral("click the Browse tab"));
    ASSERT_TRUE(ClickTab(IManageView::kBrowseTab));
    ASSERT_TRUE(scenario::WaitUntil(
        [] { return Shown(CBrowsePageDlg::IDD); }, QStringLiteral("the Browse page to show")));
    EXPECT_FALSE(Shown(CCapturePageDlg::IDD));
    EXPECT_FALSE(live->isVisible());
    EXPECT_FALSE(Shown(CLiveToolBarDlg::IDD));
    EXPECT_TRUE(Shown(CBrowseToolBarDlg::IDD));
    EXPECT_TRUE(WaitForPictureOf(kSeededColour, QStringLiteral("the listed picture on Browse")));

    Step(QStringLiteral("click the Image tab"));
    ASSERT_TRUE(ClickTab(IManageView::kImageTab));
    ASSERT_TRUE(scenario::WaitUntil(
        [] { return Shown(CImagePageDlg::IDD); }, QStringLiteral("the Image page to show")));
    EXPECT_FALSE(Shown(CBrowsePageDlg::IDD));
    EXPECT_FALSE(live->isVisible());
    EXPECT_TRUE(Shown(CBrowseToolBarDlg::IDD));
    EXPECT_TRUE(WaitForPictureOf(kSeededColour, QStringLiteral("the listed picture on Image")));

    Step(QStringLiteral("click the Capture tab"));
    ASSERT_TRUE(ClickTab(IManageView::kCaptureTab));
    ASSERT_TRUE(scenario::WaitUntil(
        [] { return Shown(CCapturePageDlg::IDD); }, QStringLiteral("the Capture page to show")));
    EXPECT_FALSE(Shown(CImagePageDlg::IDD));
    EXPECT_TRUE(Shown(CLiveToolBarDlg::IDD));
    ASSERT_TRUE(scenario::WaitUntil(
        [live] { return live->isVisible(); }, QStringLiteral("the live picture to show")));
    EXPECT_TRUE(scenario::WaitForChange(
        live, scenario::ScreenPixels(live), QStringLiteral("the live picture to move on Capture")));
    EXPECT_EQ(PixelsOf(scenario::ScreenPixels(PictureArea()), kSeededColour), 0);
}

TEST_F(ShellScenario, CtrlOOpensThePictureChosenInTheFileDialog)
{
    const std::filesystem::path file = Home() / "Elsewhere/Opened.bmp";
    WritePicture(file, kOpenedColour);

    Step(QStringLiteral("go to the Browse tab"));
    ASSERT_TRUE(ClickTab(IManageView::kBrowseTab));
    ASSERT_TRUE(scenario::WaitUntil(
        [] { return Shown(CBrowsePageDlg::IDD); }, QStringLiteral("the Browse page to show")));

    Step(QStringLiteral("press Ctrl+O and choose the picture"));
    TheProgram().Answers().ExpectFileDialog(QString::fromStdString(file.string()));
    ASSERT_TRUE(Input::Key(Qt::Key_O, Qt::ControlModifier));
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
    EXPECT_TRUE(WaitForPictureOf(kOpenedColour, QStringLiteral("the chosen picture to show")));

    Step(QStringLiteral("back to the Capture tab"));
    ASSERT_TRUE(ClickTab(IManageView::kCaptureTab));
    EXPECT_TRUE(scenario::WaitUntil(
        [] { return Shown(CCapturePageDlg::IDD); }, QStringLiteral("the Capture page to show")));
}

TEST_F(ShellScenario, ASecondStartIsRefusedAndTheFirstCopyKeepsRunning)
{
    Step(QStringLiteral("start the program a second time"));
    TheProgram().Answers().ExpectMessageBox(LoadString(IDS_ALREADY_RUNNING), QMessageBox::Ok);
    std::unique_ptr<CHarrowbyApp> second = TheProgram().StartAnother();
    EXPECT_TRUE(second == nullptr) << "the second start went on to run";
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
    second.reset();

    Step(QStringLiteral("the first copy still runs its camera"));
    EXPECT_TRUE(TheProgram().Frame().isVisible());
    CameraMgrParameter record;
    VlxCameraGetMgrParameter(&record);
    EXPECT_EQ(record.stopped, 0);
    QWidget* live = Input::Find(Input::Path(CLiveVideoDlg::IDD, CLiveVideoDlg::IDC_DRAWING));
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(scenario::WaitForChange(live, scenario::ScreenPixels(live),
        QStringLiteral("the first copy's live picture to keep moving")));
}

// A second copy started in another session of the user (no runtime folder of the first
// one's in its environment) shares the first one's settings and folders: it is refused as
// any second start, and the first copy's recording, still being written, is saved whole.
TEST_F(ShellScenario, ASecondStartFromAnotherSessionIsRefusedWhileTheFirstCopyRecords)
{
    const QString section = LoadString(IDS_SECTION_FILE_SAVE);
    const std::filesystem::path folder = TheProgram().CaptureFolder();
    auto* video
        = Input::Find<CSkinButton>(Input::Path(CCaptureSaveDlg::IDD, CCaptureSaveDlg::IDC_VIDEO));
    ASSERT_NE(video, nullptr);
    ASSERT_TRUE(scenario::steps::OpenSection(section));

    Step(QStringLiteral("press Video"));
    const std::set<std::filesystem::path> before = scenario::steps::FilesIn(folder);
    ASSERT_TRUE(Input::Click(video));
    ASSERT_TRUE(scenario::WaitUntil([] { return camera::ReadRecord().recording != 0; },
        QStringLiteral("the recording to start")));
    const std::uint64_t firstFrame = VlxSimManager().FramesProduced();
    ASSERT_TRUE(scenario::WaitUntil(
        [firstFrame] { return VlxSimManager().FramesProduced() >= firstFrame + 2; },
        QStringLiteral("two frames to be recorded")));

    Step(QStringLiteral("start the program again from a session without a runtime folder"));
    {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        qunsetenv("XDG_RUNTIME_DIR");
        TheProgram().Answers().ExpectMessageBox(LoadString(IDS_ALREADY_RUNNING), QMessageBox::Ok);
        std::unique_ptr<CHarrowbyApp> second = TheProgram().StartAnother();
        qputenv("XDG_RUNTIME_DIR", runtime);
        EXPECT_TRUE(second == nullptr) << "the second start went on to run";
        ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
    }

    Step(QStringLiteral("the first copy's recording ends and is saved"));
    ASSERT_TRUE(scenario::WaitUntil([] { return camera::ReadRecord().recording == 0; },
        QStringLiteral("the recording to end")));
    EXPECT_TRUE(scenario::WaitForText(video, LoadString(IDS_VIDEO)));
    std::filesystem::path file;
    ASSERT_TRUE(scenario::WaitUntil(
        [&] {
            file = scenario::steps::NewFile(folder, before, QStringLiteral(".avi"));
            return !file.empty();
        },
        QStringLiteral("a new .avi file in %1").arg(QString::fromStdString(folder.string()))));
    ASSERT_TRUE(scenario::WaitForFile(file));
    const ProbedVideo probed = Ffprobe(file);
    ASSERT_TRUE(probed.ok) << file;
    EXPECT_EQ(probed.frames, camera::ReadRecord().captureConfig.stopValue);
    EXPECT_TRUE(scenario::steps::CloseSection(section));
}

// Recordings a crash cut, in a folder the manager noted, at the program's next start.
class StartRecoveryScenario : public scenario::ScenarioSuite
{
public:
    static void SetUpTestSuite() { StartProgram({.cameras = "colour"}); }

protected:
    static constexpr int kFrames = 3;
    static constexpr QSize kSize {64, 48};

    // Starts the program again, the start-up's message answered when it says `text`.
    static void Restart(const QString& text)
    {
        StartProgram({.cameras = "colour", .answersAtStart = [text](scenario::Modals& answers) {
                          answers.ExpectMessageBox(text, QMessageBox::Ok);
                      }});
    }

    static QString Recovered(const std::filesystem::path& file)
    {
        return QStringLiteral("Recordings interrupted when the program last ended were "
                              "recovered:\n")
            + QString::fromStdString(file.string());
    }

    // The recovered file as an outside player reads it.
    static void ExpectWhole(const std::filesystem::path& file)
    {
        const ProbedVideo probed = Ffprobe(file);
        ASSERT_TRUE(probed.ok) << file;
        EXPECT_EQ(probed.frames, kFrames);
        EXPECT_EQ(QSize(probed.width, probed.height), kSize);
    }
};

TEST_F(StartRecoveryScenario, ACutRecordingIsFinishedAtTheNextStartAndTheWindowSaysWhich)
{
    const std::filesystem::path folder = Home() / "Elsewhere/Clips";
    Step(QStringLiteral("a recording in another folder was cut by a crash"));
    const std::filesystem::path leftover
        = scenario::steps::PlantCutRecording(folder, "Cut.avi", kFrames, kSize);
    ASSERT_FALSE(leftover.empty());

    Step(QStringLiteral("start the program"));
    Restart(Recovered(folder / "Cut.avi"));
    ASSERT_TRUE(TheProgram().Started());
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());

    Step(QStringLiteral("the recording is finished under its name"));
    EXPECT_FALSE(std::filesystem::exists(leftover));
    ExpectWhole(folder / "Cut.avi");
}

// A folder that takes no new name now: the window says which recording waits and why, its
// frames stay, and the next start that can finish it does.
TEST_F(StartRecoveryScenario, ACutRecordingThatCannotBeFinishedNowIsToldAndFinishedLater)
{
    const std::filesystem::path folder = Home() / "Elsewhere/Locked";
    Step(QStringLiteral("a recording was cut by a crash"));
    const std::filesystem::path leftover
        = scenario::steps::PlantCutRecording(folder, "Late.avi", kFrames, kSize);
    ASSERT_FALSE(leftover.empty());

    Step(QStringLiteral("start the program with the recording's folder read-only"));
    {
        const test_support::ScopedReadOnlyFolder readOnly(folder);
        ASSERT_TRUE(readOnly.Active());
        Restart(QStringLiteral("Recordings interrupted when the program last ended could not be "
                               "recovered now; the next start tries again:\n%1 (%2)")
                    .arg(QString::fromStdString((folder / "Late.avi").string()),
                        QString::fromStdString(std::generic_category().message(EACCES))));
        ASSERT_TRUE(TheProgram().Started());
        ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
    }
    EXPECT_TRUE(std::filesystem::exists(leftover));
    EXPECT_FALSE(std::filesystem::exists(folder / "Late.avi"));

    Step(QStringLiteral("start the program again, the folder writable"));
    Restart(Recovered(folder / "Late.avi"));
    ASSERT_TRUE(TheProgram().Started());
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
    EXPECT_FALSE(std::filesystem::exists(leftover));
    ExpectWhole(folder / "Late.avi");
}

// At start the capture folder loses the program's own temporaries that a save killed
// midway left, and keeps those of the same shape that another program made.
TEST_F(StartRecoveryScenario, TheStartClearsOnlyItsOwnStaleTemporariesFromTheCaptureFolder)
{
    const std::filesystem::path folder = TheProgram().CaptureFolder();
    const std::filesystem::path own = folder / ".Image_0007.jpg.quillmoor-0123456789abcdef.tmp";
    const std::filesystem::path other = folder / ".holiday-in-the-hills.0123456789abcdef.tmp";
    Step(QStringLiteral("leave an hour-old temporary of the program's and one of another"));
    std::filesystem::create_directories(folder);
    for (const std::filesystem::path& file : {own, other}) {
        std::ofstream(file) << "left behind";
        std::filesystem::last_write_time(
            file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    }

    Step(QStringLiteral("start the program"));
    StartProgram({.cameras = "colour"});
    ASSERT_TRUE(TheProgram().Started());
    EXPECT_FALSE(std::filesystem::exists(own));
    EXPECT_TRUE(std::filesystem::exists(other)) << "another program's file was removed";
}

} // namespace
