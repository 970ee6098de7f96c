// Scenarios of the capture settings: what the recording settings show is what a recording
// uses, a recording holds the frames from the press of Video on, "Use File Save Dialog"
// asks for each still's name in the capture folder, a still that cannot be written is told
// with its file and reason, the texts of the left pane fit their controls, and the user's
// workflows with timed sequences, every offered encoder and the recording's stop rule, each
// checked by an outside reader of the files.
#include "CameraSteps.h"
#include "CaptureSettingSteps.h"
#include "Scenario.h"

#include "app/TitleBarDlg.h"
#include "browse/ThumbnailListCtrl.h"
#include "browse/ThumbnailStripDlg.h"
#include "camera/CameraPanelDlg.h"
#include "camera/CapturePageDlg.h"
#include "camera/CaptureSaveDlg.h"
#include "camera/ContinuousShotDlg.h"
#include "camera/ExposureDlg.h"
#include "camera/FrameRateDlg.h"
#include "camera/ManagerReads.h"
#include "camera/RecordConfigDlg.h"
#include "controls/PanelHeaderDlg.h"
#include "controls/SkinButton.h"
#include "controls/SkinComboBox.h"
#include "controls/SkinSlider.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceFiles.h"
#include "platform/video/FfmpegEncoders.h"
#include "platform/video/VideoEncoderCatalogue.h"
#include "resources/ResourceIds.h"
#include "support/Ffprobe.h"
#include "support/FileLimits.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

