// Capturing through the real Capture page, File Save panel, frame-rate bar and progress
// panel against the simulated camera manager: sequences listed by the worker, an aborted
// run, teardown mid-run, recordings and the Video toggle, refusals, the continuous-shooting
// dialog, and the progress and frame-rate timings on the manual clock. Run under the
// thread sanitizer too (the list worker is a real thread).
#include "PanelFakes.h"
#include "camera/CameraPanelDlg.h"
#include "camera/CapturePageDlg.h"
#include "camera/CaptureProgressDlg.h"
#include "camera/CaptureSaveDlg.h"
#include "camera/ContinuousShotDlg.h"
#include "camera/FrameRateDlg.h"
#include "camera/RecordConfigDlg.h"

#include "controls/SkinButton.h"
#include "controls/SkinButtonLogic.h"
#include "controls/SkinComboBox.h"
#include "controls/SkinEdit.h"
#include "controls/SkinNumberEdit.h"
#include "controls/SkinSlider.h"
#include "controls/TimeSpanEdit.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/cameramgr/VlxSimulation.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceFiles.h"
#include "platform/ui/TickClock.h"
#include "resources/MessageIds.h"
#include "resources/ResourceIds.h"
#include "support/FileLimits.h"
#include "support/WidgetTestSupport.h"

#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

namespace {

// The names in a folder, hidden temporary files included.
std::vector<std::string> FilesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What a click does: the check changes as the button's own rule says, then the parent
// hears of the click.
void ClickOn(CSkinButton& button)
{
    if (const std::optional<bool> next
        = CheckAfterActivation(button.GetBehaviour(), button.GetCheck() != 0))
        button.SetCheck(*next ? 1 : 0);
    emit button.clicked();
}

class CaptureRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VlxSimReset({"colour", false, true, {}});
        engine.SetDataFolder(dataFolder.path().toStdString() + "/");
        page = std::make_unique<CCapturePageDlg>(engine, services, &host);
        // The page's own panels are under test; the others are watched through stand-ins.
        services.BindExposurePanel(&fakes.exposure);
        services.BindColorPanel(&fakes.colour);
        services.BindHistogramPanel(&fakes.histogram);
        page->setGeometry(0, 24, 218, 700);
        host.resize(900, 724);
        host.show();
        save = dynamic_cast<CCaptureSaveDlg*>(&services.CaptureSave());
        bar = dynamic_cast<CFrameRateDlg*>(&services.FrameRateBar());
        progress = dynamic_cast<CCaptureProgressDlg*>(&services.CaptureProgress());
        ASSERT_NE(save, nullptr);
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(progress, nullptr);
        Pump();
    }
    void TearDown() override
    {
        page.reset();
        VlxSimReset({"none", false, true, {}});
    }

    // The camera plays at its smallest resolution (quick files); the panel names captures
    // "Cells" in the temporary folder.
    void Play()
    {
        VlxCameraSetResLockState(1);
        page->CameraPanel()->PreviewList().setCurrentIndex(2);
        page->CameraPanel()->OnPreviewResolutionChanged();
        page->CameraPanel()->TogglePlay();
        save->Edit(CCaptureSaveDlg::IDC_PATH).setText(captureFolder.path() + "/");
        save->Edit(CCaptureSaveDlg::IDC_FILE_NAME).setText(QStringLiteral("Cells"));
        save->FormatList().setCurrentIndex(1);
        Pump();
    }
    // Stores frame count and interval in the manager, as the continuous-shooting dialog does.
    void StoreSequence(int frames, int intervalMs)
    {
        CameraMgrParameter record;
        VlxCameraGetMgrParameter(&record);
        record.captureConfig.frameCount = frames;
        record.captureConfig.intervalMs = intervalMs;
        VlxCameraSetCameraCaptureConfig(&record.captureConfig);
    }
    void StoreRecording(int stopValue, bool seconds, bool byHand)
    {
        CameraMgrParameter record;
        VlxCameraGetMgrParameter(&record);
        record.captureConfig.stopValue = stopValue;
        record.captureConfig.stopInSeconds = seconds ? 1 : 0;
        record.captureConfig.manualStop = byHand ? 1 : 0;
        record.captureConfig.codecFourcc = FOURCC_DIB;
        VlxCameraSetCameraCaptureConfig(&record.captureConfig);
    }
    std::vector<std::string> Listed() const { return fakes.Only("list.AddOrReplaceFile "); }
    // Runs the manager's clock and the event loop until `done` holds; the worker's posts
    // come from its own thread, so the loop waits for events rather than sleeping.
    template <typename Done>
    bool RunUntil(Done done, int stepMs = 100)
    {
        QDeadlineTimer deadline(20000);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            VlxSimPump(std::uint32_t(stepMs));
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    QLabel& CountLabel(QWidget* panel) const
    {
        return *panel->findChild<QLabel*>(QString::number(CCaptureSaveDlg::IDC_COUNT_TEXT));
    }
    std::string SavedName(int index) const
    {
        std::string name;
        VlxCameraGetSaveImageFileName(index, &name);
        return name;
    }
    // How many files the manager saved in its latest run.
    int SavedCount() const
    {
        int count = 0;
        while (!SavedName(count).empty())
            ++count;
        return count;
    }

    ManualClock clock {1000};
    QTemporaryDir dataFolder;
    QTemporaryDir captureFolder;
    CImageManager engine;
    Services services;
    PanelFakes fakes {services, engine};
    std::vector<QString> boxes;
    ScopedMessageBoxSink sink {[this](const QString& text, UINT) {
        boxes.push_back(text);
        return IDOK;
    }};
    QWidget host;
    std::unique_ptr<CCapturePageDlg> page;
    CCaptureSaveDlg* save = nullptr;
    CFrameRateDlg* bar = nullptr;
    CCaptureProgressDlg* progress = nullptr;
};

