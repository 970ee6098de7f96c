// Scenarios of the application shell: the tabs, clicked, wheeled or moved with the arrow
// keys, switch the page, the picture area and the tool bars; a picture is opened through the
// file dialog; a second start is refused while the first copy keeps running, whatever session
// it comes from; a recording a crash cut is finished at the next start, or told as waiting,
// and the window says which; the caption bar's Help menu opens the manual and the About box,
// and with the manual open in a viewer the program ends and starts again as without it.
#include "CameraSteps.h"
#include "PictureSteps.h"
#include "Scenario.h"

#include "app/AboutDlg.h"
#include "app/HarrowbyApp.h"
#include "app/InstanceGuard.h"
#include "app/MainFrame.h"
#include "app/ManageView.h"
#include "app/TitleBarDlg.h"
#include "browse/BrowsePageDlg.h"
#include "browse/BrowseToolBarDlg.h"
#include "browse/ImageInfoDlg.h"
#include "camera/CapturePageDlg.h"
#include "camera/CaptureSaveDlg.h"
#include "camera/ExposureDlg.h"
#include "camera/LiveToolBarDlg.h"
#include "camera/LiveVideoDlg.h"
#include "camera/ManagerReads.h"
#include "controls/SkinButton.h"
#include "controls/SkinNumberEdit.h"
#include "controls/SkinSlider.h"
#include "controls/SkinTabCtrl.h"
#include "controls/TimeSpanEdit.h"
#include "imaging/AdjustSliders.h"
#include "imaging/ImageAdjustDlg.h"
#include "imaging/ImagePageDlg.h"
#include "platform/cameramgr/CameraManager.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/cameramgr/VlxSimulation.h"
#include "platform/ui/ResourceFiles.h"
#include "resources/ResourceIds.h"
#include "support/ChildProcesses.h"
#include "support/FakeDesktopOpener.h"
#include "support/Ffprobe.h"
#include "support/FileLimits.h"
#include "support/HeldDescriptors.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <signal.h>
#include <unistd.h>

namespace {

using scenario::Input;
using scenario::Step;
using scenario::steps::ClickTab;
using scenario::steps::Filled;
using scenario::steps::Home;
using scenario::steps::PictureArea;
using scenario::steps::PixelsOf;
using scenario::steps::Shown;
using scenario::steps::StartFolder;
using scenario::steps::WaitForPageOf;
using scenario::steps::WaitForPixelsOf;
using scenario::steps::WritePicture;

// Colours no specimen of the simulated camera has, so a picture showing them is the file.
constexpr QRgb kSeededColour = qRgb(250, 20, 200);
constexpr QRgb kOpenedColour = qRgb(20, 240, 60);
constexpr QSize kPictureSize {320, 240};

constexpr int kMostOfAPicture = kPictureSize.width() * kPictureSize.height() * 9 / 10;

// The user's capture folder holds a picture when the program starts, so the strip lists it
// and the document opens it.
class ShellScenario : public scenario::ScenarioSuite
{
public:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(
            WritePicture(StartFolder() / "Seeded.bmp", Filled(kPictureSize, kSeededColour)));
        StartProgram({.cameras = "colour"});
    }
};