namespace {

using scenario::Input;
using scenario::Step;
using namespace scenario::steps;

// The codec an outside reader finds in a recording made with the encoder the recording
// settings list as `entry`.
std::string CodecOfEntry(const QString& entry)
{
    for (const video::ListedEncoder& listed :
        video::ListRecordableEncoders(video::MachineEncoderCatalogue()))
        if (QString::fromStdString(listed.description) == entry)
            return video::CodecNameOf(listed.fourcc);
    return "rawvideo";
}

// A program just started: nothing set yet in the recording settings.
class FreshRecordingScenario : public scenario::ScenarioSuite
{
public:
    static void SetUpTestSuite() { StartProgram({.cameras = "colour"}); }
};

TEST_F(FreshRecordingScenario, VideoRecordsWithTheCompressorTheRecordingSettingsShow)
{
    const std::filesystem::path folder = TheProgram().CaptureFolder();
    ASSERT_TRUE(OpenSection(LoadString(IDS_SECTION_FILE_SAVE)));

    Step(QStringLiteral("press Video before the recording settings were ever opened"));
    ProbedVideo probed;
    ASSERT_TRUE(RecordAndProbe(folder, probed));

    Step(QStringLiteral("open Rec Config and read the compressor it shows"));
    QString shown;
    ASSERT_TRUE(WithRecordingSettings(TheProgram().Answers(), [&shown](QWidget&) {
        shown = scenario::ShownText(RecordingSetting(CRecordConfigDlg::IDC_CODEC_LIST));
        return Input::Key(Qt::Key_Escape);
    }));
    EXPECT_EQ(probed.codec, CodecOfEntry(shown))
        << "the recording settings show \"" << shown.toStdString() << "\"";
}

TEST_F(FreshRecordingScenario, RecordingHoldsTheFramesFromThePressOfVideoOn)
{
    const std::filesystem::path folder = TheProgram().CaptureFolder();
    ASSERT_TRUE(OpenSection(LoadString(IDS_SECTION_FILE_SAVE)));
    auto* video = Input::Find<CSkinButton>(FileSave(CCaptureSaveDlg::IDC_VIDEO));
    ASSERT_NE(video, nullptr);

    Step(QStringLiteral("set the recording to stop by hand"));
    ASSERT_TRUE(WithRecordingSettings(TheProgram().Answers(), [](QWidget&) {
        return Input::Click(RecordingSetting(CRecordConfigDlg::IDC_MANUAL))
            && Input::Click(RecordingSetting(IDOK));
    }));

    // 80 ms a frame: 12.5 of the camera's 30 frames a second, as on the user's machine.
    constexpr std::uint32_t kFrameMs = 80;
    Step(QStringLiteral("make the machine too busy for the camera"));
    SetFrameCost(kFrameMs);
    const auto idle = qScopeGuard([] { SetFrameCost(0); });

    Step(QStringLiteral("press Video, let the camera deliver 70 frames, press Stop"));
    const std::set<std::filesystem::path> before = FilesIn(folder);
    ASSERT_TRUE(Input::Click(video));
    const std::uint64_t atVideo = FramesDelivered();
    const std::uint64_t videoMs = CameraClockMs();
    ASSERT_TRUE(scenario::WaitUntil([atVideo] { return FramesDelivered() >= atVideo + 70; },
        QStringLiteral("70 frames after the press of Video")));
    ASSERT_TRUE(Input::Click(video));
    const std::uint64_t atStop = FramesDelivered();
    const std::uint64_t stopMs = CameraClockMs();
    ASSERT_TRUE(WaitForRunEnd());

    Step(QStringLiteral("read the recording with ffprobe: its frames and how long it plays"));
    std::filesystem::path file;
    ASSERT_TRUE(WaitForNewFile(folder, before, QStringLiteral(".avi"), file));
    const ProbedVideo probed = Ffprobe(file);
    ASSERT_TRUE(probed.ok) << file;
    const int delivered = int(atStop - atVideo);
    EXPECT_LE(std::abs(probed.frames - delivered), 1)
        << probed.frames << " frames in the file, " << delivered
        << " delivered between Video and Stop";
    // A player shows the recording over the time between the presses, give or take the
    // frames taken at them.
    const double betweenPressesMs = double(stopMs - videoMs);
    EXPECT_NEAR(probed.duration * 1000.0, betweenPressesMs, 2.0 * kFrameMs)
        << "the file plays " << probed.duration << " s at " << probed.frameRate << " fps; "
        << betweenPressesMs / 1000.0 << " s passed between Video and Stop";
}

// One program for the File Save section's scenarios; each leaves it on the Capture tab with
// the camera playing and the section's settings as it found them.
class FileSaveScenario : public scenario::ScenarioSuite
{
public:
    static void SetUpTestSuite() { StartProgram({.cameras = "colour"}); }
};

TEST_F(FileSaveScenario, UseFileSaveDialogAsksForTheNameOfEachStill)
{
    const std::filesystem::path folder = TheProgram().CaptureFolder();
    const QSize captureSize = ResolutionShown(CCameraPanelDlg::IDC_CAPTURE_LIST);
    auto* capture = Input::Find<CSkinButton>(FrameRateBar(CFrameRateDlg::IDC_CAPTURE));
    auto* path = Input::Find(FileSave(CCaptureSaveDlg::IDC_PATH));
    auto* strip = Input::Find<CThumbnailStripDlg>(QString::number(CThumbnailStripDlg::IDD));
    ASSERT_TRUE(capture != nullptr && path != nullptr && strip != nullptr);
    ASSERT_TRUE(OpenSection(LoadString(IDS_SECTION_FILE_SAVE)));
    const QString pathShown = scenario::ShownText(path);

    Step(QStringLiteral("choose Use File Save Dialog"));
    ASSERT_TRUE(Input::Click(Input::Find(FileSave(CCaptureSaveDlg::IDC_SAVE_DIALOG))));
    ASSERT_TRUE(
        scenario::WaitUntil([] { return camera::ReadRecord().captureConfig.useSaveDialog != 0; },
            QStringLiteral("the manager to hold the save dialog's choice")));

    Step(QStringLiteral("press Capture and cancel the save dialog"));
    const std::set<std::filesystem::path> before = FilesIn(folder);
    QString offered;
    ExpectSaveDialogCancelled(TheProgram().Answers(), &offered);
    ASSERT_TRUE(Input::Click(capture));
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
    EXPECT_TRUE(offered.startsWith(QString::fromStdString(folder.string())))
        << "the dialog offered " << offered.toStdString();
    ASSERT_TRUE(WaitForRunEnd());
    for (int round = 0; round < 10; ++round)
        scenario::Round();
    EXPECT_EQ(FilesIn(folder), before) << "a cancelled save wrote a file";

    // Each press asks again; the name's extension chooses the format.
    const std::filesystem::path chosen = TheProgram().EnvironmentFolder() / "chosen";
    std::filesystem::create_directories(chosen);
    for (const char* name : {"cells.tif", "stained cells.jpg"}) {
        const std::filesystem::path target = chosen / name;
        Step(QStringLiteral("press Capture and save as %1").arg(QString::fromUtf8(name)));
        TheProgram().Answers().ExpectFileDialog(QString::fromStdString(target.string()));
        ASSERT_TRUE(Input::Click(capture));
        ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
        ASSERT_TRUE(scenario::WaitForFile(target));
        ASSERT_TRUE(WaitForRunEnd());
        EXPECT_EQ(StillSize(target, captureSize), captureSize) << target;
        EXPECT_TRUE(scenario::WaitUntil(
            [&] {
                std::vector<QString> listed;
                strip->GetList().CopyFilesTo(listed);
                return std::find(
                           listed.begin(), listed.end(), QString::fromStdString(target.string()))
                    != listed.end();
            },
            QStringLiteral("the strip to list %1").arg(QString::fromStdString(target.string()))));
    }
    EXPECT_EQ(FilesIn(folder), before) << "the capture folder got a file besides the chosen ones";
    EXPECT_EQ(FilesIn(chosen).size(), 2u);

    Step(QStringLiteral("back to Use File Save Config: the section's folder is as it was"));
    ASSERT_TRUE(Input::Click(Input::Find(FileSave(CCaptureSaveDlg::IDC_SAVE_CONFIG))));
    ASSERT_TRUE(
        scenario::WaitUntil([] { return camera::ReadRecord().captureConfig.useSaveDialog == 0; },
            QStringLiteral("the manager to name captures by the section again")));
    EXPECT_EQ(scenario::ShownText(path), pathShown);
    EXPECT_EQ(TheProgram().CaptureFolder(), folder);
    EXPECT_TRUE(CloseSection(LoadString(IDS_SECTION_FILE_SAVE)));
}

TEST_F(FileSaveScenario, UseFileSaveDialogOpensInTheCaptureFolderBeforeItsFirstCapture)
{
    const std::filesystem::path folder = TheProgram().CaptureFolder();
    const std::filesystem::path working = std::filesystem::current_path();
    const QSize captureSize = ResolutionShown(CCameraPanelDlg::IDC_CAPTURE_LIST);
    auto* capture = Input::Find<CSkinButton>(FrameRateBar(CFrameRateDlg::IDC_CAPTURE));
    ASSERT_NE(capture, nullptr);

    Step(QStringLiteral("a home whose capture folder was never made"));
    // What earlier scenarios captured waits beside it and comes back at the end.
    const std::filesystem::path kept = folder.string() + ".kept";
    if (std::filesystem::exists(folder))
        std::filesystem::rename(folder, kept);
    const auto restore = qScopeGuard([&] {
        if (std::filesystem::exists(kept)) {
            std::filesystem::remove_all(folder);
            std::filesystem::rename(kept, folder);
        }
    });
    ASSERT_FALSE(std::filesystem::exists(folder));

    Step(QStringLiteral("choose Use File Save Dialog"));
    ASSERT_TRUE(OpenSection(LoadString(IDS_SECTION_FILE_SAVE)));
    ASSERT_TRUE(Input::Click(Input::Find(FileSave(CCaptureSaveDlg::IDC_SAVE_DIALOG))));
    ASSERT_TRUE(
        scenario::WaitUntil([] { return camera::ReadRecord().captureConfig.useSaveDialog != 0; },
            QStringLiteral("the manager to hold the save dialog's choice")));

    Step(QStringLiteral("press Capture and take the offered name with Enter"));
    const std::set<std::filesystem::path> inWorking = FilesIn(working);
    QString shown;
    TheProgram().Answers().Expect(
        QStringLiteral("the save dialog, to take its offer"), [&shown](QWidget& modal) {
            auto* dialog = qobject_cast<QFileDialog*>(&modal);
            auto* name
                = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
            if (name == nullptr) {
                ADD_FAILURE() << "expected the save dialog, but "
                              << Input::Describe(&modal).toStdString() << " came";
                return false;
            }
            shown = dialog->directory().absolutePath();
            return Input::Click(name) && Input::Key(Qt::Key_Return);
        });
    ASSERT_TRUE(Input::Click(capture));
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
    EXPECT_EQ(shown.toStdString(), folder.string()) << "the dialog showed another folder";
    ASSERT_TRUE(WaitForRunEnd());

    Step(QStringLiteral("the still is in the capture folder, and nothing in the working one"));
    std::set<std::filesystem::path> strays;
    for (const std::filesystem::path& file : FilesIn(working))
        if (!inWorking.contains(file))
            strays.insert(file);
    for (const std::filesystem::path& stray : strays)
        std::filesystem::remove(stray);
    EXPECT_TRUE(strays.empty()) << "the still went to " << *strays.begin();
    std::filesystem::path still;
    EXPECT_TRUE(scenario::WaitUntil(
        [&] {
            const std::set<std::filesystem::path> files = FilesIn(folder);
            still = files.size() == 1 ? *files.begin() : std::filesystem::path();
            return !still.empty();
        },
        QStringLiteral("the still in %1").arg(QString::fromStdString(folder.string()))));
    if (!still.empty() && scenario::WaitForFile(still)) {
        EXPECT_EQ(StillSize(still, captureSize), captureSize) << still;
    }

    Step(QStringLiteral("back to Use File Save Config"));
    ASSERT_TRUE(Input::Click(Input::Find(FileSave(CCaptureSaveDlg::IDC_SAVE_CONFIG))));
    ASSERT_TRUE(
        scenario::WaitUntil([] { return camera::ReadRecord().captureConfig.useSaveDialog == 0; },
            QStringLiteral("the manager to name captures by the section again")));
    EXPECT_TRUE(CloseSection(LoadString(IDS_SECTION_FILE_SAVE)));
}

// Every regular file under `root` with its size and time of its last change.
std::map<std::filesystem::path, std::pair<std::uintmax_t, std::filesystem::file_time_type>>
FilesUnder(const std::filesystem::path& root)
{
    std::map<std::filesystem::path, std::pair<std::uintmax_t, std::filesystem::file_time_type>>
        files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[entry.path()] = {entry.file_size(), entry.last_write_time()};
    return files;
}

// A still that cannot be written is told at once with the file it was to get and the
// system's reason, and leaves nothing behind: no part of it, no earlier picture touched.
// Both ways fail for root too, whom permissions never stop.
TEST_F(FileSaveScenario, AStillThatCannotBeWrittenIsToldWithItsFileAndReason)
{
    namespace fs = std::filesystem;
    const fs::path original = TheProgram().CaptureFolder();
    auto* capture = Input::Find<CSkinButton>(FrameRateBar(CFrameRateDlg::IDC_CAPTURE));
    auto* format = Input::Find<CSkinComboBox>(FileSave(CCaptureSaveDlg::IDC_FORMAT));
    ASSERT_TRUE(capture != nullptr && format != nullptr);
    ASSERT_TRUE(OpenSection(LoadString(IDS_SECTION_FILE_SAVE)));
    const QString formatShown = scenario::ShownText(format);
    const auto restore = qScopeGuard([&] {
        EXPECT_TRUE(Input::Choose(format, formatShown));
        // The chooser takes only a folder that exists; nothing may have been captured yet.
        fs::create_directories(original);
        EXPECT_TRUE(ChooseCaptureFolder(TheProgram().Answers(), original));
        EXPECT_TRUE(CloseSection(LoadString(IDS_SECTION_FILE_SAVE)));
    });
    ASSERT_TRUE(Input::Choose(format, QStringLiteral(".bmp")));

    enum class Cause
    {
        // The folder stays as it was chosen, but where its parent was is now a file.
        ParentIsAFile,
        // A file size limit refuses writes past it as a full disk does.
        FullDisk,
    };
    struct Failure
    {
        const char* what;
        Cause cause;
        int error; // the reason the window is to give
        const char* failed; // the still the run could not write
    };
    const Failure failures[] = {
        {"the folder's parent is replaced by a file", Cause::ParentIsAFile, ENOTDIR,
            "Image_0001.bmp"},
        {"the disk is full", Cause::FullDisk, EFBIG, "Image_0003.bmp"},
    };
    for (const Failure& failure : failures) {
        const QString what = QString::fromLatin1(failure.what);
        const fs::path place = TheProgram().EnvironmentFolder() / "failing" / failure.what;
        const fs::path box = place / "box";
        const fs::path folder = box / "Stills";
        Step(QStringLiteral("%1: choose a folder of its own, capture two stills").arg(what));
        fs::create_directories(folder);
        ASSERT_TRUE(ChooseCaptureFolder(TheProgram().Answers(), folder));
        for (const char* name : {"Image_0001.bmp", "Image_0002.bmp"}) {
            ASSERT_TRUE(Input::Click(capture));
            ASSERT_TRUE(scenario::WaitForFile(folder / name));
            ASSERT_TRUE(WaitForRunEnd());
        }

        Step(QStringLiteral("%1, then press Capture").arg(what));
        std::optional<test_support::ScopedFileSizeLimit> full;
        if (failure.cause == Cause::ParentIsAFile) {
            fs::rename(box, place / "box.kept");
            std::ofstream(box) << "a file where the folder was";
        }
        const auto before = FilesUnder(place);
        if (failure.cause == Cause::FullDisk) {
            full.emplace(64 * 1024);
            ASSERT_TRUE(full->Active());
        }
        TheProgram().Answers().ExpectMessageBox(
            LoadString(IDS_CAPTURE_SAVE_FAILED)
                .arg(QString::fromStdString((folder / failure.failed).string()),
                    QString::fromStdString(std::generic_category().message(failure.error))),
            QMessageBox::Ok);
        ASSERT_TRUE(Input::Click(capture));
        const bool told = TheProgram().Answers().WaitAnswered();
        full.reset();
        if (!told)
            TheProgram().Answers().DropUnanswered();
        EXPECT_TRUE(told) << what.toStdString() << ": the window did not tell which still failed";
        ASSERT_TRUE(WaitForRunEnd());
        EXPECT_EQ(FilesUnder(place), before) << what.toStdString() << ": something was written";
    }
}

// One program for the user's recording and sequence workflows, each checked in the files
// by an outside reader.
class CaptureWorkflowScenario : public scenario::ScenarioSuite
{
public:
    static void SetUpTestSuite() { StartProgram({.cameras = "colour"}); }
};

// Sets the recording settings to stop after `frames` frames (the unit the program starts
// with) with the encoder `entry`.
bool RecordWith(scenario::Modals& answers, const QString& entry, int frames)
{
    return WithRecordingSettings(answers, [&](QWidget&) {
        return Input::Choose(Input::Find<QComboBox>(scenario::Input::Path(
                                 CRecordConfigDlg::IDD, CRecordConfigDlg::IDC_CODEC_LIST)),
                   entry)
            && Input::Click(RecordingSetting(CRecordConfigDlg::IDC_AUTO))
            && TypeInto(RecordingSetting(CRecordConfigDlg::IDC_STOP_VALUE), QString::number(frames))
            && Input::Click(RecordingSetting(IDOK));
    });
}

TEST_F(CaptureWorkflowScenario, EveryOfferedEncoderRecordsAVideoAPlayerReads)
{
    const std::filesystem::path folder = TheProgram().CaptureFolder();
    const QSize previewSize = ResolutionShown(CCameraPanelDlg::IDC_PREVIEW_LIST);
    ASSERT_TRUE(OpenSection(LoadString(IDS_SECTION_FILE_SAVE)));
    QStringList entries;
    for (const video::ListedEncoder& listed :
        video::ListRecordableEncoders(video::MachineEncoderCatalogue()))
        entries << QString::fromStdString(listed.description);
    entries << QStringLiteral("No Compressor");

    constexpr int kFrames = 12;
    for (const QString& entry : entries) {
        Step(QStringLiteral("record %1 frames with %2").arg(kFrames).arg(entry));
        ASSERT_TRUE(RecordWith(TheProgram().Answers(), entry, kFrames));
        ProbedVideo probed;
        ASSERT_TRUE(RecordAndProbe(folder, probed));
        EXPECT_EQ(probed.codec, CodecOfEntry(entry)) << entry.toStdString();
        EXPECT_EQ(QSize(probed.width, probed.height), previewSize) << entry.toStdString();
        EXPECT_EQ(probed.frames, kFrames) << entry.toStdString();
    }
    EXPECT_TRUE(CloseSection(LoadString(IDS_SECTION_FILE_SAVE)));
}

TEST_F(CaptureWorkflowScenario, RecordingSettingsTakeEffectAndCancelKeepsThem)
{
    const std::filesystem::path folder = TheProgram().CaptureFolder();
    ASSERT_TRUE(OpenSection(LoadString(IDS_SECTION_FILE_SAVE)));
    const std::vector<video::ListedEncoder> listed
        = video::ListRecordableEncoders(video::MachineEncoderCatalogue());
    const QString chosen = listed.empty() ? QStringLiteral("No Compressor")
                                          : QString::fromStdString(listed.back().description);

    Step(QStringLiteral("choose %1, stop after 7 frames").arg(chosen));
    ASSERT_TRUE(RecordWith(TheProgram().Answers(), chosen, 7));

    Step(QStringLiteral("change everything, then leave with Escape"));
    ASSERT_TRUE(WithRecordingSettings(TheProgram().Answers(), [](QWidget&) {
        return Input::Choose(Input::Find<QComboBox>(scenario::Input::Path(
                                 CRecordConfigDlg::IDD, CRecordConfigDlg::IDC_CODEC_LIST)),
                   QStringLiteral("No Compressor"))
            && TypeInto(RecordingSetting(CRecordConfigDlg::IDC_STOP_VALUE), QStringLiteral("3"))
            && Input::Click(RecordingSetting(CRecordConfigDlg::IDC_MANUAL))
            && Input::Key(Qt::Key_Escape);
    }));

    Step(QStringLiteral("the dialog shows what OK stored"));
    ASSERT_TRUE(WithRecordingSettings(TheProgram().Answers(), [&](QWidget&) {
        EXPECT_EQ(scenario::ShownText(RecordingSetting(CRecordConfigDlg::IDC_CODEC_LIST)), chosen);
        EXPECT_EQ(scenario::ShownText(RecordingSetting(CRecordConfigDlg::IDC_STOP_VALUE)),
            QStringLiteral("7"));
        return Input::Key(Qt::Key_Escape);
    }));

    Step(QStringLiteral("Video records 7 frames with the chosen encoder"));
    ProbedVideo probed;
    ASSERT_TRUE(RecordAndProbe(folder, probed));
    EXPECT_EQ(probed.codec, CodecOfEntry(chosen));
    EXPECT_EQ(probed.frames, 7);
    EXPECT_TRUE(CloseSection(LoadString(IDS_SECTION_FILE_SAVE)));
}

TEST_F(CaptureWorkflowScenario, TimedSequenceWritesEachFrameInOrder)
{
    const std::filesystem::path folder = TheProgram().CaptureFolder();
    const QSize captureSize = ResolutionShown(CCameraPanelDlg::IDC_CAPTURE_LIST);
    auto* capture = Input::Find<CSkinButton>(FrameRateBar(CFrameRateDlg::IDC_CAPTURE));
    ASSERT_NE(capture, nullptr);
    ASSERT_TRUE(OpenSection(LoadString(IDS_SECTION_FILE_SAVE)));

    constexpr int kFrames = 4;
    Step(QStringLiteral("tick Continuous Shooting and set %1 frames in its Config").arg(kFrames));
    ASSERT_TRUE(Input::Click(Input::Find(FileSave(CCaptureSaveDlg::IDC_CONTINUOUS))));
    TheProgram().Answers().Expect(
        QStringLiteral("the continuous shooting settings"), [](QWidget& dialog) {
            return dialog.objectName() == QString::number(CContinuousShotDlg::IDD)
                && TypeInto(Input::Find(Input::Path(
                                CContinuousShotDlg::IDD, CContinuousShotDlg::IDC_FRAMES)),
                    QString::number(kFrames))
                && Input::Key(Qt::Key_Return);
        });
    ASSERT_TRUE(Input::Click(Input::Find(FileSave(CCaptureSaveDlg::IDC_CONTINUOUS_CONFIG))));
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());

