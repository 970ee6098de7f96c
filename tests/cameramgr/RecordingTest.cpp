// Recordings as an outside player reads them: every encoder this machine offers and the
// uncompressed writer, at the camera's own frame rate; and recordings whose process was
// killed, finished at the next start.
#include "platform/cameramgr/AviWriter.h"
#include "platform/cameramgr/CameraManager.h"
#include "platform/cameramgr/CameraProfile.h"
#include "platform/cameramgr/CaptureWriter.h"
#include "platform/cameramgr/RecordingFolders.h"
#include "platform/cameramgr/RecordingRecovery.h"
#include "platform/cameramgr/VlxManager.h"
#include "platform/imagekit/CxImage.h"
#include "platform/video/AviProbe.h"
#include "platform/video/FfmpegEncoders.h"

#include "CameraTestSupport.h"
#include "support/Ffprobe.h"
#include "support/FileLimits.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Codec
{
    std::int32_t fourcc;
    std::string tag; // as ffprobe shows it
    std::string description;
};

// 'DIB ' and every encoder of this machine.
std::vector<Codec> RecordingCodecs()
{
    std::vector<Codec> codecs {{FOURCC_DIB, "[0][0][0][0]", "No Compressor"}};
    const video::VideoEncoderCatalogue& machine = video::MachineEncoderCatalogue();
    for (int i = 0; i < machine.Count(); ++i) {
        const video::VideoEncoderInfo info = *machine.Open(i);
        codecs.push_back({info.fourcc, std::string(reinterpret_cast<const char*>(&info.fourcc), 4),
            info.description});
    }
    return codecs;
}

class Recording : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartDeterministic("colour", &sink, page.GetSafeHwnd());
        VlxCameraSetAeState(0);
        // 680 x 510; an exposure of a thirtieth of a second makes it a 30 fps camera.
        VlxCameraSetResLockState(1);
        VlxCameraSetResPreview(2);
        VlxCameraSetExposureTimeMS(33333, 1);
    }
    void TearDown() override { VlxSimReset({"none", false, true, {}}); }

    // A recording's settings for a case of its own, the last case's notices cleared.
    CaptureConfig VideoConfig(const fs::path& folder, std::int32_t fourcc)
    {
        page.Clear();
        CaptureConfig config
            = MakeConfig(folder.string(), page.GetSafeHwnd(), CAPTURE_FORMAT_VIDEO);
        config.codecFourcc = fourcc;
        return config;
    }

    void RunToEnd()
    {
        for (int t = 0; t < 20000; t += 10) {
            VlxSimPump(10);
            DeliverPosted();
            for (const Notice& n : page.Of(WM_CAPTURE_SAVED))
                if (n.lParam == 0 || n.lParam == 1 || n.lParam == -1)
                    return;
        }
    }

    NoticeWindow page;
    CountingSink sink;
};

TEST_F(Recording, ThreeSecondsWithEveryCodecReadBackWhole)
{
    for (const Codec& codec : RecordingCodecs()) {
        SCOPED_TRACE(codec.description);
        QTemporaryDir dir;
        CaptureConfig config = VideoConfig(dir.path().toStdString(), codec.fourcc);
        config.stopInSeconds = 1;
        config.stopValue = 3;
        ASSERT_EQ(VlxCameraCapture(&config), 1);
        RunToEnd();

        const std::vector<std::string> files = FilesIn(dir.path().toStdString());
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0], "Cells_0001.avi");
        const fs::path file = fs::path(dir.path().toStdString()) / files[0];
        const ProbedVideo video = Ffprobe(file);
        ASSERT_TRUE(video.ok);
        EXPECT_EQ(video.codec,
            codec.fourcc == FOURCC_DIB ? "rawvideo" : video::CodecNameOf(codec.fourcc));
        EXPECT_EQ(video.tag, codec.tag);
        EXPECT_EQ(video.width, 680);
        EXPECT_EQ(video.height, 510);
        EXPECT_NEAR(video.frames, 90, 1);
        EXPECT_EQ(video.frameRate, "30/1");
        const video::AviProbeResult header = video::ProbeAviFile(file.string());
        ASSERT_TRUE(header.Ok());
        EXPECT_EQ(int(header.info.frameCount), video.frames);
    }
}