TEST_F(ShellScenario, EveryWayOfChangingTheTabSwitchesThePageThePictureAreaAndTheToolBars)
{
    auto* tabs = Input::Find<QTabBar>(QString::number(CManageView::IDC_TAB));
    QWidget* live = Input::Find(Input::Path(CLiveVideoDlg::IDD, CLiveVideoDlg::IDC_DRAWING));
    ASSERT_TRUE(tabs != nullptr && live != nullptr);
    const auto name = [](int tab) {
        static const char* const kNames[] = {"Capture", "Browse", "Image"};
        return QString::fromUtf8(kNames[tab]);
    };
    // What a user sees once the tab `tab` is chosen, however it was.
    const auto checkWindowOf = [&](int tab) {
        ASSERT_TRUE(WaitForPageOf(tab));
        if (tab == IManageView::kCaptureTab) {
            ASSERT_TRUE(scenario::WaitUntil(
                [live] { return live->isVisible(); }, QStringLiteral("the live picture to show")));
            EXPECT_TRUE(Shown(CLiveToolBarDlg::IDD));
            EXPECT_FALSE(Shown(CBrowseToolBarDlg::IDD));
            EXPECT_TRUE(scenario::WaitForChange(live, scenario::ScreenPixels(live),
                QStringLiteral("the live picture to move on Capture")));
            EXPECT_EQ(PixelsOf(scenario::ScreenPixels(PictureArea()), kSeededColour), 0);
        } else {
            EXPECT_FALSE(live->isVisible());
            EXPECT_FALSE(Shown(CLiveToolBarDlg::IDD));
            EXPECT_TRUE(Shown(CBrowseToolBarDlg::IDD));
            EXPECT_TRUE(WaitForPixelsOf(kSeededColour, kMostOfAPicture,
                QStringLiteral("the listed picture on %1").arg(name(tab))));
        }
    };
    // A gesture moves from the tab `from` to its neighbour `to`.
    struct Gesture
    {
        const char* how;
        std::function<bool(int from, int to)> go;
    };
    const Gesture gestures[] = {
        {"click the tab", [tabs](int, int to) { return Input::ClickTab(tabs, to); }},
        // Towards the user is the next tab.
        {"turn the wheel over the tabs",
            [tabs](int from, int to) { return Input::Wheel(tabs, to > from ? -1 : 1); }},
        // Tab walks the focus to the tabs as a user does; the arrow keys then move along.
        {"press the arrow key on the tabs",
            [tabs](int from, int to) {
                return Input::FocusWithTab(tabs)
                    && Input::Key(to > from ? Qt::Key_Right : Qt::Key_Left);
            }},
    };

    Step(QStringLiteral("the Capture tab shows the live picture"));
    checkWindowOf(IManageView::kCaptureTab);
    for (const Gesture& gesture : gestures) {
        int at = IManageView::kCaptureTab;
        for (const int to : {IManageView::kBrowseTab, IManageView::kImageTab,
                 IManageView::kBrowseTab, IManageView::kCaptureTab}) {
            Step(QStringLiteral("%1: %2").arg(QString::fromUtf8(gesture.how), name(to)));
            ASSERT_TRUE(gesture.go(at, to));
            checkWindowOf(to);
            if (HasFatalFailure())
                return;
            at = to;
        }
    }
}