TEST_F(CaptureRunTest, AFiveFrameSequenceListsFiveFilesInOrderAndEndsTheRun)
{
    Play();
    StoreSequence(5, 100);
    ClickOn(save->Button(CCaptureSaveDlg::IDC_CONTINUOUS));
    save->Capture();
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(CountLabel(bar).text(), QStringLiteral("0 / 5"));
    EXPECT_TRUE(save->IsListWorkerRunning());
    EXPECT_FALSE(bar->Button(CFrameRateDlg::IDC_CAPTURE).isEnabled());
    EXPECT_FALSE(save->Button(CCaptureSaveDlg::IDC_VIDEO).isEnabled());

    ASSERT_TRUE(RunUntil([&] { return !progress->isVisible(); }));
    std::vector<std::string> expected;
    for (int i = 0; i < 5; ++i) {
        const std::string name = SavedName(i);
        EXPECT_TRUE(std::filesystem::exists(name)) << name;
        expected.push_back("list.AddOrReplaceFile " + name + " 1");
    }
    EXPECT_EQ(Listed(), expected);
    EXPECT_EQ(CountLabel(bar).text(), QStringLiteral("5 / 5"));
    EXPECT_FALSE(CountLabel(bar).isVisible());
    EXPECT_TRUE(bar->Label(CFrameRateDlg::IDC_FPS).isVisible());
    EXPECT_FALSE(save->IsListWorkerRunning());
    EXPECT_TRUE(bar->Button(CFrameRateDlg::IDC_CAPTURE).isEnabled());
    EXPECT_TRUE(save->Button(CCaptureSaveDlg::IDC_VIDEO).isEnabled());
    EXPECT_EQ(save->Config().frameCount, 5);
}

// The continuous-shooting dialog stays usable during a run; a count stored then is the next
// run's, and this run still ends with its own last file.
TEST_F(CaptureRunTest, AFrameCountStoredMidRunLeavesTheRunItsOwnTotal)
{
    Play();
    StoreSequence(5, 100);
    ClickOn(save->Button(CCaptureSaveDlg::IDC_CONTINUOUS));
    for (const int stored : {8, 3}) {
        SCOPED_TRACE(stored);
        StoreSequence(5, 100);
        save->Capture();
        StoreSequence(stored, 100);
        ASSERT_TRUE(RunUntil([&] { return !progress->isVisible(); }));
        EXPECT_EQ(CountLabel(bar).text(), QStringLiteral("5 / 5"));
        EXPECT_EQ(Listed().size(), 5u);
        EXPECT_FALSE(save->IsListWorkerRunning());
        EXPECT_TRUE(bar->Button(CFrameRateDlg::IDC_CAPTURE).isEnabled());
        fakes.log.clear();
    }
}