// A disk that fills up mid-recording (the kernel refuses the writes past a size limit, as
// it does on a full disk): the recording ends at its last whole frame, finished so that a
// player reads every frame its index lists, and the notice after its end says so.
TEST_F(Recording, AFullDiskEndsTheRecordingWithTheWholeFramesItHad)
{
    constexpr std::uint64_t kHeader = 224;
    constexpr std::uint64_t kFrame = 8 + 2040u * 510; // one uncompressed 680 x 510 frame
    struct Case
    {
        std::string name;
        std::int32_t fourcc;
        std::uint64_t limit;
        int frames; // 0: as many as fit
    };
    std::vector<Case> cases {
        {"uncompressed, the index fits after the last frame", FOURCC_DIB,
            kHeader + 3 * kFrame + kFrame / 2, 3},
        {"uncompressed, no room for the index", FOURCC_DIB, kHeader + 3 * kFrame + 8, 2},
        {"Motion JPEG", FOURCC_MJPG, 300000, 0},
    };
    for (const Codec& codec : RecordingCodecs())
        if (codec.fourcc != FOURCC_DIB)
            cases.push_back({codec.description, codec.fourcc, 2000000, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const fs::path folder = dir.path().toStdString();
        CaptureConfig config = VideoConfig(folder, c.fourcc);
        config.manualStop = 1;
        ASSERT_EQ(VlxCameraCapture(&config), 1);
        {
            const test_support::ScopedFileSizeLimit full(c.limit);
            ASSERT_TRUE(full.Active());
            RunToEnd();
        }
        const std::vector<Notice> saved = page.Of(WM_CAPTURE_SAVED);
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_EQ(saved[0].lParam, 1);
        std::string name;
        ASSERT_EQ(VlxCameraGetSaveImageFileName(int(saved[0].wParam), &name), 1);
        EXPECT_EQ(FilesIn(folder), std::vector<std::string> {"Cells_0001.avi"});
        EXPECT_LE(fs::file_size(name), c.limit);

        const std::vector<Notice> failed = page.Of(WM_CAPTURE_FAILED);
        ASSERT_EQ(failed.size(), 1u);
        CaptureFailure failure;
        ASSERT_EQ(VlxCameraGetCaptureFailure(int(failed[0].wParam), &failure), 1);
        EXPECT_EQ(failure.file, name);
        EXPECT_EQ(failure.error, EFBIG);
        EXPECT_EQ(failure.recording, 1);
        if (c.frames > 0) {
            EXPECT_EQ(failure.framesKept, c.frames);
        }
        EXPECT_GT(failure.framesKept, 0);

        const ProbedVideo video = Ffprobe(name);
        ASSERT_TRUE(video.ok);
        EXPECT_EQ(video.frames, failure.framesKept);
        EXPECT_EQ(video.width, 680);
        const video::AviProbeResult header = video::ProbeAviFile(name);
        ASSERT_TRUE(header.Ok());
        EXPECT_EQ(int(header.info.frameCount), failure.framesKept);
    }
}

// A machine too busy for the camera: frames come at 12.5 fps from a camera that claims 30.
// However the recording ends, its file plays as long as the recording took, for an outside
// player and for the program's own reader.
TEST_F(Recording, AFileFromABusyMachinePlaysAsLongAsItsRecordingTook)
{
    constexpr std::uint32_t kFrameMs = 80;
    constexpr std::uint32_t kByHandMs = 5600;
    enum class Stop
    {
        ByHand,
        BySeconds, // 3 s
        ByFrames, // 40 frames
        DiskFull, // after 3 uncompressed frames
    };
    struct Case
    {
        std::string name;
        std::int32_t fourcc;
        Stop stop;
    };
    std::vector<Case> cases {
        {"uncompressed, by seconds", FOURCC_DIB, Stop::BySeconds},
        {"Motion JPEG, by frames", FOURCC_MJPG, Stop::ByFrames},
        {"uncompressed, a full disk", FOURCC_DIB, Stop::DiskFull},
    };
    for (const Codec& codec : RecordingCodecs())
        cases.push_back({codec.description + ", by hand", codec.fourcc, Stop::ByHand});

    VlxSimManager().SetFrameCostForTest(kFrameMs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const fs::path folder = dir.path().toStdString();
        CaptureConfig config = VideoConfig(folder, c.fourcc);
        config.manualStop = c.stop == Stop::ByHand || c.stop == Stop::DiskFull;
        config.stopInSeconds = c.stop == Stop::BySeconds;
        config.stopValue = c.stop == Stop::BySeconds ? 3 : 40;
        // Video is pressed as a frame is due.
        ASSERT_EQ(VlxSimPumpFrames(1), 1);
        const std::uint64_t pressedMs = VlxSimManager().NowMs();
        ASSERT_EQ(VlxCameraCapture(&config), 1);
        std::uint64_t coveredMs = 0;
        if (c.stop == Stop::DiskFull) {
            const test_support::ScopedFileSizeLimit full(224 + 3 * (8 + 2040u * 510) + 1000);
            ASSERT_TRUE(full.Active());
            RunToEnd();
        } else {
            if (c.stop == Stop::ByHand) {
                VlxSimPump(kByHandMs);
                coveredMs = VlxSimManager().NowMs() - pressedMs;
                ASSERT_EQ(VlxCameraStopRecording(), 1);
            }
            RunToEnd();
        }
        if (c.stop == Stop::BySeconds)
            coveredMs = 3000;
        const std::vector<Notice> saved = page.Of(WM_CAPTURE_SAVED);
        ASSERT_EQ(saved.size(), 1u);
        std::string name;
        ASSERT_EQ(VlxCameraGetSaveImageFileName(int(saved[0].wParam), &name), 1);

        const ProbedVideo video = Ffprobe(name);
        ASSERT_TRUE(video.ok);
        EXPECT_EQ(video.frameRate, "25/2");
        EXPECT_NEAR(video.duration, video.frames * kFrameMs / 1000.0, 0.001);
        if (c.stop == Stop::ByFrames) {
            EXPECT_EQ(video.frames, 40);
        }
        if (c.stop == Stop::DiskFull) {
            EXPECT_EQ(video.frames, 3);
        }
        // The frame taken at the press of Stop, or at the time limit, lasts a frame of its own.
        if (coveredMs > 0) {
            EXPECT_NEAR(video.duration * 1000.0, double(coveredMs), 1.5 * kFrameMs)
                << video.frames << " frames";
        }
        const video::AviProbeResult header = video::ProbeAviFile(name);
        ASSERT_TRUE(header.Ok());
        EXPECT_EQ(header.info.microSecPerFrame, kFrameMs * 1000);
        EXPECT_EQ(int(header.info.frameCount), video.frames);
    }
}

// A child process records through `record`, which calls its argument once the recording
// stands as the test wants it (and that call never returns: the child waits, recording still
// open, to be killed); a `record` that returns could not record. `whileRecording` runs in
// this process before the kill, the child's recording still open.
void RecordInChildAndKill(const std::function<void(const std::function<void()>&)>& record,
    const std::function<void()>& whileRecording = {})
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        record([&] {
            const char done = 1;
            (void)!::write(ready[1], &done, 1);
            for (;;)
                ::pause();
        });
        ::_exit(2);
    }
    ::close(ready[1]);
    char done = 0;
    const bool recorded = ::read(ready[0], &done, 1) == 1;
    ::close(ready[0]);
    if (recorded && whileRecording)
        whileRecording();
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(recorded) << "the child could not record";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