    Step(QStringLiteral("press Capture and wait for the sequence"));
    const std::set<std::filesystem::path> before = FilesIn(folder);
    ASSERT_TRUE(Input::Click(capture));
    std::vector<std::filesystem::path> written;
    ASSERT_TRUE(scenario::WaitUntil(
        [&] {
            written.clear();
            for (const std::filesystem::path& file : FilesIn(folder))
                if (!before.contains(file))
                    written.push_back(file);
            return int(written.size()) == kFrames;
        },
        QStringLiteral("%1 new files").arg(kFrames)));
    ASSERT_TRUE(WaitForRunEnd());

    Step(QStringLiteral("read each file back; their numbers follow each other"));
    std::sort(written.begin(), written.end());
    int previous = -1;
    for (const std::filesystem::path& file : written) {
        ASSERT_TRUE(scenario::WaitForFile(file));
        EXPECT_EQ(StillSize(file, captureSize), captureSize) << file;
        const std::string stem = file.stem().string();
        const int number = std::atoi(stem.substr(stem.rfind('_') + 1).c_str());
        if (previous >= 0) {
            EXPECT_EQ(number, previous + 1) << file;
        }
        previous = number;
    }

    Step(QStringLiteral("untick Continuous Shooting"));
    ASSERT_TRUE(Input::Click(Input::Find(FileSave(CCaptureSaveDlg::IDC_CONTINUOUS))));
    EXPECT_TRUE(CloseSection(LoadString(IDS_SECTION_FILE_SAVE)));
}