TEST_F(CaptureRunTest, AnAbortedSequenceEndsTheRunAndGivesTheButtonsBack)
{
    Play();
    StoreSequence(5, 1000);
    ClickOn(save->Button(CCaptureSaveDlg::IDC_CONTINUOUS));
    save->Capture();
    // A worker slowed by a busy machine may list the first two files in one round.
    ASSERT_TRUE(RunUntil([&] { return !Listed().empty(); }));

    EXPECT_EQ(VlxCameraUnInit(), 0); // the run ends; the camera keeps playing
    ASSERT_TRUE(RunUntil([&] { return !progress->isVisible(); }));
    // The run ended before its fifth file; what it listed are the files it saved, in order.
    const std::vector<std::string> listed = Listed();
    const int saved = SavedCount();
    EXPECT_LT(saved, 5);
    ASSERT_FALSE(listed.empty());
    EXPECT_LE(listed.size(), std::size_t(saved));
    for (std::size_t i = 0; i < listed.size(); ++i)
        EXPECT_EQ(listed[i], "list.AddOrReplaceFile " + SavedName(int(i)) + " 1");
    EXPECT_FALSE(save->IsListWorkerRunning());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->Button(CFrameRateDlg::IDC_CAPTURE).isEnabled());
    EXPECT_TRUE(save->Button(CCaptureSaveDlg::IDC_VIDEO).isEnabled());
    EXPECT_FALSE(save->Control(CCaptureSaveDlg::IDC_FRAME_COUNTER)->isEnabled());

    // The next sequence starts a fresh worker.
    StoreSequence(2, 100);
    save->Capture();
    ASSERT_TRUE(RunUntil([&] { return !progress->isVisible(); }));
    EXPECT_EQ(Listed().size(), listed.size() + 2);
}

TEST_F(CaptureRunTest, ThePageGoesAwayMidRunWithoutHanging)
{
    Play();
    StoreSequence(10, 500);
    ClickOn(save->Button(CCaptureSaveDlg::IDC_CONTINUOUS));
    save->Capture();
    ASSERT_TRUE(RunUntil([&] { return Listed().size() == 2; }));
    ASSERT_TRUE(save->IsListWorkerRunning());
    page.reset(); // joins the worker waiting for the third file
    VlxSimPump(600);
    Pump();
    EXPECT_EQ(Listed().size(), 2u);
}

TEST_F(CaptureRunTest, RecordingTextsAndTheVideoToggle)
{
    Play();
    CSkinButton& video = save->Button(CCaptureSaveDlg::IDC_VIDEO);
    CSkinButton* button = &video;

    StoreRecording(30, false, false);
    save->OnVideo();
    EXPECT_EQ(button->text(), LoadString(IDS_STOP));
    EXPECT_EQ(CountLabel(save).text(), QStringLiteral("0 / 30"));
    EXPECT_TRUE(CountLabel(save).isVisible());
    save->OnVideo(); // stops it
    ASSERT_TRUE(RunUntil([&] { return button->text() == LoadString(IDS_VIDEO); }));
    EXPECT_FALSE(CountLabel(save).isVisible());
    EXPECT_TRUE(video.isEnabled());
    const std::string recorded = SavedName(0);
    EXPECT_TRUE(fakes.Has("list.AddOrReplaceFile " + recorded + " 1"));

    // By hand: "0S", and a reload of every panel leaves the Video button able to stop it.
    StoreRecording(10, false, true);
    save->OnVideo();
    EXPECT_EQ(CountLabel(save).text(), QStringLiteral("0S"));
    page->ReloadCameraPanels();
    EXPECT_TRUE(video.isEnabled());
    EXPECT_FALSE(save->Button(CCaptureSaveDlg::IDC_CAPTURE).isEnabled());
    ClickOn(*button);
    ASSERT_TRUE(RunUntil([&] { return button->text() == LoadString(IDS_VIDEO); }));
    EXPECT_EQ(CameraMgrParameter().recording, 0);
    EXPECT_FALSE(SavedName(1).empty());
}

TEST_F(CaptureRunTest, ARefusedCaptureGivesTheButtonsBackAndSaysWhy)
{
    // Not playing: the camera is the reason.
    save->Capture();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back(), LoadString(IDS_CAPTURE_REFUSED));
    EXPECT_FALSE(progress->isVisible());

    Play();
    boxes.clear();
    save->Edit(CCaptureSaveDlg::IDC_FILE_NAME).setText(QStringLiteral("../Cells"));
    save->Capture();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back(), LoadString(IDS_CAPTURE_NAME_REFUSED));
    EXPECT_TRUE(save->Button(CCaptureSaveDlg::IDC_CAPTURE).isEnabled());
    EXPECT_TRUE(bar->Button(CFrameRateDlg::IDC_CAPTURE).isEnabled());
    EXPECT_TRUE(save->Button(CCaptureSaveDlg::IDC_VIDEO).isEnabled());
    EXPECT_FALSE(progress->isVisible());
    EXPECT_FALSE(save->IsListWorkerRunning());
    EXPECT_TRUE(std::filesystem::is_empty(captureFolder.path().toStdString()));

    save->Edit(CCaptureSaveDlg::IDC_FILE_NAME).setText(QStringLiteral("Cells"));
    save->OnVideo();
    EXPECT_EQ(boxes.size(), 1u);
    save->OnVideo();
}