// A child process records `frames` frames with `fourcc` into `folder` and is killed while
// the recording is still open (after `whileRecording`, when given).
void RecordAndKill(const fs::path& folder, std::int32_t fourcc, int frames,
    const std::function<void()>& whileRecording = {})
{
    RecordInChildAndKill(
        [&](const std::function<void()>& recorded) {
            CaptureConfig config = MakeConfig(folder.string(), 0, CAPTURE_FORMAT_VIDEO);
            config.codecFourcc = fourcc;
            CaptureWriter writer(config, QImage());
            for (int i = 0; i < frames; ++i) {
                CxImage image;
                image.Create(320, 240, 24);
                std::memset(image.GetBits(), i * 20, image.GetEffWidth() * 240);
                if (writer.AddVideoFrame(image, 1000.0 / 33.333333, std::uint64_t(i) * 33)
                    != CaptureRun::FrameResult::Added)
                    return;
            }
            recorded();
        },
        whileRecording);
}

std::string Contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(RecordingRecovery, AKilledRecordingIsFinishedAtTheNextStart)
{
    for (const Codec& codec : RecordingCodecs()) {
        SCOPED_TRACE(codec.description);
        QTemporaryDir dir;
        const fs::path folder = dir.path().toStdString();
        RecordAndKill(folder, codec.fourcc, 12);
        std::vector<std::string> left = FilesIn(folder);
        ASSERT_EQ(left.size(), 1u);
        EXPECT_TRUE(left[0].starts_with(".Cells_0001.avi.quillmoor-")) << left[0];

        const RecordingRecoveryReport report = RecoverInterruptedRecordings(folder);
        ASSERT_EQ(report.recovered.size(), 1u);
        EXPECT_TRUE(report.removed.empty());
        EXPECT_EQ(report.recovered[0].file, folder / "Cells_0001.avi");
        EXPECT_EQ(report.recovered[0].frames, 12u);
        EXPECT_EQ(FilesIn(folder), std::vector<std::string> {"Cells_0001.avi"});
        const ProbedVideo video = Ffprobe(folder / "Cells_0001.avi");
        ASSERT_TRUE(video.ok);
        EXPECT_EQ(video.frames, 12);
        EXPECT_EQ(video.width, 320);
        EXPECT_EQ(video.height, 240);
        EXPECT_EQ(video.frameRate, "30/1");
    }
}

