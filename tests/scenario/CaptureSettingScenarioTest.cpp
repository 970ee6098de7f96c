// Scenarios of the capture settings: "Use File Save Dialog" asks for each still's name in
// the capture folder, a still that cannot be written is told with its file and reason, the
// texts of the Capture page and of the windows it opens show whole, and the user's workflows
// with every offered encoder (first the one the recording settings show before any is
// chosen), a recording stopped by hand, the recording's settings and timed sequences, each
// checked by an outside reader of the files.
#include "CameraSteps.h"
#include "CaptureSettingSteps.h"
#include "PictureSteps.h"
#include "Scenario.h"

#include "app/TitleBarDlg.h"
#include "browse/ThumbnailListCtrl.h"
#include "browse/ThumbnailStripDlg.h"
#include "camera/CameraPanelDlg.h"
#include "camera/CapturePageDlg.h"
#include "camera/CaptureProgressDlg.h"
#include "camera/CaptureSaveDlg.h"
#include "camera/ContinuousShotDlg.h"
#include "camera/ExposureDlg.h"
#include "camera/FluoWizardDlg.h"
#include "camera/FrameRateDlg.h"
#include "camera/ManagerReads.h"
#include "camera/ParamGroupDlg.h"
#include "camera/RecordConfigDlg.h"
#include "camera/WhiteBalanceWizardDlg.h"
#include "controls/PanelHeaderDlg.h"
#include "controls/SkinButton.h"
#include "controls/SkinComboBox.h"
#include "controls/SkinNumberEdit.h"
#include "controls/SkinSlider.h"
#include "controls/TimeSpanEdit.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceFiles.h"
#include "platform/video/FfmpegEncoders.h"
#include "resources/ResourceIds.h"
#include "support/Ffprobe.h"
#include "support/FileLimits.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QWindow>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <functional>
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
// settings list as `entry`: none for "No Compressor", else the one the handler code at the
// entry's end ("... (MJPG)") stands for in an AVI file. Empty, with the test failed, for an
// entry that names no handler code.
std::string CodecOfEntry(const QString& entry)
{
    if (entry == QStringLiteral("No Compressor"))
        return "rawvideo";
    const QRegularExpressionMatch code
        = QRegularExpression(QStringLiteral("\\((.{4})\\)$")).match(entry);
    if (!code.hasMatch() || code.captured(1).toLatin1().size() != 4) {
        ADD_FAILURE() << "the recording settings list \"" << entry.toStdString()
                      << "\", which names no handler code";
        return {};
    }
    const QByteArray c = code.captured(1).toLatin1();
    return video::CodecNameOf(
        std::int32_t(std::uint32_t(std::uint8_t(c[0])) | std::uint32_t(std::uint8_t(c[1])) << 8
            | std::uint32_t(std::uint8_t(c[2])) << 16 | std::uint32_t(std::uint8_t(c[3])) << 24));
}

// The compressor list of the recording settings, as a user sees it when Rec Config opens:
// its entries, and the one it shows.
struct OfferedEncoders
{
    QStringList entries;
    QString shown;
};

[[nodiscard]] bool ReadOfferedEncoders(scenario::Modals& answers, OfferedEncoders& offered)
{
    return WithRecordingSettings(answers, [&offered](QWidget&) {
        const auto* list
            = dynamic_cast<const QComboBox*>(RecordingSetting(CRecordConfigDlg::IDC_CODEC_LIST));
        if (list == nullptr)
            return false;
        offered.entries.clear();
        for (int i = 0; i < list->count(); ++i)
            offered.entries << list->itemText(i);
        offered.shown = scenario::ShownText(list);
        return Input::Key(Qt::Key_Escape);
    });
}

// One program for the File Save section's scenarios; each leaves it on the Capture tab with
// the camera playing and the section's settings as it found them. The capture folder
// exists, as it does once a first capture or recording has made it.
class FileSaveScenario : public scenario::ScenarioSuite
{
public:
    static void SetUpTestSuite()
    {
        std::filesystem::create_directories(scenario::steps::StartFolder());
        StartProgram({.cameras = "colour"});
    }
};