// A click on a tab gives the tab strip the keyboard whatever had it, so Left and Right then
// move along the tabs and the control that had it keeps its value; Tab and Shift+Tab reach
// the strip from a control of every page.
TEST_F(ShellScenario, AClickOnATabGivesTheTabsTheKeyboardWhateverHadIt)
{
    auto* tabs = Input::Find<QTabBar>(QString::number(CManageView::IDC_TAB));
    ASSERT_NE(tabs, nullptr);
    // A control of a page that takes the keyboard on a click, and what it holds.
    struct PageControl
    {
        const char* what;
        int page;
        QWidget* widget;
        std::function<QString()> value;
    };
    auto* gain = Input::Find<CSkinSlider>(Input::Path(CExposureDlg::IDD, CExposureDlg::IDC_GAIN));
    auto* time
        = Input::Find<CTimeSpanEditUs>(Input::Path(CExposureDlg::IDD, CExposureDlg::IDC_TIME));
    auto* brightness = Input::Find<CSkinSlider>(
        Input::Path(CImageAdjustDlg::IDD, imaging::kAdjustSliders[0].sliderId));
    QWidget* note = Input::Find(Input::Path(CImageInfoDlg::IDD, CImageInfoDlg::IDC_NOTE));
    ASSERT_TRUE(gain != nullptr && time != nullptr && brightness != nullptr && note != nullptr);
    QWidget* seconds = time->FieldEdit(TimeSpanFields::Seconds);
    const auto position = [](const CSkinSlider* slider) {
        return [slider] { return QString::number(slider->GetPos()); };
    };
    const auto text = [](const QWidget* box) { return [box] { return scenario::ShownText(box); }; };
    const PageControl controls[] = {
        {"the gain slider", IManageView::kCaptureTab, gain, position(gain)},
        {"the exposure's seconds box", IManageView::kCaptureTab, seconds, text(seconds)},
        {"the Brightness slider", IManageView::kImageTab, brightness, position(brightness)},
        {"the Note box", IManageView::kBrowseTab, note, text(note)},
    };
    // Where the click lands: the slider's thumb, which it does not move, or the box.
    const auto clickInto = [](const PageControl& c) {
        if (auto* slider = dynamic_cast<CSkinSlider*>(c.widget))
            return Input::Click(
                slider, QPoint(slider->PosToPixel(slider->GetPos()), slider->height() / 2));
        return Input::Click(c.widget);
    };
    const auto focusIn = [&](const PageControl& c) {
        return ClickTab(c.page) && clickInto(c)
            && scenario::WaitUntil([&c] { return c.widget->hasFocus(); },
                QStringLiteral("%1 to take the keyboard").arg(QString::fromUtf8(c.what)));
    };

    Step(QStringLiteral("open Exposure Control and choose Manual Exposure, for the gain slider"));
    ASSERT_TRUE(scenario::steps::ChooseExposure(true));

    // From a control of each page, a click on another tab, then an arrow key to its
    // neighbour.
    const struct
    {
        int from;
        int click;
        Qt::Key key;
        int to;
    } moves[] = {
        {0, IManageView::kBrowseTab, Qt::Key_Left, IManageView::kCaptureTab},
        {1, IManageView::kImageTab, Qt::Key_Left, IManageView::kBrowseTab},
        {2, IManageView::kCaptureTab, Qt::Key_Right, IManageView::kBrowseTab},
        {3, IManageView::kImageTab, Qt::Key_Left, IManageView::kBrowseTab},
    };
    for (const auto& move : moves) {
        const PageControl& from = controls[move.from];
        Step(QStringLiteral("click %1, then the %2 tab, press %3")
                 .arg(QString::fromUtf8(from.what), tabs->tabText(move.click),
                     move.key == Qt::Key_Left ? QStringLiteral("Left") : QStringLiteral("Right")));
        ASSERT_TRUE(focusIn(from));
        const QString value = from.value();
        ASSERT_TRUE(ClickTab(move.click));
        EXPECT_TRUE(tabs->hasFocus())
            << "the focus is on " << Input::Describe(QApplication::focusWidget()).toStdString();
        ASSERT_TRUE(Input::Key(move.key));
        EXPECT_TRUE(WaitForPageOf(move.to));
        EXPECT_EQ(from.value().toStdString(), value.toStdString())
            << from.what << " took the arrow key";
        if (HasFatalFailure())
            return;
    }

    for (const PageControl& from : controls) {
        for (const bool backwards : {false, true}) {
            Step(QStringLiteral("click %1, then %2 to the tabs")
                     .arg(QString::fromUtf8(from.what),
                         backwards ? QStringLiteral("Shift+Tab") : QStringLiteral("Tab")));
            ASSERT_TRUE(focusIn(from));
            const QString value = from.value();
            EXPECT_TRUE(Input::FocusWithTab(tabs, 500, backwards));
            EXPECT_EQ(from.value().toStdString(), value.toStdString());
        }
    }

    Step(QStringLiteral("back to Auto Exposure and the Capture tab"));
    EXPECT_TRUE(ClickTab(IManageView::kCaptureTab));
    EXPECT_TRUE(scenario::steps::ChooseExposure(false));
    EXPECT_TRUE(scenario::steps::CloseSection(LoadString(IDS_SECTION_EXPOSURE_CONTROL)));
}