// Killed with frames still queued for a writer that fell behind: those are lost, and every
// frame the writer had written is recovered.
TEST(RecordingRecovery, AKilledRecordingKeepsEveryFrameItsWriterHadWritten)
{
    constexpr int kWritten = 10;
    for (const Codec& codec : RecordingCodecs()) {
        SCOPED_TRACE(codec.description);
        QTemporaryDir dir;
        const fs::path folder = dir.path().toStdString();
        RecordInChildAndKill([&](const std::function<void()>& recorded) {
            CountingSink sink;
            StartDeterministic("colour", &sink, 0);
            VlxCameraSetAeState(0);
            VlxCameraSetResLockState(1);
            VlxCameraSetResPreview(2);
            VlxCameraSetExposureTimeMS(33333, 1);
            CaptureConfig config = MakeConfig(folder.string(), 0, CAPTURE_FORMAT_VIDEO);
            config.codecFourcc = codec.fourcc;
            config.manualStop = 1;
            if (VlxCameraCapture(&config) != 1 || VlxSimPumpFrames(kWritten) != kWritten)
                return;
            VlxSimManager().HoldRecordingWriterForTest(true);
            if (VlxSimPumpFrames(3) == 3) // queued, never written
                recorded();
        });
        const RecordingRecoveryReport report = RecoverInterruptedRecordings(folder);
        ASSERT_EQ(report.recovered.size(), 1u);
        EXPECT_EQ(report.recovered[0].frames, std::uint64_t(kWritten));
        const ProbedVideo video = Ffprobe(report.recovered[0].file);
        ASSERT_TRUE(video.ok);
        EXPECT_EQ(video.frames, kWritten);
        EXPECT_EQ(video.width, 680);
        EXPECT_EQ(video.frameRate, "30/1");
    }
}

TEST(RecordingRecovery, TakesTheNextFreeNameAndRemovesLeftoversWithoutFrames)
{
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    RecordAndKill(folder, FOURCC_DIB, 3);
    std::ofstream(folder / "Cells_0001.avi") << "a later recording took the name";
    std::ofstream(folder / ".Cells_0002.avi.quillmoor-0123456789abcdef.tmp") << "RIFF";
    std::ofstream(folder / ".new.0123456789abcdef.tmp") << "a still, not ours to touch";
    std::ofstream(folder / ".notes.tmp") << "someone else's";

    const RecordingRecoveryReport report = RecoverInterruptedRecordings(folder);
    ASSERT_EQ(report.recovered.size(), 1u);
    EXPECT_EQ(report.recovered[0].file, folder / "Cells_0001_1.avi");
    EXPECT_EQ(report.recovered[0].frames, 3u);
    EXPECT_EQ(report.removed,
        std::vector<fs::path> {folder / ".Cells_0002.avi.quillmoor-0123456789abcdef.tmp"});
    EXPECT_EQ(FilesIn(folder),
        (std::vector<std::string> {
            ".new.0123456789abcdef.tmp", ".notes.tmp", "Cells_0001.avi", "Cells_0001_1.avi"}));
    EXPECT_EQ(Ffprobe(folder / "Cells_0001_1.avi").frames, 3);
    // A second start finds nothing more to do.
    const RecordingRecoveryReport again = RecoverInterruptedRecordings(folder);
    EXPECT_TRUE(again.recovered.empty());
    EXPECT_TRUE(again.removed.empty());
}