TEST_F(FileSaveScenario, UseFileSaveDialogAsksForTheNameOfEachStill)
{
    const std::filesystem::path folder = TheProgram().CaptureFolder();
    const QSize captureSize = ResolutionShown(CCameraPanelDlg::IDC_CAPTURE_LIST);
    auto* capture = Input::Find<CSkinButton>(FrameRateBar(CFrameRateDlg::IDC_CAPTURE));
    auto* path = Input::Find(FileSave(CCaptureSaveDlg::IDC_PATH));
    ASSERT_TRUE(capture != nullptr && path != nullptr);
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
        EXPECT_TRUE(WaitForStripToList(target));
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
// by an outside reader. The every-encoder scenario comes first, while nothing is set yet in
// the recording settings.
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

    Step(QStringLiteral("press Video before the recording settings were ever opened"));
    ProbedVideo first;
    ASSERT_TRUE(RecordAndProbe(folder, first));

    Step(QStringLiteral("open Rec Config: it shows the compressor that recording used"));
    OfferedEncoders offered;
    ASSERT_TRUE(ReadOfferedEncoders(TheProgram().Answers(), offered));
    EXPECT_EQ(first.codec, CodecOfEntry(offered.shown))
        << "the recording settings show \"" << offered.shown.toStdString() << "\"";
    ASSERT_TRUE(offered.entries.contains(QStringLiteral("No Compressor")))
        << offered.entries.join(QStringLiteral(", ")).toStdString();

    constexpr int kFrames = 12;
    for (const QString& entry : offered.entries) {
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

TEST_F(CaptureWorkflowScenario, ARecordingStoppedByHandHoldsTheFramesBetweenVideoAndStop)
{
    const std::filesystem::path folder = TheProgram().CaptureFolder();
    const QSize previewSize = ResolutionShown(CCameraPanelDlg::IDC_PREVIEW_LIST);
    ASSERT_TRUE(previewSize.isValid()) << "no preview resolution is shown";
    ASSERT_TRUE(OpenSection(LoadString(IDS_SECTION_FILE_SAVE)));
    auto* video = Input::Find<CSkinButton>(FileSave(CCaptureSaveDlg::IDC_VIDEO));
    ASSERT_NE(video, nullptr);

    Step(QStringLiteral("set the recording to stop by hand"));
    ASSERT_TRUE(SetRecordingStopByHand(TheProgram().Answers()));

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
    ASSERT_TRUE(scenario::WaitUntil([] { return camera::ReadRecord().recording != 0; },
        QStringLiteral("the recording to start")));
    EXPECT_TRUE(scenario::WaitForText(video, LoadString(IDS_STOP)));
    ASSERT_TRUE(scenario::WaitUntil([atVideo] { return FramesDelivered() >= atVideo + 70; },
        QStringLiteral("70 frames after the press of Video")));
    ASSERT_TRUE(Input::Click(video));
    const std::uint64_t atStop = FramesDelivered();
    const std::uint64_t stopMs = CameraClockMs();
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_TRUE(scenario::WaitForText(video, LoadString(IDS_VIDEO)));

    Step(QStringLiteral("read the recording with ffprobe: its frames, size and playing time"));
    std::filesystem::path file;
    ASSERT_TRUE(WaitForNewFile(folder, before, QStringLiteral(".avi"), file));
    const ProbedVideo probed = Ffprobe(file);
    ASSERT_TRUE(probed.ok) << file;
    const int delivered = int(atStop - atVideo);
    EXPECT_LE(std::abs(probed.frames - delivered), 1)
        << probed.frames << " frames in the file, " << delivered
        << " delivered between Video and Stop";
    EXPECT_EQ(QSize(probed.width, probed.height), previewSize) << file;
    // A player shows the recording over the time between the presses, give or take the
    // frames taken at them.
    const double betweenPressesMs = double(stopMs - videoMs);
    EXPECT_NEAR(probed.duration * 1000.0, betweenPressesMs, 2.0 * kFrameMs)
        << "the file plays " << probed.duration << " s at " << probed.frameRate << " fps; "
        << betweenPressesMs / 1000.0 << " s passed between Video and Stop";
    EXPECT_TRUE(CloseSection(LoadString(IDS_SECTION_FILE_SAVE)));
}

TEST_F(CaptureWorkflowScenario, RecordingSettingsTakeEffectAndCancelKeepsThem)
{
    const std::filesystem::path folder = TheProgram().CaptureFolder();
    ASSERT_TRUE(OpenSection(LoadString(IDS_SECTION_FILE_SAVE)));
    Step(QStringLiteral("read the encoders Rec Config offers"));
    // An encoder other than the one a fresh program shows, where the machine offers one.
    OfferedEncoders offered;
    ASSERT_TRUE(ReadOfferedEncoders(TheProgram().Answers(), offered));
    offered.entries.removeAll(QStringLiteral("No Compressor"));
    const QString chosen
        = offered.entries.isEmpty() ? QStringLiteral("No Compressor") : offered.entries.back();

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

TEST_F(CaptureWorkflowScenario, TimedSequenceWritesEachFrameInOrderAtItsInterval)
{
    const std::filesystem::path folder = TheProgram().CaptureFolder();
    const QSize captureSize = ResolutionShown(CCameraPanelDlg::IDC_CAPTURE_LIST);
    auto* capture = Input::Find<CSkinButton>(FrameRateBar(CFrameRateDlg::IDC_CAPTURE));
    ASSERT_NE(capture, nullptr);
    ASSERT_TRUE(OpenSection(LoadString(IDS_SECTION_FILE_SAVE)));

    constexpr int kFrames = 4;
    // Not the interval a fresh program has, so a sequence that ignores the setting shows.
    constexpr std::uint64_t kIntervalMs = 1500;
    Step(QStringLiteral("tick Continuous Shooting and set %1 frames, 0:1:500 apart, in its Config")
             .arg(kFrames));
    ASSERT_TRUE(Input::Click(Input::Find(FileSave(CCaptureSaveDlg::IDC_CONTINUOUS))));
    TheProgram().Answers().Expect(
        QStringLiteral("the continuous shooting settings"), [](QWidget& dialog) {
            auto* interval = Input::Find<CTimeSpanEdit>(
                Input::Path(CContinuousShotDlg::IDD, CContinuousShotDlg::IDC_TIME_PLACE));
            if (dialog.objectName() != QString::number(CContinuousShotDlg::IDD)
                || interval == nullptr)
                return false;
            const QString fields[] = {QStringLiteral("0"), QStringLiteral("1"),
                QStringLiteral("500")}; // minutes, seconds, milliseconds
            for (int field = 0; field < interval->FieldCount(); ++field)
                if (!TypeInto(interval->FieldEdit(field), fields[field]))
                    return false;
            return TypeInto(Input::Find(Input::Path(
                                CContinuousShotDlg::IDD, CContinuousShotDlg::IDC_FRAMES)),
                       QString::number(kFrames))
                && Input::Key(Qt::Key_Return);
        });
    ASSERT_TRUE(Input::Click(Input::Find(FileSave(CCaptureSaveDlg::IDC_CONTINUOUS_CONFIG))));
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());

    Step(QStringLiteral("press Capture and wait for the sequence"));
    const std::set<std::filesystem::path> before = FilesIn(folder);
    ASSERT_TRUE(Input::Click(capture));
    // Each new file, with the camera's clock when it first showed in the folder.
    std::map<std::filesystem::path, std::uint64_t> written;
    ASSERT_TRUE(scenario::WaitUntil(
        [&] {
            for (const std::filesystem::path& file : FilesIn(folder))
                if (!before.contains(file) && !written.contains(file))
                    written.emplace(file, CameraClockMs());
            return int(written.size()) == kFrames;
        },
        QStringLiteral("%1 new files").arg(kFrames)));
    ASSERT_TRUE(WaitForRunEnd());

    Step(
        QStringLiteral("read each file back; their numbers follow each other, the interval apart"));
    int previous = -1;
    std::uint64_t previousMs = 0;
    for (const auto& [file, shownMs] : written) {
        ASSERT_TRUE(scenario::WaitForFile(file));
        EXPECT_EQ(StillSize(file, captureSize), captureSize) << file;
        const std::string stem = file.stem().string();
        const int number = std::atoi(stem.substr(stem.rfind('_') + 1).c_str());
        if (previous >= 0) {
            EXPECT_EQ(number, previous + 1) << file;
            // The still of a step shows in the folder within a frame or two of the camera.
            EXPECT_NEAR(double(shownMs - previousMs), double(kIntervalMs), 100.0)
                << file << " came " << shownMs - previousMs << " ms after the one before";
        }
        previous = number;
        previousMs = shownMs;
    }

    Step(QStringLiteral("untick Continuous Shooting"));
    ASSERT_TRUE(Input::Click(Input::Find(FileSave(CCaptureSaveDlg::IDC_CONTINUOUS))));
    EXPECT_TRUE(CloseSection(LoadString(IDS_SECTION_FILE_SAVE)));
}

// Fails, naming `where`, with every text of `root` that does not show whole; only the
// controls of `cuts` may show theirs cut.
void ExpectTextsFit(
    const QWidget* root, const QString& where, const std::vector<scenario::MayBeCut>& cuts = {})
{
    // Painting gives a cut text its tooltip; a few rounds let it catch up, and no more,
    // so what a run shows for a moment is checked in that moment.
    QStringList found = scenario::TextsThatDoNotFit(root, cuts);
    for (int round = 0; round < 10 && !found.isEmpty(); ++round) {
        scenario::Round();
        found = scenario::TextsThatDoNotFit(root, cuts);
    }
    EXPECT_TRUE(found.isEmpty()) << "in " << where.toStdString() << ":\n    "
                                 << found.join(QStringLiteral("\n    ")).toStdString();
}

// Fails, naming `where`, with every drop-down entry of `root`'s lists that does not show
// whole when the list is opened.
void ExpectListsShowTheirEntries(const QWidget* root, const QString& where)
{
    const QStringList found = scenario::ListEntriesThatDoNotShow(root);
    EXPECT_TRUE(found.isEmpty()) << "in " << where.toStdString() << ":\n    "
                                 << found.join(QStringLiteral("\n    ")).toStdString();
}

// The user's data in the left pane: the camera's name, the capture folder and file name.
std::vector<scenario::MayBeCut> UserDataOfTheLeftPane()
{
    std::vector<scenario::MayBeCut> cuts;
    for (const QString& path :
        {Input::Path(QStringLiteral("captionBar"), CTitleBarDlg::IDC_CAMERA_COMBO),
            FileSave(CCaptureSaveDlg::IDC_PATH), FileSave(CCaptureSaveDlg::IDC_FILE_NAME)})
        cuts.push_back({Input::Find(path), {}});
    return cuts;
}

// The texts of the Capture page and of every window it opens, as a camera with a long name
// shows them.
class TextFitScenario : public scenario::ScenarioSuite
{
public:
    static void SetUpTestSuite() { StartProgram({.cameras = "mono"}); }
};

TEST_F(TextFitScenario, EveryTextOfTheLeftPaneFitsItsControl)
{
    const std::vector<scenario::MayBeCut> userData = UserDataOfTheLeftPane();
    Step(QStringLiteral("the caption bar's camera name and the frame-rate bar"));
    ExpectTextsFit(
        Input::Find(QStringLiteral("captionBar")), QStringLiteral("the caption bar"), userData);
    ExpectTextsFit(
        Input::Find(QString::number(CFrameRateDlg::IDD)), QStringLiteral("the frame-rate bar"));

    auto* page = Input::Find<CCapturePageDlg>(QString::number(CCapturePageDlg::IDD));
    ASSERT_NE(page, nullptr);
    for (int index = 0; index < page->SectionCount(); ++index) {
        CPanelHeaderDlg* header = page->Section(index);
        const QString title = header->objectName();
        if (!header->GetToggleButton()->isVisible())
            continue;
        Step(QStringLiteral("open the section \"%1\" and each of its lists").arg(title));
        ASSERT_TRUE(OpenSection(title));
        ExpectTextsFit(header, title, userData);
        ExpectListsShowTheirEntries(header, title);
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
            ExpectTextsFit(
                page->Section(index), QStringLiteral("%1 with a change waiting").arg(exposure));

    Step(QStringLiteral("press Update, untick Extend and go back to the exposure mode it had"));
    ASSERT_TRUE(Input::Click(update));
    ASSERT_TRUE(Input::Click(extend));
    ASSERT_TRUE(scenario::WaitUntil([] { return camera::ReadRecord().longExposure == 0; },
        QStringLiteral("long exposure to go off")));
    ASSERT_TRUE(ChooseExposure(!wasAuto));
    ASSERT_TRUE(CloseSection(exposure));
}

// Rec Config shows each encoder it offers with the handler code that tells it from the
// encoders of its family; the continuous-shooting settings show whole.
TEST_F(TextFitScenario, EveryTextOfTheCaptureSettingsDialogsFits)
{
    ASSERT_TRUE(OpenSection(LoadString(IDS_SECTION_FILE_SAVE)));
    const auto close
        = qScopeGuard([] { EXPECT_TRUE(CloseSection(LoadString(IDS_SECTION_FILE_SAVE))); });
    OfferedEncoders offered;
    ASSERT_TRUE(ReadOfferedEncoders(TheProgram().Answers(), offered));
    for (const QString& entry : offered.entries) {
        Step(QStringLiteral("Rec Config showing %1").arg(entry));
        ASSERT_TRUE(WithRecordingSettings(TheProgram().Answers(), [&](QWidget& dialog) {
            auto* codecs = Input::Find<QComboBox>(
                Input::Path(CRecordConfigDlg::IDD, CRecordConfigDlg::IDC_CODEC_LIST));
            if (!Input::Choose(codecs, entry))
                return false;
            // Each listed encoder ends in its handler code, "(HFYU)".
            ExpectTextsFit(&dialog, QStringLiteral("the recording settings"),
                {{codecs, QRegularExpression(QStringLiteral("\\(\\w{4}\\)$"))}});
            if (entry == offered.entries.front())
                ExpectListsShowTheirEntries(&dialog, QStringLiteral("the recording settings"));
            return Input::Key(Qt::Key_Escape);
        }));
    }

    Step(QStringLiteral("the continuous-shooting settings"));
    TheProgram().Answers().Expect(
        QStringLiteral("the continuous shooting settings"), [](QWidget& dialog) {
            ExpectTextsFit(&dialog, QStringLiteral("the continuous-shooting settings"));
            ExpectListsShowTheirEntries(
                &dialog, QStringLiteral("the continuous-shooting settings"));
            return Input::Key(Qt::Key_Escape);
        });
    ASSERT_TRUE(Input::Click(Input::Find(FileSave(CCaptureSaveDlg::IDC_CONTINUOUS))));
    ASSERT_TRUE(Input::Click(Input::Find(FileSave(CCaptureSaveDlg::IDC_CONTINUOUS_CONFIG))));
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
    ASSERT_TRUE(Input::Click(Input::Find(FileSave(CCaptureSaveDlg::IDC_CONTINUOUS))));
}

// What the Capture page shows while a timed sequence runs (the exposure's percentage, then
// "Interval" until the next frame) and while a recording runs.
TEST_F(TextFitScenario, EveryTextShownDuringASequenceAndARecordingFits)
{
    const std::vector<scenario::MayBeCut> userData = UserDataOfTheLeftPane();
    const QString fileSave = LoadString(IDS_SECTION_FILE_SAVE);
    const std::filesystem::path folder = TheProgram().CaptureFolder();
    auto* capture = Input::Find<CSkinButton>(FrameRateBar(CFrameRateDlg::IDC_CAPTURE));
    auto* progress = Input::Find(QString::number(CCaptureProgressDlg::IDD));
    auto* progressText
        = Input::Find(Input::Path(CCaptureProgressDlg::IDD, CCaptureProgressDlg::IDC_TEXT));
    auto* section = Input::Find(Input::Path(CCapturePageDlg::IDD, fileSave));
    ASSERT_TRUE(capture != nullptr && progressText != nullptr && section != nullptr);
    // What a run shows: the progress panel in the frame-rate bar's place, and the counts of
    // the File Save section.
    const auto expectRunTextsFit = [&](const QString& when) {
        ExpectTextsFit(
            progress->isVisible() ? progress : Input::Find(QString::number(CFrameRateDlg::IDD)),
            QStringLiteral("the bar over the sections %1").arg(when));
        ExpectTextsFit(section, QStringLiteral("the File Save section %1").arg(when), userData);
    };
    // Waits until the progress panel shows, with a text `shows` accepts.
    const auto waitForProgress = [&](const std::function<bool(const QString&)>& shows,
                                     const QString& what) {
        return scenario::WaitUntil(
            [&] { return progress->isVisible() && shows(scenario::ShownText(progressText)); },
            QStringLiteral("the progress panel to %1").arg(what),
            [&] {
                return QStringLiteral("\"%1\" in the %2 panel")
                    .arg(scenario::ShownText(progressText),
                        progress->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"));
            });
    };
    // The files of the sequence written so far.
    const std::set<std::filesystem::path> before = FilesIn(folder);
    const auto written = [&] {
        std::size_t files = 0;
        for (const std::filesystem::path& file : FilesIn(folder))
            files += before.contains(file) ? 0 : 1;
        return files;
    };
    ASSERT_TRUE(OpenSection(fileSave));

    Step(QStringLiteral("a sequence of two frames four seconds apart"));
    ASSERT_TRUE(Input::Click(Input::Find(FileSave(CCaptureSaveDlg::IDC_CONTINUOUS))));
    TheProgram().Answers().Expect(QStringLiteral("the continuous shooting settings"), [](QWidget&) {
        auto* interval = Input::Find<CTimeSpanEdit>(
            Input::Path(CContinuousShotDlg::IDD, CContinuousShotDlg::IDC_TIME_PLACE));
        const QString fields[] = {QStringLiteral("0"), QStringLiteral("4"),
            QStringLiteral("0")}; // minutes, seconds, milliseconds
        for (int field = 0; interval != nullptr && field < interval->FieldCount(); ++field)
            if (!TypeInto(interval->FieldEdit(field), fields[field]))
                return false;
        return interval != nullptr
            && TypeInto(
                Input::Find(Input::Path(CContinuousShotDlg::IDD, CContinuousShotDlg::IDC_FRAMES)),
                QStringLiteral("2"))
            && Input::Key(Qt::Key_Return);
    });
    ASSERT_TRUE(Input::Click(Input::Find(FileSave(CCaptureSaveDlg::IDC_CONTINUOUS_CONFIG))));
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());

    // The sequence's frames come on the simulated camera's clock, which every round of the
    // harness moves on by a frame or a second: held, the run stays at the moment whose texts
    // are looked at. The panel's own countdown runs on the program's clock (the machine's
    // here) for the whole four seconds, and each look comes straight after the wait that saw
    // the text, with no round between them.
    Step(QStringLiteral("press Capture: the progress panel counts the exposure"));
    {
        const scenario::CameraClockHold firstFrameWaits;
        ASSERT_TRUE(Input::Click(capture));
        ASSERT_TRUE(waitForProgress([](const QString& shown) { return shown.endsWith(u'%'); },
            QStringLiteral("count the exposure")));
        expectRunTextsFit(QStringLiteral("while a frame is exposed"));
    }

    Step(QStringLiteral("the first frame is written: the progress panel counts the interval"));
    ASSERT_TRUE(scenario::WaitUntil([&] { return written() > 0; },
        QStringLiteral("the sequence's first frame in %1")
            .arg(QString::fromStdString(folder.string()))));
    {
        // The round that wrote the first frame ended at most a frame or a second of the
        // camera's clock after it, so the next frame is still most of the interval away.
        const scenario::CameraClockHold nextFrameWaits;
        ASSERT_EQ(written(), 1U) << "the second frame came with the first";
        ASSERT_TRUE(waitForProgress(
            [](const QString& shown) { return shown == QStringLiteral("Interval"); },
            QStringLiteral("count the interval")));
        expectRunTextsFit(QStringLiteral("between two frames"));
    }
    ASSERT_TRUE(WaitForRunEnd());
    ASSERT_TRUE(Input::Click(Input::Find(FileSave(CCaptureSaveDlg::IDC_CONTINUOUS))));

    Step(QStringLiteral("record until Stop"));
    ASSERT_TRUE(SetRecordingStopByHand(TheProgram().Answers()));
    ASSERT_TRUE(StartVideo());
    auto* count = Input::Find(FileSave(CCaptureSaveDlg::IDC_COUNT_TEXT));
    ASSERT_TRUE(scenario::WaitUntil(
        [count] {
            return count->isVisible() && scenario::ShownText(count) != QStringLiteral("0S");
        },
        QStringLiteral("the recording's seconds to count")));
    expectRunTextsFit(QStringLiteral("while it records"));
    ASSERT_TRUE(Input::Click(Input::Find(FileSave(CCaptureSaveDlg::IDC_VIDEO))));
    ASSERT_TRUE(WaitForRunEnd());
    ASSERT_TRUE(WithRecordingSettings(TheProgram().Answers(), [](QWidget&) {
        return Input::Click(RecordingSetting(CRecordConfigDlg::IDC_AUTO))
            && Input::Click(RecordingSetting(IDOK));
    }));
    EXPECT_TRUE(CloseSection(LoadString(IDS_SECTION_FILE_SAVE)));
}

// A group's name is the user's: a long one may show cut in the section, whole in its list;
// the section's messages show whole (the harness checks every message box).
TEST_F(TextFitScenario, EveryTextOfTheParameterGroupsFits)
{
    const QString section = LoadString(IDS_SECTION_PARAMETER);
    auto* groups
        = Input::Find<CSkinComboBox>(Input::Path(CParamGroupDlg::IDD, CParamGroupDlg::IDC_GROUPS));
    const auto button = [](int id) { return Input::Find(Input::Path(CParamGroupDlg::IDD, id)); };
    ASSERT_NE(groups, nullptr);
    ASSERT_TRUE(OpenSection(section));
    const QString name = QStringLiteral("Evening light, stained nuclei at forty times");

    Step(QStringLiteral("Save with no name, then save \"%1\"").arg(name));
    ASSERT_TRUE(TypeIntoWindow(groups->lineEdit(), QString()));
    TheProgram().Answers().ExpectMessageBox(LoadString(IDS_GROUP_NAME_EMPTY), QMessageBox::Ok);
    ASSERT_TRUE(Input::Click(button(CParamGroupDlg::IDC_SAVE)));
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
    ASSERT_TRUE(TypeIntoWindow(groups->lineEdit(), name));
    TheProgram().Answers().ExpectMessageBox(LoadString(IDS_GROUP_SAVED), QMessageBox::Ok);
    ASSERT_TRUE(Input::Click(button(CParamGroupDlg::IDC_SAVE)));
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
    ASSERT_TRUE(scenario::WaitUntil(
        [&] { return groups->count() == 1; }, QStringLiteral("the group to be listed")));

    Step(QStringLiteral("the section and its list with the group"));
    const QWidget* panel = Input::Find(QString::number(CParamGroupDlg::IDD));
    ExpectTextsFit(panel, section, {{groups, {}}});
    ExpectListsShowTheirEntries(panel, section);

    Step(QStringLiteral("delete the group"));
    ASSERT_TRUE(TypeIntoWindow(groups->lineEdit(), name));
    ASSERT_TRUE(Input::Click(button(CParamGroupDlg::IDC_DELETE)));
    EXPECT_TRUE(scenario::WaitUntil(
        [groups] { return groups->count() == 0; }, QStringLiteral("no group to be left")));
    EXPECT_TRUE(CloseSection(section));
}

// Last of its suite: the guide leaves the camera's exposure and gain as it found them best.
TEST_F(TextFitScenario, EveryTextOfTheFluorescenceWizardFits)
{
    ASSERT_TRUE(OpenSection(LoadString(IDS_SECTION_MAIN_CONTROL)));
    TheProgram().Answers().Expect(QStringLiteral("the fluorescence wizard"), [](QWidget& wizard) {
        const QString where = QStringLiteral("the fluorescence wizard");
        auto* guide
            = Input::Find<QLabel>(Input::Path(CFluoWizardDlg::IDD, CFluoWizardDlg::IDC_GUIDE_TEXT));
        if (wizard.objectName() != QString::number(CFluoWizardDlg::IDD) || guide == nullptr)
            return false;
        ExpectTextsFit(&wizard, where);
        ExpectListsShowTheirEntries(&wizard, where);
        // The guide's first step writes the exposure and gain it found.
        const QString before = guide->text();
        if (!Input::Click(
                Input::Find(Input::Path(CFluoWizardDlg::IDD, CFluoWizardDlg::IDC_IMAGING)))
            || !scenario::WaitUntil([&] { return guide->text() != before; },
                QStringLiteral("the guide to show what it found")))
            return false;
        ExpectTextsFit(&wizard, QStringLiteral("%1 after Imaging").arg(where));
        return Input::Key(Qt::Key_Escape);
    });
    ASSERT_TRUE(Input::Click(
        Input::Find(Input::Path(CCameraPanelDlg::IDD, CCameraPanelDlg::IDC_FLUO_WIZARD))));
    EXPECT_TRUE(TheProgram().Answers().WaitAnswered());
    EXPECT_TRUE(CloseSection(LoadString(IDS_SECTION_MAIN_CONTROL)));
}

// The white-balance wizard needs a colour camera.
class ColourTextFitScenario : public scenario::ScenarioSuite
{
public:
    static void SetUpTestSuite() { StartProgram({.cameras = "colour"}); }
};

TEST_F(ColourTextFitScenario, EveryStepOfTheWhiteBalanceWizardShowsWhole)
{
    ASSERT_TRUE(OpenSection(LoadString(IDS_SECTION_MAIN_CONTROL)));
    Step(QStringLiteral("press WB Wizard"));
    ASSERT_TRUE(Input::Click(
        Input::Find(Input::Path(CCameraPanelDlg::IDD, CCameraPanelDlg::IDC_WB_WIZARD))));
    QPointer<QWidget> wizard;
    ASSERT_TRUE(scenario::WaitUntil(
        [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == QString::number(CWhiteBalanceWizardDlg::IDD)
                    && top->isVisible() && top->windowHandle() != nullptr
                    && top->windowHandle()->isExposed())
                    wizard = top;
            return wizard != nullptr;
        },
        QStringLiteral("the wizard to show")));
    auto* ok = Input::Find<CSkinButton>(
        Input::Path(CWhiteBalanceWizardDlg::IDD, CWhiteBalanceWizardDlg::IDC_OK));
    ASSERT_NE(ok, nullptr);
    // Each step's text and buttons; OK goes on to the next.
    const auto checkAndGoOn = [&]() {
        const QString caption = ok->text();
        Step(QStringLiteral("the wizard showing \"%1\"").arg(caption));
        ExpectTextsFit(wizard, QStringLiteral("the white-balance wizard at \"%1\"").arg(caption));
        return Input::Click(ok)
            && scenario::WaitUntil([&] { return wizard == nullptr || ok->text() != caption; },
                QStringLiteral("the wizard's next step"));
    };
    // Initialize, Next, Get white balance; then the balance's answer: Finish ends the
    // wizard, an overexposed field leads to setting the exposure by hand.
    for (int step = 0; step < 3; ++step)
        ASSERT_TRUE(checkAndGoOn());
    if (ok->text() == LoadString(IDS_WB_SET_EXPOSURE)) {
        ASSERT_TRUE(checkAndGoOn());
        Step(QStringLiteral("the wizard asking for the exposure by hand"));
        ExpectTextsFit(wizard, QStringLiteral("the white-balance wizard at the manual exposure"));
        ASSERT_TRUE(Input::GiveKeyboardTo(wizard) && Input::Key(Qt::Key_Escape));
    } else {
        ASSERT_TRUE(checkAndGoOn());
    }
    EXPECT_TRUE(scenario::WaitUntil([&] { return wizard == nullptr || !wizard->isVisible(); },
        QStringLiteral("the wizard to go")));
    EXPECT_TRUE(CloseSection(LoadString(IDS_SECTION_MAIN_CONTROL)));
}

} // namespace