// The left pane as a camera with a long name shows it.
class TextFitScenario : public scenario::ScenarioSuite
{
public:
    static void SetUpTestSuite() { StartProgram({.cameras = "mono"}); }
};

TEST_F(TextFitScenario, EveryTextOfTheLeftPaneFitsItsControl)
{
    QStringList faults;
    const auto check = [&faults](const QWidget* root, const QString& where) {
        QStringList found;
        // Painting keeps the tooltips of cut texts; a few rounds let it catch up.
        (void)scenario::WaitUntil(
            [&] {
                found = TextsThatDoNotFit(root);
                return found.isEmpty();
            },
            QStringLiteral("every text of %1 to fit").arg(where),
            [&] { return found.join(QStringLiteral("\n    ")); }, std::chrono::seconds(2));
        faults += found;
    };

    Step(QStringLiteral("the caption bar's camera name and the frame-rate bar"));
    check(Input::Find(QStringLiteral("captionBar")), QStringLiteral("the caption bar"));
    check(Input::Find(QString::number(CFrameRateDlg::IDD)), QStringLiteral("the frame-rate bar"));

    auto* page = Input::Find<CCapturePageDlg>(QString::number(CCapturePageDlg::IDD));
    ASSERT_NE(page, nullptr);
    for (int index = 0; index < page->SectionCount(); ++index) {
        CPanelHeaderDlg* header = page->Section(index);
        const QString title = header->objectName();
        if (!header->GetToggleButton()->isVisible())
            continue;
        Step(QStringLiteral("open the section \"%1\"").arg(title));
        ASSERT_TRUE(OpenSection(title));
        check(header, title);
        ASSERT_TRUE(CloseSection(title));
    }

    // Update's caption grows a mark while a long exposure waits for it.
    const QString exposure = LoadString(IDS_SECTION_EXPOSURE_CONTROL);
    Step(QStringLiteral("tick Extend and move the exposure: a change waits for Update"));
    const bool wasAuto = camera::ReadCurrent().autoExposure != 0;
    const auto inExposure
        = [](int id) { return Input::Find<CSkinButton>(Input::Path(CExposureDlg::IDD, id)); };
    CSkinButton* extend = inExposure(CExposureDlg::IDC_EXTEND);
    CSkinButton* update = inExposure(CExposureDlg::IDC_UPDATE);
    auto* slider
        = Input::Find<CSkinSlider>(Input::Path(CExposureDlg::IDD, CExposureDlg::IDC_EXPOSURE));
    ASSERT_TRUE(extend != nullptr && update != nullptr && slider != nullptr);
    ASSERT_TRUE(ChooseExposure(true));
    ASSERT_TRUE(Input::Click(extend));
    ASSERT_TRUE(scenario::WaitUntil([] { return camera::ReadRecord().longExposure != 0; },
        QStringLiteral("long exposure to come on")));
    ASSERT_TRUE(DragSlider(slider, slider->width() / 3));
    ASSERT_TRUE(scenario::WaitUntil([update] { return update->text().endsWith(QLatin1Char('?')); },
        QStringLiteral("Update to mark the change waiting for it")));
    for (int index = 0; index < page->SectionCount(); ++index)
        if (page->Section(index)->objectName() == exposure)
            check(page->Section(index), QStringLiteral("%1 with a change waiting").arg(exposure));

    Step(QStringLiteral("press Update, untick Extend and go back to the exposure mode it had"));
    ASSERT_TRUE(Input::Click(update));
    ASSERT_TRUE(Input::Click(extend));
    ASSERT_TRUE(scenario::WaitUntil([] { return camera::ReadRecord().longExposure == 0; },
        QStringLiteral("long exposure to go off")));
    ASSERT_TRUE(ChooseExposure(!wasAuto));
    ASSERT_TRUE(CloseSection(exposure));

    Step(QStringLiteral("the recording settings"));
    ASSERT_TRUE(OpenSection(LoadString(IDS_SECTION_FILE_SAVE)));
    ASSERT_TRUE(WithRecordingSettings(TheProgram().Answers(), [&](QWidget& dialog) {
        check(&dialog, QStringLiteral("the recording settings"));
        return Input::Key(Qt::Key_Escape);
    }));
    EXPECT_TRUE(CloseSection(LoadString(IDS_SECTION_FILE_SAVE)));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n")).toStdString();
}

} // namespace