// A full disk, or a folder that takes no new name, at the next start: the leftover could
// not be finished, so it stays, with the reason, for a later start instead of being taken
// for an empty one.
TEST(RecordingRecovery, ALeftoverThatCannotBeFinishedNowIsKeptWithTheReason)
{
    const struct
    {
        const char* what;
        int error;
    } cases[] = {{"a full disk", EFBIG}, {"a read-only folder", EACCES}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const fs::path folder = dir.path().toStdString();
        RecordAndKill(folder, FOURCC_DIB, 3);
        const std::vector<std::string> left = FilesIn(folder);
        ASSERT_EQ(left.size(), 1u);
        const fs::path leftover = folder / left[0];
        const std::uintmax_t size = fs::file_size(leftover);

        // The folder is noted as one a recording was started in; it stays noted while its
        // leftover waits.
        QTemporaryDir config;
        RecordingFolders noted(fs::path(config.path().toStdString()) / "recording-folders.txt");
        ASSERT_TRUE(noted.Add(folder));

        RecordingRecoveryReport refused;
        if (c.error == EFBIG) {
            const test_support::ScopedFileSizeLimit full {std::uint64_t(size)}; // no index fits
            ASSERT_TRUE(full.Active());
            refused = RecoverInterruptedRecordings({}, noted);
        } else {
            const test_support::ScopedReadOnlyFolder readOnly(folder);
            ASSERT_TRUE(readOnly.Active());
            refused = RecoverInterruptedRecordings({}, noted);
        }
        EXPECT_TRUE(refused.recovered.empty());
        EXPECT_TRUE(refused.removed.empty());
        EXPECT_EQ(refused.waiting, (std::vector<WaitingRecording> {{leftover, c.error}}));
        EXPECT_EQ(FilesIn(folder), left);
        EXPECT_EQ(noted.Folders(), std::vector<fs::path> {folder});

        const RecordingRecoveryReport later = RecoverInterruptedRecordings({}, noted);
        ASSERT_EQ(later.recovered.size(), 1u);
        EXPECT_EQ(later.recovered[0].frames, 3u);
        EXPECT_EQ(Ffprobe(later.recovered[0].file).frames, 3);
        EXPECT_TRUE(noted.Folders().empty());
    }
}

// A recording still being written, by another process (the one a second copy of the
// program would find) or by this one, is its writer's: the recovery leaves it as it is and
// keeps its folder noted, and the writer finishes it.
TEST(RecordingRecovery, ARecordingStillBeingWrittenIsLeftToItsWriter)
{
    QTemporaryDir dir, config;
    const fs::path folder = dir.path().toStdString();
    RecordingFolders noted(fs::path(config.path().toStdString()) / "recording-folders.txt");
    ASSERT_TRUE(noted.Add(folder));

    std::vector<std::string> files;
    std::string bytes;
    RecordingRecoveryReport meanwhile;
    RecordAndKill(folder, FOURCC_DIB, 3, [&] {
        files = FilesIn(folder);
        ASSERT_EQ(files.size(), 1u);
        bytes = Contents(folder / files[0]);
        meanwhile = RecoverInterruptedRecordings(folder, noted);
    });
    EXPECT_TRUE(meanwhile.recovered.empty());
    EXPECT_TRUE(meanwhile.removed.empty());
    EXPECT_TRUE(meanwhile.waiting.empty());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(meanwhile.writing, std::vector<fs::path> {folder / files[0]});
    EXPECT_EQ(FilesIn(folder), files);
    EXPECT_EQ(Contents(folder / files[0]), bytes) << "the running recording was not touched";
    EXPECT_EQ(noted.Folders(), std::vector<fs::path> {folder});
    // Its writer gone, it is a leftover like any other.
    const RecordingRecoveryReport after = RecoverInterruptedRecordings(folder, noted);
    ASSERT_EQ(after.recovered.size(), 1u);
    EXPECT_EQ(after.recovered[0].frames, 3u);
    EXPECT_TRUE(noted.Folders().empty());

    // A writer of this process.
    AviWriter writer;
    ASSERT_TRUE(writer.Open(folder, 16, 8, video::FrameRate {30, 1}, FOURCC_DIB, "Own.avi"));
    CxImage frame;
    frame.Create(16, 8, 24);
    ASSERT_TRUE(writer.AddFrame(frame));
    ASSERT_TRUE(writer.AddFrame(frame));
    const RecordingRecoveryReport own = RecoverInterruptedRecordings(folder);
    EXPECT_TRUE(own.recovered.empty());
    EXPECT_EQ(own.writing.size(), 1u);
    ASSERT_TRUE(writer.AddFrame(frame));
    const std::optional<fs::path> finished
        = writer.Finish([&](int i) { return i == 0 ? folder / "Own.avi" : fs::path(); });
    ASSERT_TRUE(finished.has_value());
    EXPECT_EQ(Ffprobe(*finished).frames, 3);
}