// ---------------------------------------------------------------- failed captures

// A folder that takes no file: the still and then the recording are each reported at once,
// naming the file and the system's reason; nothing is written and the buttons come back.
TEST_F(CaptureRunTest, CapturesIntoAnUnwritableFolderSayWhyAndGiveTheButtonsBack)
{
    Play();
    // Placeholders in the folder's name stay as they are in the message.
    const std::filesystem::path parent = captureFolder.path().toStdString() + "/slide %1 %2";
    std::filesystem::create_directory(parent);
    const test_support::UnwritableFolder locked(parent);
    const QString folder = QString::fromStdString(locked.Path().string());
    const QString reason = QString::fromStdString(std::generic_category().message(locked.Error()));
    save->Edit(CCaptureSaveDlg::IDC_PATH).setText(folder + "/");
    const std::vector<std::string> before = FilesIn(parent);

    save->Capture();
    ASSERT_TRUE(RunUntil([&] { return !progress->isVisible(); }));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(
        boxes[0], LoadString(IDS_CAPTURE_SAVE_FAILED).arg(folder + "/Cells_0001.jpg", reason));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->Button(CFrameRateDlg::IDC_CAPTURE).isEnabled());
    EXPECT_TRUE(save->Button(CCaptureSaveDlg::IDC_VIDEO).isEnabled());

    CSkinButton& video = save->Button(CCaptureSaveDlg::IDC_VIDEO);
    StoreRecording(30, false, false);
    save->OnVideo();
    ASSERT_TRUE(RunUntil([&] { return boxes.size() == 2; }));
    EXPECT_EQ(boxes[1].toStdString(),
        LoadString(IDS_RECORDING_SAVE_FAILED)
            .arg(folder + "/Cells_0001.avi", reason)
            .toStdString());
    EXPECT_EQ(video.text(), LoadString(IDS_VIDEO));
    EXPECT_TRUE(video.isEnabled());
    EXPECT_TRUE(bar->Button(CFrameRateDlg::IDC_CAPTURE).isEnabled());
    EXPECT_EQ(CameraMgrParameter().recording, 0);
    EXPECT_TRUE(Listed().empty());
    EXPECT_EQ(FilesIn(parent), before);
}

// Captures into a full disk (the kernel refuses each write past a size limit, as a full disk
// does): every one of three is reported, and none leaves a file.
TEST_F(CaptureRunTest, EveryStillLostToAFullDiskIsReported)
{
    Play();
    const QString folder = captureFolder.path();
    const QString reason = QString::fromStdString(std::generic_category().message(EFBIG));
    {
        const test_support::ScopedFileSizeLimit full(4096);
        ASSERT_TRUE(full.Active());
        for (int click = 0; click < 3; ++click) {
            save->Capture();
            ASSERT_TRUE(RunUntil([&] { return boxes.size() == std::size_t(click + 1); }));
            ASSERT_TRUE(RunUntil([&] { return !progress->isVisible(); }));
        }
    }
    for (const QString& text : boxes)
        EXPECT_EQ(
            text, LoadString(IDS_CAPTURE_SAVE_FAILED).arg(folder + "/Cells_0001.jpg", reason));
    EXPECT_TRUE(FilesIn(folder.toStdString()).empty());
    EXPECT_TRUE(save->Button(CCaptureSaveDlg::IDC_CAPTURE).isEnabled());
}