TEST_F(ShellScenario, CtrlOOpensThePictureChosenInTheFileDialog)
{
    const std::filesystem::path file = Home() / "Elsewhere/Opened.bmp";
    ASSERT_TRUE(WritePicture(file, Filled(kPictureSize, kOpenedColour)));

    Step(QStringLiteral("go to the Browse tab"));
    ASSERT_TRUE(ClickTab(IManageView::kBrowseTab));
    ASSERT_TRUE(scenario::WaitUntil(
        [] { return Shown(CBrowsePageDlg::IDD); }, QStringLiteral("the Browse page to show")));

    Step(QStringLiteral("press Ctrl+O and choose the picture"));
    TheProgram().Answers().ExpectFileDialog(QString::fromStdString(file.string()));
    ASSERT_TRUE(Input::Key(Qt::Key_O, Qt::ControlModifier));
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
    EXPECT_TRUE(WaitForPixelsOf(
        kOpenedColour, kMostOfAPicture, QStringLiteral("the chosen picture to show")));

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

// A desktop opener of the scenario's own, first on the program's PATH while alive: it notes
// the file it is handed and ends with `code` (3 is the opener's "no viewer for this"), or
// stays running as a viewer in the foreground does.
class DesktopOpener : public test_support::FakeDesktopOpener
{
public:
    explicit DesktopOpener(int code)
        : FakeDesktopOpener(Home() / "opener", code)
        , path_(Folder())
    { }

    [[nodiscard]] bool WaitHanded(const QString& file) const
    {
        return scenario::WaitUntil(
            [this, file] { return QString::fromStdString(Noted("handed")) == file; },
            QStringLiteral("the desktop's opener to be handed %1").arg(file));
    }

private:
    test_support::ScopedFirstOnPath path_;
};

[[nodiscard]] bool ClickHelp()
{
    return Input::Click(
        Input::Find(Input::Path(QStringLiteral("captionBar"), CTitleBarDlg::IDC_HELP)));
}

TEST_F(ShellScenario, HelpHandsTheManualToTheDesktopAndSaysWhereItIsWhenNoViewerShowsIt)
{
    const QString manual = GetAppDirectory() + LoadString(IDS_HELP_FILE);
    ASSERT_TRUE(QFileInfo(manual).isFile()) << manual.toStdString();

    Step(QStringLiteral("Help, Help, with no viewer for the manual"));
    {
        DesktopOpener opener(3);
        TheProgram().Answers().ExpectMenuItem(LoadString(IDS_HELP));
        TheProgram().Answers().ExpectMessageBox(
            LoadString(IDS_HELP_OPEN_FAILED) + QLatin1Char('\n') + manual, QMessageBox::Ok);
        ASSERT_TRUE(ClickHelp());
        EXPECT_TRUE(opener.WaitHanded(manual));
        ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
    }

    Step(QStringLiteral("Help, Help, with a viewer that shows it"));
    DesktopOpener opener(0);
    TheProgram().Answers().ExpectMenuItem(LoadString(IDS_HELP));
    ASSERT_TRUE(ClickHelp());
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
    EXPECT_TRUE(opener.WaitHanded(manual));
}

// The program waits for every opener Help started once it has ended: none stays behind as its
// zombie child, one more in the process table at every press for as long as it runs.
TEST_F(ShellScenario, EveryOpenerHelpStartsIsReapedOnceItEnds)
{
    DesktopOpener opener(0);
    std::vector<pid_t> openers;
    Step(QStringLiteral("Help, Help, five times, with a viewer that shows the manual"));
    for (int press = 0; press < 5; ++press) {
        const pid_t before = opener.Pid();
        TheProgram().Answers().ExpectMenuItem(LoadString(IDS_HELP));
        ASSERT_TRUE(ClickHelp());
        ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
        ASSERT_TRUE(scenario::WaitUntil(
            [&opener, before] { return opener.Pid() > 0 && opener.Pid() != before; },
            QStringLiteral("the opener of press %1 to run").arg(press + 1)));
        openers.push_back(opener.Pid());
    }

    Step(QStringLiteral("every opener ends and is reaped"));
    // Still the program's children: the openers running, or ended and never waited for
    // (state Z); and whatever else ended and was not waited for.
    const auto unreaped = [&openers] {
        QStringList children;
        for (const pid_t pid : openers)
            if (const auto stat = test_support::StatOf(pid); stat && stat->parent == ::getpid())
                children << QStringLiteral("opener %1 (state %2)")
                                .arg(pid)
                                .arg(QChar::fromLatin1(stat->state));
        for (const pid_t pid : test_support::ZombieChildrenOf(::getpid()))
            if (std::find(openers.begin(), openers.end(), pid) == openers.end())
                children << QStringLiteral("process %1 (state Z)").arg(pid);
        return children;
    };
    EXPECT_TRUE(scenario::WaitUntil([&] { return unreaped().isEmpty(); },
        QStringLiteral("every opener to end and be reaped"),
        [&] {
            return QStringLiteral("still the program's children: %1")
                .arg(unreaped().join(QStringLiteral(", ")));
        }));
}

// The manual in a viewer that runs in the foreground, as many do: neither the desktop's
// opener nor anything waiting for it holds the program's lock files, its restart socket or
// its display connection, so the program ends, its window goes, and it starts again while
// the viewer stays open.
class ManualOpenScenario : public scenario::ScenarioSuite
{
public:
    static void SetUpTestSuite() { StartProgram({.cameras = "colour"}); }
};

TEST_F(ManualOpenScenario, TheProgramEndsAndStartsAgainWhileTheManualStaysOpen)
{
    const QString manual = GetAppDirectory() + LoadString(IDS_HELP_FILE);
    Step(QStringLiteral("Help, Help, with a viewer that stays open"));
    DesktopOpener opener(DesktopOpener::kStaysRunning);
    TheProgram().Answers().ExpectMenuItem(LoadString(IDS_HELP));
    ASSERT_TRUE(ClickHelp());
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
    ASSERT_TRUE(opener.WaitHanded(manual));
    ASSERT_TRUE(scenario::WaitUntil(
        [&opener] { return opener.Pid() > 0; }, QStringLiteral("the opener to run")));

    Step(QStringLiteral("the opener and whatever waits for it hold nothing of the program's"));
    EXPECT_EQ(test_support::FilesNamedHeldBy(
                  ::getpid(), {InstanceGuard::kLockName, InstanceGuard::kSettingsLockName}),
        (std::vector<std::string> {"Quillmoor.lock", "instance.lock"}))
        << "the program holds both locks";
    // The program's sockets: the restart socket and, on X, the display connection.
    EXPECT_EQ(test_support::ProgramsFilesAndSocketsHeldApart(opener.Pid(), ::getpid()),
        std::vector<std::string> {});

    Step(QStringLiteral("close the program and start it again"));
    StartProgram({.cameras = "colour"});
    EXPECT_TRUE(TheProgram().Started()) << "the new start was refused";
    EXPECT_EQ(::kill(opener.Pid(), 0), 0) << "the viewer was ended with the program";

    Step(QStringLiteral("close the viewer"));
    EXPECT_TRUE(opener.End());
}

TEST_F(ShellScenario, AboutShowsTheMakersLinesWhole)
{
    Step(QStringLiteral("Help, About Quillmoor"));
    QStringList lines;
    TheProgram().Answers().ExpectMenuItem(LoadString(IDS_ABOUT));
    QStringList faults;
    TheProgram().Answers().Expect(QStringLiteral("the About box"), [&](QWidget& about) {
        // Every line whole, inside the box, and none drawn over another.
        faults = scenario::TextsThatDoNotFit(&about);
        for (const int id : {CAboutDlg::IDC_WEB_SITE, CAboutDlg::IDC_PHONE, CAboutDlg::IDC_EMAIL}) {
            const auto* line = about.findChild<QLabel*>(QString::number(id));
            if (line == nullptr || !line->isVisible())
                continue;
            // A line shows whole when its text fits the label and the label the box.
            const bool whole = line->fontMetrics().horizontalAdvance(line->text()) <= line->width()
                && about.rect().contains(line->geometry());
            lines << (whole ? line->text() : QStringLiteral("cut: ") + line->text());
        }
        const auto buttons = about.findChildren<QPushButton*>();
        const auto ok = std::find_if(buttons.begin(), buttons.end(),
            [](const QPushButton* button) { return button->text() == QStringLiteral("OK"); });
        return ok != buttons.end() && Input::Click(*ok);
    });
    ASSERT_TRUE(ClickHelp());
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
    const QStringList expected {
        LoadString(IDS_WEB_SITE), LoadString(IDS_ABOUT_PHONE), LoadString(IDS_ABOUT_EMAIL)};
    EXPECT_EQ(lines.join(QStringLiteral(" | ")).toStdString(),
        expected.join(QStringLiteral(" | ")).toStdString());
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n")).toStdString();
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