// In a folder that others may write in, only the user's own leftovers are the user's: one
// of another user stays as it is, unreported, and does not keep the folder noted; a link
// named as a leftover is not followed to the file it leads to.
TEST(RecordingRecovery, OnlyTheUsersOwnLeftoversAreTouched)
{
    QTemporaryDir sharedDir, elsewhereDir, config;
    const fs::path shared = sharedDir.path().toStdString();
    const fs::path elsewhere = elsewhereDir.path().toStdString();
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    RecordingFolders noted(fs::path(config.path().toStdString()) / "recording-folders.txt");
    ASSERT_TRUE(noted.Add(shared));

    // The user's own cut recording elsewhere, and a link to it in the shared folder.
    RecordAndKill(elsewhere, FOURCC_DIB, 3);
    ASSERT_EQ(FilesIn(elsewhere).size(), 1u);
    const fs::path target = elsewhere / FilesIn(elsewhere)[0];
    const std::string targetBytes = Contents(target);
    fs::create_symlink(target, shared / ".Linked.avi.quillmoor-00000000000000aa.tmp");

    const bool root = ::geteuid() == 0;
    fs::path foreign;
    std::string foreignBytes;
    if (root) {
        RecordAndKill(shared, FOURCC_DIB, 3);
        for (const std::string& name : FilesIn(shared))
            if (name.starts_with(".Cells_0001.avi."))
                foreign = shared / name;
        ASSERT_FALSE(foreign.empty());
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
        foreignBytes = Contents(foreign);
    }
    const std::vector<std::string> before = FilesIn(shared);

    const RecordingRecoveryReport report = RecoverInterruptedRecordings({}, noted);
    EXPECT_TRUE(report.recovered.empty());
    EXPECT_TRUE(report.removed.empty());
    EXPECT_TRUE(report.waiting.empty());
    EXPECT_TRUE(report.writing.empty());
    EXPECT_EQ(FilesIn(shared), before);
    EXPECT_EQ(Contents(target), targetBytes) << "the link was followed";
    EXPECT_TRUE(noted.Folders().empty()) << "nothing of the user's is left there";
    if (!root)
        GTEST_SKIP() << "a leftover of another user takes root to make (chown)";
    EXPECT_EQ(Contents(foreign), foreignBytes);
    struct stat info
    { };
    ASSERT_EQ(::stat(foreign.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
}

// A recording started in a folder of its own and cut by a crash is found at the next start,
// whose capture folder is another: the manager noted the folder before it wrote there.
TEST(RecordingRecovery, ARecordingCutInAFolderOfItsOwnIsFinishedAtTheNextStart)
{
    QTemporaryDir config, chosenDir, startDir;
    const fs::path noted = fs::path(config.path().toStdString()) / "recording-folders.txt";
    const fs::path chosen = chosenDir.path().toStdString();
    const auto manager = [&](const fs::path& captureFolder) {
        CameraManager::Options options;
        options.cameras = ParseCameraSelection("colour");
        options.deterministic = true;
        options.recordingFoldersFile = noted;
        options.captureConfig.folder = captureFolder.string();
        VlxReplaceManager(options);
    };
    RecordInChildAndKill([&](const std::function<void()>& recorded) {
        CountingSink sink;
        manager(startDir.path().toStdString());
        if (VlxCameraInit(0, &sink, 0, 1) != 1)
            return;
        CaptureConfig config = MakeConfig(chosen.string(), 0, CAPTURE_FORMAT_VIDEO);
        config.codecFourcc = FOURCC_DIB;
        config.manualStop = 1;
        if (VlxCameraCapture(&config) == 1 && VlxSimPumpFrames(4) == 4)
            recorded();
    });
    ASSERT_EQ(FilesIn(chosen).size(), 1u);

    manager(startDir.path().toStdString());
    RecordingRecoveryReport report;
    ASSERT_EQ(VlxCameraRecoverRecordings(&report), 1);
    ASSERT_EQ(report.recovered.size(), 1u);
    EXPECT_EQ(report.recovered[0].file, chosen / "Cells_0001.avi");
    EXPECT_EQ(report.recovered[0].frames, 4u);
    EXPECT_EQ(FilesIn(chosen), std::vector<std::string> {"Cells_0001.avi"});
    EXPECT_TRUE(RecordingFolders(noted).Folders().empty()) << "nothing left to look for there";
    VlxSimReset({"none", false, true, {}});
}

} // namespace