// The disk fills up during a sequence: it stops at the file that did not fit, says how many
// were kept, and the files before it stay listed and whole.
TEST_F(CaptureRunTest, ASequenceThatFillsTheDiskStopsAndSaysHowManyWereKept)
{
    Play();
    StoreSequence(5, 3000);
    ClickOn(save->Button(CCaptureSaveDlg::IDC_CONTINUOUS));
    save->Capture();
    // Two files are listed; the third is due three seconds after the second.
    ASSERT_TRUE(RunUntil([&] { return Listed().size() == 2; }));
    ASSERT_TRUE(SavedName(2).empty());
    const std::vector<std::string> kept = FilesIn(captureFolder.path().toStdString());
    ASSERT_EQ(kept.size(), 2u);
    {
        const test_support::ScopedFileSizeLimit full(4096);
        ASSERT_TRUE(full.Active());
        ASSERT_TRUE(RunUntil([&] { return !boxes.empty(); }));
    }
    ASSERT_TRUE(RunUntil([&] { return !progress->isVisible(); }));
    const QString reason = QString::fromStdString(std::generic_category().message(EFBIG));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].toStdString(),
        LoadString(IDS_SEQUENCE_SAVE_FAILED)
            .arg(captureFolder.path() + "/Cells_0003.jpg", reason, QStringLiteral("2"),
                QStringLiteral("5"))
            .toStdString());
    EXPECT_EQ(Listed(),
        (std::vector<std::string> {"list.AddOrReplaceFile " + SavedName(0) + " 1",
            "list.AddOrReplaceFile " + SavedName(1) + " 1"}));
    EXPECT_EQ(FilesIn(captureFolder.path().toStdString()), kept);
    EXPECT_FALSE(save->IsListWorkerRunning());
    EXPECT_TRUE(bar->Button(CFrameRateDlg::IDC_CAPTURE).isEnabled());
    EXPECT_TRUE(save->Button(CCaptureSaveDlg::IDC_VIDEO).isEnabled());
}

// The disk fills up during a recording: it ends with the frames it had, listed like any
// recording, and the user is told why and how many frames were kept.
TEST_F(CaptureRunTest, ARecordingThatFillsTheDiskIsKeptListedAndReported)
{
    Play();
    CSkinButton& video = save->Button(CCaptureSaveDlg::IDC_VIDEO);
    StoreRecording(1000, false, true);
    // Three and a half uncompressed 680 x 510 frames after the 224 header bytes.
    constexpr std::uint64_t kFrame = 8 + 2040u * 510;
    {
        const test_support::ScopedFileSizeLimit full(224 + 3 * kFrame + kFrame / 2);
        ASSERT_TRUE(full.Active());
        save->OnVideo();
        ASSERT_TRUE(RunUntil([&] { return !boxes.empty(); }, 10));
    }
    const std::string recording = SavedName(0);
    ASSERT_FALSE(recording.empty());
    EXPECT_EQ(boxes[0].toStdString(),
        LoadString(IDS_RECORDING_CUT_SHORT)
            .arg(QString::fromStdString(recording),
                QString::fromStdString(std::generic_category().message(EFBIG)), QStringLiteral("3"))
            .toStdString());
    EXPECT_TRUE(fakes.Has("list.AddOrReplaceFile " + recording + " 1"));
    EXPECT_EQ(FilesIn(captureFolder.path().toStdString()),
        std::vector<std::string> {std::filesystem::path(recording).filename().string()});
    EXPECT_EQ(video.text(), LoadString(IDS_VIDEO));
    EXPECT_TRUE(video.isEnabled());
    EXPECT_TRUE(save->Button(CCaptureSaveDlg::IDC_CAPTURE).isEnabled());
}

TEST_F(CaptureRunTest, EnablingFollowsTheConfiguration)
{
    struct Case
    {
        int button; // what the user presses
        int control;
        bool enabled;
    };
    auto on = [&](int id) { return save->Control(id)->isEnabled(); };
    // Named by this configuration: the name field, the folder and the format are open.
    EXPECT_TRUE(on(CCaptureSaveDlg::IDC_FILE_NAME));
    EXPECT_TRUE(on(CCaptureSaveDlg::IDC_FORMAT));
    EXPECT_FALSE(on(CCaptureSaveDlg::IDC_CONTINUOUS_CONFIG));
    const Case cases[] = {
        {CCaptureSaveDlg::IDC_CONTINUOUS, CCaptureSaveDlg::IDC_CONTINUOUS_CONFIG, true},
        {CCaptureSaveDlg::IDC_TIME_STAMP, CCaptureSaveDlg::IDC_FILE_NAME, false},
        {CCaptureSaveDlg::IDC_TIME_STAMP, CCaptureSaveDlg::IDC_FILE_NAME, true},
        {CCaptureSaveDlg::IDC_SAVE_DIALOG, CCaptureSaveDlg::IDC_PATH, false},
        {CCaptureSaveDlg::IDC_SAVE_DIALOG, CCaptureSaveDlg::IDC_CONTINUOUS_CONFIG, false},
        {CCaptureSaveDlg::IDC_SAVE_CONFIG, CCaptureSaveDlg::IDC_BROWSE, true},
    };
    for (const Case& c : cases) {
        ClickOn(save->Button(c.button));
        Pump();
        EXPECT_EQ(on(c.control), c.enabled) << c.button << " -> " << c.control;
    }
    EXPECT_FALSE(on(CCaptureSaveDlg::IDC_FRAMES)); // the sequence edit mode stays clear
}

TEST_F(CaptureRunTest, TheManagerHoldsTheOneConfiguration)
{
    // An edit here reaches the manager at once...
    CSkinEdit& name = save->Edit(CCaptureSaveDlg::IDC_FILE_NAME);
    name.setFocus();
    name.selectAll();
    QTest::keyClicks(&name, QStringLiteral("Slide"));
    ClickOn(save->Button(CCaptureSaveDlg::IDC_TIME_STAMP));
    CameraMgrParameter record;
    VlxCameraGetMgrParameter(&record);
    EXPECT_EQ(record.captureConfig.fileName, "Slide");
    EXPECT_EQ(record.captureConfig.timeStampNames, 1);

    // ...and what a parameter group stored there shows at the next reload.
    record.captureConfig.fileName = "Group";
    record.captureConfig.folder = "/group/";
    record.captureConfig.stillFormat = CAPTURE_FORMAT_TIF;
    record.captureConfig.continuous = 1;
    record.captureConfig.stopInSeconds = 1;
    VlxCameraSetCameraCaptureConfig(&record.captureConfig);
    page->ReloadCameraPanels();
    EXPECT_EQ(name.text(), QStringLiteral("Group"));
    EXPECT_EQ(save->Edit(CCaptureSaveDlg::IDC_PATH).text(), QStringLiteral("/group/"));
    EXPECT_EQ(save->FormatList().currentIndex(), 2);
    EXPECT_EQ(save->Button(CCaptureSaveDlg::IDC_CONTINUOUS).GetCheck(), 1);
    EXPECT_TRUE(save->Control(CCaptureSaveDlg::IDC_CONTINUOUS_CONFIG)->isEnabled());
    EXPECT_EQ(static_cast<QLabel*>(save->Control(CCaptureSaveDlg::IDC_STOP_MARK))->text(),
        QStringLiteral("S"));
}

TEST_F(CaptureRunTest, BrowsingKeepsOneTrailingSeparator)
{
    for (auto [chosen, shown] : {std::pair {"/", "/"}, {"/data/cells", "/data/cells/"}}) {
        save->SetFolderChooser([&](const QString&) { return QString::fromLatin1(chosen); });
        save->OnBrowse();
        EXPECT_EQ(save->Edit(CCaptureSaveDlg::IDC_PATH).text(), QString::fromLatin1(shown));
        EXPECT_EQ(save->Config().folder, shown);
    }
    save->SetFolderChooser([](const QString&) { return QString(); });
    save->OnBrowse();
    EXPECT_EQ(save->Config().folder, "/data/cells/");
}

// ---------------------------------------------------------------- continuous shooting

TEST_F(CaptureRunTest, ContinuousShootingOkStoresExactlyTheTwoNumbers)
{
    CameraMgrParameter record;
    VlxCameraGetMgrParameter(&record);
    CaptureConfig before = record.captureConfig;
    before.intervalMs = 3600000;
    before.frameCount = 12;
    before.fileName = "Kept";
    VlxCameraSetCameraCaptureConfig(&before);

    save->SetDialogPrepare([&](QDialog& dialog) {
        auto& shot = static_cast<CContinuousShotDlg&>(dialog);
        // Answered first, so a failed check below cannot leave the dialog open.
        QMetaObject::invokeMethod(&shot, &QDialog::accept, Qt::QueuedConnection);
        // 60 minutes, 0 seconds, 0 milliseconds, and back unchanged.
        EXPECT_EQ(shot.TimeEntry().GetValue(), 3600000u);
        ASSERT_NE(shot.TimeEntry().FieldEdit(0), nullptr);
        EXPECT_EQ(shot.TimeEntry().FieldEdit(0)->text(), QStringLiteral("60"));
        EXPECT_EQ(shot.FrameCountEdit().text(), QStringLiteral("12"));
        shot.FrameCountEdit().setText(QStringLiteral("40"));
    });
    save->OnContinuousConfig();

    VlxCameraGetMgrParameter(&record);
    CaptureConfig expected = before;
    expected.frameCount = 40;
    const CaptureConfig& after = record.captureConfig;
    EXPECT_EQ(after.intervalMs, 3600000);
    EXPECT_EQ(after.frameCount, 40);
    EXPECT_EQ(after.fileName, "Kept");
    EXPECT_EQ(after.format, expected.format);
    EXPECT_EQ(after.stopValue, expected.stopValue);
    EXPECT_EQ(after.codecFourcc, expected.codecFourcc);
    EXPECT_EQ(save->Config().frameCount, 40);
    EXPECT_EQ(save->Config().intervalMs, 3600000);
}

// OK with the frame field emptied (or holding a count outside 1..20000) stores nothing and
// keeps the dialog open with the count it opened with back in the field.
TEST_F(CaptureRunTest, ContinuousShootingRefusesAFrameCountOutsideItsRange)
{
    for (const int stored : {12, 0}) {
        SCOPED_TRACE(stored);
        StoreSequence(stored, 500);
        bool keptOpen = false;
        QString shownAfter;
        save->SetDialogPrepare([&](QDialog& dialog) {
            auto& shot = static_cast<CContinuousShotDlg&>(dialog);
            QMetaObject::invokeMethod(
                &shot,
                [&] {
                    if (stored > 0)
                        shot.FrameCountEdit().setText(QString());
                    shot.accept();
                    keptOpen = shot.isVisible() && shot.result() != QDialog::Accepted;
                    shownAfter = shot.FrameCountEdit().text();
                    shot.reject();
                },
                Qt::QueuedConnection);
        });
        save->OnContinuousConfig();
        EXPECT_TRUE(keptOpen);
        EXPECT_EQ(shownAfter, QString::number(std::max(stored, 1)));
        CameraMgrParameter record;
        VlxCameraGetMgrParameter(&record);
        EXPECT_EQ(record.captureConfig.frameCount, stored);
    }
}

TEST_F(CaptureRunTest, EscapeInContinuousShootingStoresNothing)
{
    StoreSequence(12, 500);
    const CaptureConfig panelBefore = save->Config();
    save->SetDialogPrepare([&](QDialog& dialog) {
        auto& shot = static_cast<CContinuousShotDlg&>(dialog);
        shot.FrameCountEdit().setText(QStringLiteral("99"));
        shot.TimeEntry().SetValue(2000);
        QMetaObject::invokeMethod(
            &shot,
            [&shot] {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(&shot, &escape);
            },
            Qt::QueuedConnection);
    });
    save->OnContinuousConfig();
    CameraMgrParameter record;
    VlxCameraGetMgrParameter(&record);
    EXPECT_EQ(record.captureConfig.frameCount, 12);
    EXPECT_EQ(record.captureConfig.intervalMs, 500);
    EXPECT_EQ(save->Config().frameCount, panelBefore.frameCount);
    EXPECT_EQ(save->Config().intervalMs, panelBefore.intervalMs);
}

// ---------------------------------------------------------------- progress and frame rate

TEST_F(CaptureRunTest, ProgressFollowsTheClockThroughExposureAndInterval)
{
    Play();
    VlxCameraSetAeState(0);
    VlxCameraSetExposureTimeMS(50000, 1);
    StoreSequence(3, 1000);
    CameraMgrParameter record;
    VlxCameraGetMgrParameter(&record);
    record.captureConfig.continuous = 1;
    VlxCameraSetCameraCaptureConfig(&record.captureConfig);

    SendMessage(progress->GetHandle(), WM_PROGRESS_START, 0, 0);
    const camera::ProgressPlan plan = progress->Plan();
    ASSERT_GT(plan.steps, 0);
    EXPECT_EQ(progress->Text().text(), QStringLiteral("0%"));
    clock.Advance(plan.periodMs * std::uint32_t(plan.steps) / 2 + plan.periodMs);
    EXPECT_GT(progress->Bar().GetPos(), 0);
    EXPECT_LT(progress->Bar().GetPos(), 100);
    clock.Advance(plan.periodMs * std::uint32_t(plan.steps));
    EXPECT_EQ(progress->Bar().GetPos(), 100);
    EXPECT_EQ(progress->Text().text(), QStringLiteral("100%"));

    // Between frames: "Interval", 100 steps of 10 ms for one second, then the next frame.
    SendMessage(progress->GetHandle(), WM_PROGRESS_STEP, 0, 0);
    EXPECT_EQ(progress->Text().text(), QStringLiteral("Interval"));
    EXPECT_EQ(progress->Plan(), (camera::ProgressPlan {100, 10, true}));
    clock.Advance(500);
    EXPECT_EQ(progress->Bar().GetPos(), 50);
    clock.Advance(500);
    EXPECT_EQ(progress->Text().text(), QStringLiteral("0%"));
    EXPECT_EQ(progress->Count(), 0);

    SendMessage(progress->GetHandle(), WM_PROGRESS_END, 0, 0);
    const int position = progress->Bar().GetPos();
    clock.Advance(5000);
    EXPECT_EQ(progress->Bar().GetPos(), position);
}

TEST_F(CaptureRunTest, FrameRateBarShowsTheRateAndRunsTheIndicator)
{
    Play();
    SendMessage(bar->GetHandle(), WM_FRAME_STATS, 1, 25000);
    EXPECT_EQ(bar->Label(CFrameRateDlg::IDC_FPS).text(), QStringLiteral("30.0 fps"));

    VlxCameraSetAeState(0);
    VlxCameraSetExposureTimeMS(150, 1);
    CameraCurParameter current;
    VlxCameraGetCurParameter(&current);
    const auto limit = std::uint32_t(current.exposureUs) / 15;
    SendMessage(bar->GetHandle(), WM_EXPOSURE_CHANGED, 0, 0);
    EXPECT_EQ(bar->Indicator().GetRangeMax(), int(limit + 1));
    EXPECT_EQ(bar->Indicator().GetPos(), 1);

    // Switched off, the position stays.
    clock.Advance(50);
    EXPECT_EQ(bar->Indicator().GetPos(), 1);
    ClickOn(bar->Button(CFrameRateDlg::IDC_INDICATOR));
    clock.Advance(30);
    EXPECT_EQ(bar->Indicator().GetPos(), std::min(4, int(limit + 1)));
    clock.Advance(100000);
    EXPECT_EQ(bar->Indicator().GetPos(), int(limit + 1));

    SendMessage(bar->GetHandle(), WM_CAMERA_STOPPED, 0, 0);
    SendMessage(bar->GetHandle(), WM_FRAME_STATS, 1, 0);
    clock.Advance(1000);
    EXPECT_EQ(bar->Indicator().GetPos(), 1);
}

TEST_F(CaptureRunTest, FrameRateBarButtonsFollowTheCamera)
{
    CSkinButton& play = bar->Button(CFrameRateDlg::IDC_PLAY);
    CSkinButton& capture = bar->Button(CFrameRateDlg::IDC_CAPTURE);
    EXPECT_TRUE(play.isEnabled()); // a camera is chosen, stopped
    EXPECT_EQ(play.text(), LoadString(IDS_PLAY));
    EXPECT_FALSE(capture.isEnabled());
    ClickOn(play);
    EXPECT_EQ(play.text(), LoadString(IDS_STOP));
    EXPECT_TRUE(capture.isEnabled());
    ClickOn(play);
    EXPECT_FALSE(capture.isEnabled());

    VlxSimReset({"none", false, true, {}});
    bar->UpdateCameraState();
    EXPECT_FALSE(play.isEnabled());
    EXPECT_EQ(play.text(), LoadString(IDS_PLAY));
    EXPECT_FALSE(capture.isEnabled());
}

TEST_F(CaptureRunTest, RecordingSettingsOkReachesThePanelAndCancelDoesNot)
{
    StoreRecording(30, false, false);
    const CaptureConfig before = save->Config();
    save->SetDialogPrepare([&](QDialog& dialog) {
        QMetaObject::invokeMethod(&dialog, &QDialog::reject, Qt::QueuedConnection);
    });
    save->OnRecordConfig();
    EXPECT_EQ(save->Config().stopValue, before.stopValue);
    EXPECT_EQ(save->Config().codecFourcc, before.codecFourcc);

    std::int32_t shown = 0;
    CaptureConfig chosen;
    save->SetDialogPrepare([&](QDialog& dialog) {
        auto& settings = static_cast<CRecordConfigDlg&>(dialog);
        shown = settings.GetSelectedFourcc();
        chosen = settings.Config();
        QMetaObject::invokeMethod(&dialog, &QDialog::accept, Qt::QueuedConnection);
    });
    save->OnRecordConfig();
    EXPECT_EQ(save->Config().codecFourcc, shown);
    EXPECT_EQ(save->Config().stopValue, chosen.stopValue);
    EXPECT_EQ(save->Config().stopInSeconds, chosen.stopInSeconds);
    EXPECT_EQ(save->Config().manualStop, chosen.manualStop);
    EXPECT_EQ(save->Config().fileName, before.fileName);
    auto* stop = static_cast<CSkinNumberEdit*>(save->Control(CCaptureSaveDlg::IDC_STOP_VALUE));
    EXPECT_EQ(stop->text(), QString::number(chosen.stopValue));
}

} // namespace
