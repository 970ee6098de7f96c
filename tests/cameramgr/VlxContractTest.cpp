// The Vlx contract as the panels rely on it, driven in deterministic mode: start and
// stop with busy retries, the shown and destination rectangles, crop mapping, the
// capture notices of every kind of run, file naming, groups, white balance, hot-plug.
#include "platform/cameramgr/AviWriter.h"
#include "platform/cameramgr/CameraManager.h"
#include "platform/cameramgr/CameraMessages.h"
#include "platform/cameramgr/CaptureFile.h"
#include "platform/imagekit/CxImage.h"
#include "platform/video/AviProbe.h"

#include "CameraTestSupport.h"
#include "support/FileLimits.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QSize>
#include <QWidget>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <numeric>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Takes a fresh snapshot on every call. Tests call it again after each action because the record
// changes as runs start and end and as cameras are chosen.
CameraMgrParameter Record()
{
    CameraMgrParameter record;
    VlxCameraGetMgrParameter(&record);
    return record;
}

// Also a fresh snapshot on each call. Balance, groups, guide steps and cooling change these values
// between two reads.
CameraCurParameter Current()
{
    CameraCurParameter cur;
    VlxCameraGetCurParameter(&cur);
    return cur;
}

// In the cases below a run's last WM_CAPTURE_SAVED carries lParam 0 for a still or a finished
// sequence, 1 for a recording, and -1 for a run cut short or failed. A file in the middle of a
// sequence carries 2, as in the {2, 2, 2, 2, 0} case, so it does not end the wait.
bool IsEndOfRun(const Notice& n)
{
    return n.message == WM_CAPTURE_SAVED && (n.lParam == 0 || n.lParam == 1 || n.lParam == -1);
}

class VlxContract : public ::testing::Test
{
protected:
    // Every test begins with a running colour camera. Its notices go to page and its frames to
    // sink, and captures write into the temporary folder unless a case makes its own.
    void SetUp() override
    {
        folder = dir.path().toStdString();
        Start("colour");
    }
    // Clears the space and size limits a test may set, so they cannot reach the next test; -1 is
    // the space value the failure cases use when space is not the point. It then resets to no
    // camera, which also ends a run left going.
    void TearDown() override
    {
        CaptureFile::SetSpaceLimitForTest(-1);
        AviWriter::SetSizeLimitForTest(0);
        VlxSimReset({"none", false, true, {}});
    }

    void Start(const std::string& cameras)
    {
        // Tests that switch models call this again mid-test, so it must work on a camera that is
        // already started.
        StartDeterministic(cameras, &sink, page.GetSafeHwnd());
        // Auto exposure goes off first; otherwise it could change the fixed exposure set below,
        // and the frame rate with it.
        VlxCameraSetAeState(0);
        // A small locked resolution keeps the files small: 680 x 510, 50 frames a second.
        VlxCameraSetResLockState(1);
        VlxCameraSetResPreview(2);
        // A 20000 exposure gives the 20 ms frame the existing comment's 50 frames a second rest
        // on. The frame-notice, drop and drift timings below all count in these 20 ms frames.
        VlxCameraSetExposureTimeMS(20000, 1);
    }

    // Steps 10 ms at a time until a run's last notice arrived (or the limit passed).
    void RunToEnd(int limitMs = 20000)
    {
        // Each step advances 10 ms and then delivers what was posted, so IsEndOfRun sees notices
        // as soon as they exist. A run that never ends only exhausts limitMs / 10 steps (2000 by
        // default), and the caller's later expectations then fail instead of the test hanging.
        for (int t = 0; t < limitMs; t += 10) {
            VlxSimPump(10);
            DeliverPosted();
            if (std::any_of(page.notices.begin(), page.notices.end(), IsEndOfRun))
                return;
        }
    }

    // Pump(0) is used to deliver a notice raised without any time passing, as in the
    // capture-request check.
    void Pump(unsigned ms)
    {
        VlxSimPump(ms);
        DeliverPosted();
    }

    // Gives the wParam of each WM_CAPTURE_COUNT in arrival order: the index of each frame or file,
    // counted from 0.
    std::vector<WPARAM> Counts() const
    {
        std::vector<WPARAM> out;
        for (const Notice& n : page.Of(WM_CAPTURE_COUNT))
            out.push_back(n.wParam);
        return out;
    }
    // Gives the lParam of each WM_CAPTURE_SAVED in arrival order: the file states IsEndOfRun
    // reads.
    std::vector<LPARAM> SavedStates() const
    {
        std::vector<LPARAM> out;
        for (const Notice& n : page.Of(WM_CAPTURE_SAVED))
            out.push_back(n.lParam);
        return out;
    }

    // Removed together with the fixture, so each test's files go with it.
    QTemporaryDir dir;
    std::string folder;
    // Records the notices posted to its window. Cases call Clear() first so their lists hold only
    // their own notices.
    NoticeWindow page;
    // Counts the frames delivered for drawing. The frame-notice and dead-window tests compare
    // against it.
    CountingSink sink;
};

} // namespace

TEST_F(VlxContract, NoCameraAndSeveralCameras)
{
    // With no camera, every call that needs one reports failure: a count of 0, model -1, stopped,
    // and both init and image size return 0.
    VlxSimReset({"none", false, true, {}});
    int count = -1;
    VlxGetCameraCount(&count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Record().modelCode, -1);
    EXPECT_EQ(Record().stopped, 1);
    EXPECT_EQ(VlxCameraInit(0, &sink, page.GetSafeHwnd(), 1), 0);
    int w = 0, h = 0;
    EXPECT_EQ(VlxCameraGetImageSize(&w, &h), 0);

    // Two cameras are listed in this order, and the registration callback receives exactly these
    // names.
    VlxSimReset({"colour,mono", false, true, {}});
    VlxGetCameraCount(&count);
    EXPECT_EQ(count, 2);
    std::vector<std::string> names;
    VlxRegisterCamera([&](const std::string& n) { names.push_back(n); });
    EXPECT_EQ(
        names, (std::vector<std::string> {"SIM Colour 3.1MP", "SIM Mono Fluorescence 1.4MP"}));
    // Choosing another camera is refused while one runs and accepted once it is stopped. The mono
    // camera then reports model 2, exposure counted in rows, and sensor code 22.
    ASSERT_EQ(VlxCameraInit(0, &sink, page.GetSafeHwnd(), 1), 1);
    EXPECT_EQ(VlxChoiceCamera(1), 0); // only while stopped
    EXPECT_EQ(VlxCameraUnInit(), 1);
    EXPECT_EQ(VlxChoiceCamera(1), 1);
    EXPECT_EQ(Record().modelCode, 2);
    EXPECT_EQ(Record().exposureInRows, 1);
    CameraParameterInfo info;
    VlxCameraGetParameterInfo(&info, 1);
    EXPECT_EQ(info.sensorCode, 22);
    // Choosing -1 deselects the camera, and the record's model goes back to -1.
    EXPECT_EQ(VlxSetCamera(-1), 1);
    EXPECT_EQ(Record().modelCode, -1);
}

TEST_F(VlxContract, InitAndUnInitWithBusyRetries)
{
    // The fixture already started the camera, so a second init returns 0.
    EXPECT_EQ(Record().stopped, 0);
    EXPECT_EQ(VlxCameraInit(0, &sink, page.GetSafeHwnd(), 1), 0); // already running

    const struct
    {
        const char* name;
        std::uint8_t format;
        LPARAM endState;
    } cases[] = {
        {"sequence", CAPTURE_FORMAT_BMP, -1},
        {"recording by hand", CAPTURE_FORMAT_VIDEO, 1},
    };
    // Both a sequence and a hand-stopped recording must survive an uninit issued while busy. The
    // call returns 0 and the camera keeps running. The run then ends by itself with its own final
    // state: -1 for the cut-short sequence, 1 for the recording.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        page.Clear();
        CaptureConfig config = MakeConfig(folder, page.GetSafeHwnd(), c.format);
        config.continuous = 1;
        config.frameCount = 50;
        config.intervalMs = 100;
        config.manualStop = 1;
        ASSERT_EQ(VlxCameraCapture(&config), 1);
        // After 50 ms the run must be under way, so the uninit below really meets a busy camera.
        Pump(50);
        EXPECT_EQ(Record().recording, 1);
        EXPECT_EQ(VlxCameraUnInit(), 0); // busy: the run is told to end
        EXPECT_EQ(Record().stopped, 0);
        RunToEnd();
        ASSERT_FALSE(page.Of(WM_CAPTURE_SAVED).empty());
        EXPECT_EQ(page.Of(WM_CAPTURE_SAVED).back().lParam, c.endState);
        EXPECT_EQ(Record().recording, 0);
        // Only after the run's last notice does uninit succeed. A second uninit on a stopped
        // camera also returns 1.
        EXPECT_EQ(VlxCameraUnInit(), 1);
        EXPECT_EQ(Record().stopped, 1);
        EXPECT_EQ(VlxCameraUnInit(), 1); // stopping a stopped camera is fine
        // Restarts the camera for the next case. The ASSERT stops the loop, since without a camera
        // the next case would prove nothing.
        ASSERT_EQ(VlxCameraInit(2, &sink, page.GetSafeHwnd(), 1), 1);
    }
}

TEST_F(VlxContract, ShowRectIsTheSensorRegionSetShowRectTheDestination)
{
    // This 400 x 300 destination differs from the 680 x 510 sensor region, so the two getters can
    // be told apart.
    RECT dest {0, 0, 400, 300};
    VlxCameraSetShowRect(&dest);
    RECT shown {};
    // GetShowRect returns the sensor region being shown, not the destination just set. The
    // destination is kept separately, as DestRect shows.
    VlxCameraGetShowRect(&shown);
    EXPECT_EQ(shown, (RECT {0, 0, 680, 510}));
    int w = 0, h = 0;
    ASSERT_EQ(VlxCameraGetImageSize(&w, &h), 1);
    EXPECT_EQ(w, 680);
    EXPECT_EQ(h, 510);
    EXPECT_EQ(VlxSimManager().DestRect(), dest);
}

TEST_F(VlxContract, CropMapsTheDrawingRectangleAndRestores)
{
    // Each case gives the destination, the rectangle drawn over it, whether the crop is taken, and
    // the sensor region shown afterwards.
    const struct
    {
        RECT dest;
        RECT drawn;
        int result;
        RECT shown;
    } cases[] = {
        {{0, 0, 340, 255}, {10, 20, 110, 120}, 1, {20, 40, 220, 240}}, // half scale
        {{100, 50, 440, 305}, {110, 70, 210, 170}, 1, {20, 40, 220, 240}}, // offset child
        {{0, 0, 340, 255}, {110, 120, 10, 20}, 1, {20, 40, 220, 240}}, // corners swapped
        {{0, 0, 680, 510}, {-50, -50, 100, 100}, 1, {0, 0, 100, 100}}, // clipped
        {{0, 0, 680, 510}, {0, 0, 3, 3}, 0, {0, 0, 680, 510}}, // too small: refused
    };
    // Case one: a 340 x 255 destination is half of 680 x 510, so drawn {10, 20, 110, 120} doubles
    // to {20, 40, 220, 240}. Case two first subtracts the destination's corner (100, 50) and gets
    // the same result. Swapped corners are normalised, out-of-range ones are clipped, and a 3 x 3
    // rectangle is refused and leaves the full region.
    for (const auto& c : cases) {
        RECT dest = c.dest, drawn = c.drawn, shown {};
        VlxCameraSetShowRect(&dest);
        EXPECT_EQ(VlxCameraCropImage(&drawn), c.result);
        VlxCameraGetShowRect(&shown);
        EXPECT_EQ(shown, c.shown) << drawn.left << "," << drawn.top;
        // The image the camera delivers is the area shown.
        int w = 0, h = 0;
        ASSERT_EQ(VlxCameraGetImageSize(&w, &h), 1);
        EXPECT_EQ(QSize(w, h), QSize(shown.right - shown.left, shown.bottom - shown.top));
        // Restoring brings back the whole sensor region, whatever the crop was.
        VlxCameraRestoreImage();
        VlxCameraGetShowRect(&shown);
        EXPECT_EQ(shown, (RECT {0, 0, 680, 510}));
        ASSERT_EQ(VlxCameraGetImageSize(&w, &h), 1);
        EXPECT_EQ(QSize(w, h), QSize(680, 510));
    }

    // A crop inside a crop maps through the region shown, and captures take the region.
    RECT dest {0, 0, 680, 510}, first {100, 100, 300, 300}, second {0, 0, 340, 255};
    // The second crop maps through the 200 x 200 region of the first. 340 x 255 of a 680 x 510
    // destination is half in each direction, so it takes 100 x 100 from the region's corner (100,
    // 100), giving {100, 100, 200, 200}.
    VlxCameraSetShowRect(&dest);
    ASSERT_EQ(VlxCameraCropImage(&first), 1);
    ASSERT_EQ(VlxCameraCropImage(&second), 1);
    RECT shown {};
    VlxCameraGetShowRect(&shown);
    EXPECT_EQ(shown, (RECT {100, 100, 200, 200}));
    CaptureConfig config = MakeConfig(folder, page.GetSafeHwnd(), CAPTURE_FORMAT_BMP);
    // A still taken while cropped is saved at the cropped 100 x 100, not at the sensor size.
    ASSERT_EQ(VlxCameraCapture(&config), 1);
    RunToEnd();
    std::string name;
    ASSERT_EQ(
        VlxCameraGetSaveImageFileName(int(page.Of(WM_CAPTURE_SAVED).back().wParam), &name), 1);
    CxImage saved;
    ASSERT_TRUE(saved.Load(name));
    EXPECT_EQ(saved.GetWidth(), 100);
    EXPECT_EQ(saved.GetHeight(), 100);
}

TEST_F(VlxContract, CaptureNoticesForEveryKindOfRun)
{
    // counts and saved list the expected wParam of each count notice and lParam of each saved
    // notice, in order. stopByHandAfterMs pumps that long and then stops the run by hand.
    struct Case
    {
        const char* name;
        std::function<void(CaptureConfig&)> configure;
        int stopByHandAfterMs; // 0: never
        std::vector<WPARAM> counts;
        std::vector<LPARAM> saved;
        const char* extension;
        std::size_t files;
    };
    // MakeConfig with JPG alone yields a single still. frameCount without continuous changes
    // nothing. Four video frames give counts 0 to 3 and one saved notice of 1. In seconds mode, 2
    // s gives counts {0, 1, 2}. A hand stop at 1500 ms gives {0, 1}, which shows stopValue is
    // ignored there.
    const Case cases[] = {
        {"still", [](CaptureConfig&) {}, 0, {0}, {0}, ".jpg", 1},
        {"sequence of 5",
            [](CaptureConfig& c) {
                c.format = c.stillFormat = CAPTURE_FORMAT_TIF;
                c.continuous = 1;
                c.frameCount = 5;
                c.intervalMs = 100;
            },
            0, {0, 1, 2, 3, 4}, {2, 2, 2, 2, 0}, ".tif", 5},
        {"sequence ignored without continuous",
            [](CaptureConfig& c) {
                c.format = c.stillFormat = CAPTURE_FORMAT_RAW;
                c.frameCount = 5;
            },
            0, {0}, {0}, ".raw", 1},
        {"video by frames",
            [](CaptureConfig& c) {
                c.format = CAPTURE_FORMAT_VIDEO;
                c.stopValue = 4;
            },
            0, {0, 1, 2, 3}, {1}, ".avi", 1},
        {"video by seconds",
            [](CaptureConfig& c) {
                c.format = CAPTURE_FORMAT_VIDEO;
                c.codecFourcc = FOURCC_MJPG;
                c.stopInSeconds = 1;
                c.stopValue = 2;
            },
            0, {0, 1, 2}, {1}, ".avi", 1},
        {"video by hand",
            [](CaptureConfig& c) {
                c.format = CAPTURE_FORMAT_VIDEO;
                c.manualStop = 1;
                c.stopInSeconds = 1;
                c.stopValue = 1; // ignored: only the hand stops it
            },
            1500, {0, 1}, {1}, ".avi", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page.Clear();
        // Each case writes into its own folder, so the file count and names belong to that case
        // alone.
        QTemporaryDir runDir;
        const std::string runFolder = runDir.path().toStdString();
        CaptureConfig config = MakeConfig(runFolder, page.GetSafeHwnd(), CAPTURE_FORMAT_JPG);
        c.configure(config);
        ASSERT_EQ(VlxCameraCapture(&config), 1);
        EXPECT_EQ(Record().recording, 1);
        // A second capture while one runs is refused.
        EXPECT_EQ(VlxCameraCapture(&config), 0); // one run at a time
        if (c.stopByHandAfterMs) {
            Pump(unsigned(c.stopByHandAfterMs));
            // Nothing is saved before the hand stop, which shows a manual run really waits for it.
            EXPECT_TRUE(page.Of(WM_CAPTURE_SAVED).empty());
            EXPECT_EQ(VlxCameraStopRecording(), 1);
        }
        RunToEnd();
        EXPECT_EQ(Counts(), c.counts);
        EXPECT_EQ(SavedStates(), c.saved);
        EXPECT_EQ(Record().recording, 0);
        // The record keeps the configuration of the last run.
        EXPECT_EQ(Record().captureConfig.format, config.format);

        const auto files = FilesIn(runFolder);
        EXPECT_EQ(files.size(), c.files);
        // Each saved notice's wParam resolves to an existing file in the run folder with the
        // case's extension.
        for (const Notice& n : page.Of(WM_CAPTURE_SAVED)) {
            std::string name;
            ASSERT_EQ(VlxCameraGetSaveImageFileName(int(n.wParam), &name), 1);
            EXPECT_EQ(fs::path(name).parent_path(), fs::path(runFolder));
            EXPECT_EQ(fs::path(name).extension(), c.extension);
            EXPECT_TRUE(fs::exists(name));
        }
    }
}

TEST_F(VlxContract, StillFilesDecodeAtTheCaptureResolution)
{
    // With the resolution unlocked, a capture uses its own resolution while the preview stays at
    // 680 x 510.
    VlxCameraSetResLockState(0);
    VlxCameraSetResCapture(1); // 1024 x 768 while previewing 680 x 510
    const struct
    {
        std::uint8_t format;
    } cases[] = {{CAPTURE_FORMAT_JPG}, {CAPTURE_FORMAT_BMP}, {CAPTURE_FORMAT_TIF}};
    for (const auto& c : cases) {
        page.Clear();
        CaptureConfig config = MakeConfig(folder, page.GetSafeHwnd(), c.format);
        ASSERT_EQ(VlxCameraCapture(&config), 1);
        RunToEnd();
        std::string name;
        ASSERT_EQ(
            VlxCameraGetSaveImageFileName(int(page.Of(WM_CAPTURE_SAVED).back().wParam), &name), 1);
        CxImage image;
        ASSERT_TRUE(image.Load(name)) << name;
        EXPECT_EQ(image.GetWidth(), 1024);
        EXPECT_EQ(image.GetHeight(), 768);
    }
    page.Clear();
    CaptureConfig raw = MakeConfig(folder, page.GetSafeHwnd(), CAPTURE_FORMAT_RAW);
    ASSERT_EQ(VlxCameraCapture(&raw), 1);
    RunToEnd();
    std::string name;
    VlxCameraGetSaveImageFileName(int(page.Of(WM_CAPTURE_SAVED).back().wParam), &name);
    // A raw file holds three bytes per pixel and nothing else: 1024 * 768 * 3 = 2,359,296 bytes.
    EXPECT_EQ(fs::file_size(name), 1024u * 768 * 3);
}

TEST_F(VlxContract, NamesStayInTheFolderAndNeverReplaceFiles)
{
    // These cases are refused and must write no file and start no run: names that climb out of the
    // folder, name a subfolder with either slash, or contain '..'. The same holds for an empty
    // folder, format 3 and an unknown codec.
    for (const char* bad : {"../escape", "sub/name", "sub\\name", "..", "a..b"}) {
        CaptureConfig config = MakeConfig(folder, page.GetSafeHwnd(), CAPTURE_FORMAT_JPG);
        config.fileName = bad;
        EXPECT_EQ(VlxCameraCapture(&config), 0) << bad;
    }
    CaptureConfig noFolder = MakeConfig("", page.GetSafeHwnd(), CAPTURE_FORMAT_JPG);
    EXPECT_EQ(VlxCameraCapture(&noFolder), 0);
    CaptureConfig badFormat = MakeConfig(folder, page.GetSafeHwnd(), 3);
    EXPECT_EQ(VlxCameraCapture(&badFormat), 0);
    CaptureConfig badCodec = MakeConfig(folder, page.GetSafeHwnd(), CAPTURE_FORMAT_VIDEO);
    badCodec.codecFourcc = MakeFourcc('A', 'B', 'C', 'D');
    EXPECT_EQ(VlxCameraCapture(&badCodec), 0);
    EXPECT_TRUE(FilesIn(folder).empty());
    EXPECT_EQ(Record().recording, 0);

    // Existing files are skipped, never replaced: with Cells_0001.jpg present, the next numbered
    // still becomes Cells_0002.jpg. A trailing backslash on the folder is accepted.
    std::ofstream(fs::path(folder) / "Cells_0001.jpg") << "keep me";
    std::ofstream(fs::path(folder) / "Exact.bmp") << "keep me too";
    CaptureConfig config = MakeConfig(folder + "\\", page.GetSafeHwnd(), CAPTURE_FORMAT_JPG);
    ASSERT_EQ(VlxCameraCapture(&config), 1);
    RunToEnd();
    // With the save dialog and a typed name, only one picture is taken although continuous asks
    // for three. Because Exact.bmp exists, the picture becomes Exact_1.bmp.
    CaptureConfig exact = MakeConfig(folder, page.GetSafeHwnd(), CAPTURE_FORMAT_BMP);
    exact.useSaveDialog = 1;
    exact.fileName = "Exact";
    exact.continuous = 1; // one picture only with a typed name
    exact.frameCount = 3;
    page.Clear();
    ASSERT_EQ(VlxCameraCapture(&exact), 1);
    RunToEnd();
    EXPECT_EQ(SavedStates(), (std::vector<LPARAM> {0}));
    EXPECT_EQ(FilesIn(folder),
        (std::vector<std::string> {
            "Cells_0001.jpg", "Cells_0002.jpg", "Exact.bmp", "Exact_1.bmp"}));
    // The file that was skipped keeps its old content.
    std::ifstream kept(fs::path(folder) / "Cells_0001.jpg");
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "keep me");
}

TEST_F(VlxContract, FullDiskOrUnusableFolderEndsTheRunWithNothingHalfWrittenAndSaysWhy)
{
    // plain is an ordinary file, so a folder below it cannot exist, which gives the ENOTDIR case.
    std::ofstream(fs::path(folder) / "plain") << "x";
    // Pictures of earlier runs: a failure names the file it could not write, not these.
    const std::vector<std::string> earlier {"Cells_0001.avi", "Cells_0001.bmp", "plain"};
    for (const std::string& name : earlier)
        if (name != "plain")
            std::ofstream(fs::path(folder) / name) << "keep me";
    QTemporaryDir other;
    // Made unwritable for the test. Error() is the errno a write there is expected to give.
    const test_support::UnwritableFolder locked(other.path().toStdString());
    const struct
    {
        const char* name;
        std::string folder;
        std::int64_t space;
        std::uint8_t format;
        int error;
        const char* file; // the name the run could not write
    } cases[] = {
        {"full disk, still", folder, 1000, CAPTURE_FORMAT_BMP, ENOSPC, "Cells_0002.bmp"},
        {"full disk before the first frame", folder, 400000, CAPTURE_FORMAT_VIDEO, ENOSPC,
            "Cells_0002.avi"},
        {"folder under a file", folder + "/plain/sub", -1, CAPTURE_FORMAT_JPG, ENOTDIR,
            "Cells_0001.jpg"},
        {"unwritable folder, still", locked.Path(), -1, CAPTURE_FORMAT_JPG, locked.Error(),
            "Cells_0001.jpg"},
        {"unwritable folder, video", locked.Path(), -1, CAPTURE_FORMAT_VIDEO, locked.Error(),
            "Cells_0001.avi"},
    };
    // The space limit depends on the case. 1000 bytes cannot hold a BMP. 400000 bytes is less than
    // one 680 x 510 frame of 680 * 510 * 3 = 1,040,400 bytes, so the recording fails before its
    // first frame. -1 leaves space out of it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        page.Clear();
        CaptureFile::SetSpaceLimitForTest(c.space);
        CaptureConfig config = MakeConfig(c.folder, page.GetSafeHwnd(), c.format);
        // 100 frames would keep a recording going, so each case must end early through its failure
        // rather than finish normally.
        config.stopValue = 100;
        ASSERT_EQ(VlxCameraCapture(&config), 1);
        RunToEnd();
        // The run ends with one saved notice of -1 whose wParam is -1, meaning no file index. The
        // folder holds exactly the earlier files, with nothing half written.
        EXPECT_EQ(SavedStates(), (std::vector<LPARAM> {-1}));
        EXPECT_EQ(page.Of(WM_CAPTURE_SAVED).back().wParam, WPARAM(-1));
        EXPECT_EQ(FilesIn(folder), earlier);
        EXPECT_EQ(Record().recording, 0);
        CaptureFile::SetSpaceLimitForTest(-1);

        // After the end of the run: which file, and the system's reason.
        std::vector<UINT> ends;
        // Order matters: the end-of-run notice comes first and the failure notice after it.
        for (const Notice& n : page.notices)
            if (n.message == WM_CAPTURE_SAVED || n.message == WM_CAPTURE_FAILED)
                ends.push_back(n.message);
        EXPECT_EQ(ends, (std::vector<UINT> {WM_CAPTURE_SAVED, WM_CAPTURE_FAILED}));
        const std::vector<Notice> failed = page.Of(WM_CAPTURE_FAILED);
        ASSERT_EQ(failed.size(), 1u);
        CaptureFailure failure;
        // The failed notice's wParam is the key to the details: the file not written, the errno
        // and its generic message, whether it was a recording, and no frames kept.
        ASSERT_EQ(VlxCameraGetCaptureFailure(int(failed[0].wParam), &failure), 1);
        EXPECT_EQ(fs::path(failure.file).parent_path(), fs::path(c.folder));
        EXPECT_EQ(fs::path(failure.file).filename().string(), std::string(c.file));
        EXPECT_EQ(failure.error, c.error);
        EXPECT_EQ(failure.reason, std::generic_category().message(c.error));
        EXPECT_EQ(failure.recording, c.format == CAPTURE_FORMAT_VIDEO ? 1 : 0);
        EXPECT_EQ(failure.framesKept, 0);
    }
    EXPECT_TRUE(FilesIn(locked.Path()).empty());
    // An unknown index returns 0 and clears the output. A null output returns 0 as well.
    CaptureFailure none;
    none.file = "untouched";
    EXPECT_EQ(VlxCameraGetCaptureFailure(1 << 20, &none), 0);
    EXPECT_TRUE(none.file.empty());
    EXPECT_EQ(VlxCameraGetCaptureFailure(-1, nullptr), 0);
}

// A sequence stops at its first file that cannot be written (here the kernel refuses it, as
// on a full disk); the files before it stay as they were, and the notice says how many.
TEST_F(VlxContract, ASequenceStopsAtTheFirstFileThatCannotBeWritten)
{
    CaptureConfig config = MakeConfig(folder, page.GetSafeHwnd(), CAPTURE_FORMAT_BMP);
    config.continuous = 1;
    config.frameCount = 5;
    config.intervalMs = 100;
    ASSERT_EQ(VlxCameraCapture(&config), 1);
    // Waits up to a second for two sequence files, so the limit set below catches the third.
    for (int t = 0; t < 1000 && page.Of(WM_CAPTURE_SAVED).size() < 2; t += 10)
        Pump(10);
    ASSERT_EQ(SavedStates(), (std::vector<LPARAM> {2, 2}));
    const std::vector<std::string> kept = FilesIn(folder);
    ASSERT_EQ(kept.size(), 2u);
    const std::uintmax_t size = fs::file_size(fs::path(folder) / kept[0]);
    {
        // 4096 bytes is far below one 680 x 510 BMP, so the third write fails with EFBIG. Active()
        // is asserted because everything after it needs the limit in force. The limit lasts only
        // until the block ends.
        const test_support::ScopedFileSizeLimit full(4096);
        ASSERT_TRUE(full.Active());
        RunToEnd();
    }
    // Two files are followed by -1, and only the two written files got count notices.
    EXPECT_EQ(SavedStates(), (std::vector<LPARAM> {2, 2, -1}));
    EXPECT_EQ(Counts(), (std::vector<WPARAM> {0, 1}));
    EXPECT_EQ(FilesIn(folder), kept);
    // Both kept files still have the size the first had before the limit, so nothing truncated
    // them.
    for (const std::string& name : kept)
        EXPECT_EQ(fs::file_size(fs::path(folder) / name), size) << name;

    const std::vector<Notice> failed = page.Of(WM_CAPTURE_FAILED);
    ASSERT_EQ(failed.size(), 1u);
    CaptureFailure failure;
    ASSERT_EQ(VlxCameraGetCaptureFailure(int(failed[0].wParam), &failure), 1);
    // The failure names Cells_0003, the file the third step would have written, and reports 2 of
    // the 5 files wanted.
    EXPECT_EQ(failure.file, (fs::path(folder) / "Cells_0003.bmp").string());
    EXPECT_EQ(failure.error, EFBIG);
    EXPECT_EQ(failure.filesSaved, 2);
    EXPECT_EQ(failure.filesWanted, 5);
    EXPECT_EQ(failure.recording, 0);
}

TEST_F(VlxContract, SavedFileNamesAreBoundsChecked)
{
    // Before any capture there is no index 0, and the output string is emptied.
    std::string name = "untouched";
    EXPECT_EQ(VlxCameraGetSaveImageFileName(0, &name), 0);
    EXPECT_EQ(name, "");
    CaptureConfig config = MakeConfig(folder, page.GetSafeHwnd(), CAPTURE_FORMAT_JPG);
    ASSERT_EQ(VlxCameraCapture(&config), 1);
    RunToEnd();
    // After one still only index 0 resolves. Negative and too-large indices fail and leave the
    // name empty.
    for (const auto& [index, ok] :
        {std::pair {-1, 0}, std::pair {0, 1}, std::pair {1, 0}, std::pair {1 << 30, 0}}) {
        name = "untouched";
        EXPECT_EQ(VlxCameraGetSaveImageFileName(index, &name), ok) << index;
        EXPECT_EQ(name.empty(), ok == 0) << index;
    }
    EXPECT_EQ(VlxCameraGetSaveImageFileName(0, nullptr), 0);
}

TEST_F(VlxContract, UnplugDuringASequenceEndsTheRunCleanly)
{
    std::vector<std::pair<std::string, bool>> plugEvents;
    // Records each arrival or departure with its device path, in order.
    VlxSimSetPlugHandler(
        [&](const std::string& path, bool arrived) { plugEvents.emplace_back(path, arrived); });
    // The returned path identifies the plugged camera. Lower-casing it checks that the lookup
    // below ignores case.
    std::string path = VlxSimPlugCamera("mono"); // a second camera, listed on arrival
    int index = -1;
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    // An arrival (last argument 1) puts the camera second in the list, at index 1. An unknown path
    // is refused.
    ASSERT_EQ(VlxChangeCamera(&index, lower.c_str(), 1), 1);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(VlxChangeCamera(&index, "SIM#NOTHING#9", 1), 0);

    CaptureConfig config = MakeConfig(folder, page.GetSafeHwnd(), CAPTURE_FORMAT_JPG);
    config.continuous = 1;
    config.frameCount = 5;
    config.intervalMs = 100;
    ASSERT_EQ(VlxCameraCapture(&config), 1);
    // With a 100 ms interval, 250 ms covers the files at 0, 100 and 200 ms: three in all.
    Pump(250); // three files
    // The path of the camera in use, which the unplug and removal below refer to.
    const std::string current = "USB#VID_F0E2&PID_0001#SIM-COLOUR-1";
    ASSERT_EQ(VlxSimUnplugCamera(current), 1);
    RunToEnd();
    // The three saved files keep state 2, the unplug ends the run with -1, and every kept file
    // still loads.
    EXPECT_EQ(SavedStates(), (std::vector<LPARAM> {2, 2, 2, -1}));
    EXPECT_EQ(Counts(), (std::vector<WPARAM> {0, 1, 2}));
    const auto files = FilesIn(folder);
    ASSERT_EQ(files.size(), 3u);
    for (const std::string& f : files) {
        CxImage image;
        EXPECT_TRUE(image.Load((fs::path(folder) / f).string())) << f;
    }

    // The listener's removal notice, then the program's stop and removal.
    ASSERT_EQ(VlxChangeCamera(&index, current.c_str(), 0), 1);
    // The removal notice (last argument 0) for the current camera reports its index 0. Stopping
    // and removing it then leaves one camera, and the mono one (model 2) becomes chosen.
    EXPECT_EQ(index, 0);
    EXPECT_EQ(VlxCameraUnInit(), 1);
    EXPECT_EQ(VlxRemoveCurrentCamera(), 1);
    int count = 0;
    VlxGetCameraCount(&count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(Record().modelCode, 2); // the other camera is chosen

    // A camera that leaves while not current goes from the list at once.
    ASSERT_EQ(VlxSimUnplugCamera(path), 1);
    // The removal call for a camera not in use returns 1 at once. The first two events checked are
    // the arrival and the current camera's departure.
    ASSERT_EQ(VlxChangeCamera(&index, path.c_str(), 0), 1);
    ASSERT_EQ(plugEvents.size(), 3u);
    EXPECT_EQ(plugEvents[0], std::make_pair(path, true));
    EXPECT_EQ(plugEvents[1], std::make_pair(current, false));
}

TEST_F(VlxContract, DeadNotificationWindowsAreIgnored)
{
    // The window is destroyed when the block ends, so dead names a window that no longer exists.
    HWND dead = 0;
    {
        NoticeWindow gone;
        dead = gone.GetSafeHwnd();
    }
    VlxCameraUnInit();
    // Restarts the camera with the dead window as its notice target, and the capture names it as
    // well.
    ASSERT_EQ(VlxCameraInit(2, &sink, dead, 1), 1);
    CaptureConfig config = MakeConfig(folder, dead, CAPTURE_FORMAT_JPG);
    config.continuous = 1;
    config.frameCount = 2;
    config.intervalMs = 10;
    ASSERT_EQ(VlxCameraCapture(&config), 1);
    // 500 ms is ample for two frames 10 ms apart. The run must finish and write both files
    // although none of its notices can be delivered, and page receives none of them.
    Pump(500);
    EXPECT_EQ(Record().recording, 0);
    EXPECT_EQ(FilesIn(folder).size(), 2u);
    EXPECT_TRUE(page.notices.empty());
    EXPECT_GT(sink.frames.load(), 0);
}

TEST_F(VlxContract, FrameNoticesCarryTheRateAndTheCaptureRequest)
{
    // At 20 ms a frame, 200 ms yields about ten frame notices. Nine allows for where the count
    // starts.
    Pump(200);
    const auto frames = page.Of(WM_CAMERA_FRAME);
    ASSERT_GE(frames.size(), 9u);
    // Ordinary frames carry wParam 0.
    EXPECT_EQ(frames.front().wParam, 0u);
    // 20 ms per frame: 50 frames per second = lParam x 0.0012.
    EXPECT_EQ(frames.front().lParam, 41667);
    // 41667 * 0.0012 = 50.0004 frames a second, within 0.001 of 50.
    EXPECT_NEAR(double(frames.front().lParam) * 0.0012, 50.0, 0.001);
    // Each frame notice matches exactly one frame delivered to the sink.
    EXPECT_EQ(sink.frames.load(), int(frames.size()));

    page.Clear();
    // A requested capture marks the next frame notice with wParam 2.
    VlxSimRequestCapture();
    Pump(0);
    ASSERT_EQ(page.Of(WM_CAMERA_FRAME).size(), 1u);
    EXPECT_EQ(page.Of(WM_CAMERA_FRAME)[0].wParam, 2u);
}

TEST_F(VlxContract, ParameterGroupsThroughTheFacade)
{
    // The colour camera holds 4 groups and model16 holds 20. One group more is refused with 0, and
    // the record keeps exactly the limit with names in the order added.
    for (const auto& [cameras, limit] : {std::pair {"colour", 4}, std::pair {"model16", 20}}) {
        SCOPED_TRACE(cameras);
        Start(cameras);
        for (int i = 0; i < limit; ++i) {
            std::string name = "Group " + std::to_string(i);
            ASSERT_EQ(VlxCameraAddParamterTeam(&name), 1);
        }
        std::string extra = "Extra";
        EXPECT_EQ(VlxCameraAddParamterTeam(&extra), 0); // refused: the caller can tell
        const CameraMgrParameter record = Record();
        EXPECT_EQ(record.groupCount, limit);
        ASSERT_EQ(record.groupNames.size(), std::size_t(limit));
        ASSERT_EQ(record.groupIds.size(), std::size_t(limit));
        EXPECT_EQ(record.groupNames.back(), "Group " + std::to_string(limit - 1));
        // -1, the count itself and 255 are out of range for every group call.
        for (int bad : {-1, limit, 255}) {
            EXPECT_EQ(VlxCameraSaveParamterTeam(bad), 0);
            EXPECT_EQ(VlxCameraReadParamterTeam(bad), 0);
            EXPECT_EQ(VlxCameraDelParamterTeam(bad), 0);
            EXPECT_EQ(VlxCameraSetParamterTeamName(bad, &extra), 0);
        }
    }
    // Save, change, read back: the group brings its settings and becomes current.
    VlxCameraSetGammaValue(14);
    // This runs on model16, the last camera started, with its 20 groups, so deleting one leaves
    // 19.
    ASSERT_EQ(VlxCameraSaveParamterTeam(2), 1);
    VlxCameraSetGammaValue(6);
    ASSERT_EQ(VlxCameraReadParamterTeam(2), 1);
    EXPECT_EQ(Current().gamma, 14);
    EXPECT_EQ(Current().groupId, Record().groupIds[2]);
    ASSERT_EQ(VlxCameraDelParamterTeam(2), 1);
    EXPECT_EQ(Record().groupCount, 19);
}

TEST_F(VlxContract, WhiteBalanceSucceedsOnAGreyFieldAndFailsWhenClipped)
{
    // 12 ms keeps the field unclipped, so the balance can measure it.
    VlxCameraSetExposureTimeMS(12000, 1);
    Pump(100);
    // Warm light: before balance the red channel is brighter than the blue one.
    const CameraCurParameter before = Current();
    // A one-shot balance lowers red and raises blue. Green is left as the reference, and the mode
    // returns to 0.
    ASSERT_EQ(VlxCameraSetAWBState(1), 1);
    const CameraCurParameter after = Current();
    EXPECT_LT(after.redGain, before.redGain);
    EXPECT_GT(after.blueGain, before.blueGain);
    EXPECT_EQ(after.greenGain, before.greenGain);
    EXPECT_EQ(after.wbMode, 0);
    // Two more 20 ms frames bring a balanced frame. Its blue and red means must be within 3% of
    // green.
    Pump(40);
    const auto frame = VlxSimManager().LatestFrame();
    ASSERT_TRUE(frame);
    // The Mat only wraps the frame's bytes with its row stride to average them.
    const cv::Scalar mean = cv::mean(cv::Mat(frame->GetHeight(), frame->GetWidth(), CV_8UC3,
        const_cast<std::uint8_t*>(frame->GetBits()), frame->GetEffWidth()));
    EXPECT_NEAR(mean[0] / mean[1], 1.0, 0.03);
    EXPECT_NEAR(mean[2] / mean[1], 1.0, 0.03);

    // Five times the light clips most of the field: refused, gains untouched.
    VlxCameraSetExposureTimeMS(60000, 1);
    EXPECT_NE(VlxCameraSetAWBState(1), 1);
    EXPECT_EQ(Current().redGain, after.redGain);
    EXPECT_EQ(Current().blueGain, after.blueGain);

    // Area balance over a region of the drawing child, and nothing while stopped.
    VlxCameraSetExposureTimeMS(15000, 1);
    // The area is in the coordinates of a half-size destination and is mapped to the sensor the
    // way a crop is.
    RECT dest {0, 0, 340, 255}, area {10, 10, 60, 60};
    VlxCameraSetShowRect(&dest);
    EXPECT_EQ(VlxCameraSetAreaWBState(&area), 1);
    VlxCameraUnInit();
    EXPECT_NE(VlxCameraSetAWBState(1), 1);
}

TEST_F(VlxContract, AreaBalanceAndLevelsMeasureWhatTheMirroredPictureShows)
{
    VlxCameraSetExposureTimeMS(15000, 1);
    RECT dest {0, 0, 680, 510};
    VlxCameraSetShowRect(&dest);
    const CameraCurParameter start = Current();
    struct Result
    {
        int low = 0, high = 0, red = 0, blue = 0;
        bool operator==(const Result&) const = default;
    };
    // Each measurement starts from default levels and the starting gains, so a result depends only
    // on the area measured.
    const auto measure = [&](RECT area) {
        VlxCameraLevelsDefault();
        VlxCameraSetGain(start.redGain, start.greenGain, start.blueGain);
        Result r;
        EXPECT_EQ(VlxCameraCalcAreaLevels(&area), 1);
        VlxCameraGetLevelsValues(&r.low, &r.high);
        EXPECT_EQ(VlxCameraSetAreaWBState(&area), 1);
        r.red = Current().redGain;
        r.blue = Current().blueGain;
        return r;
    };
    const RECT area {20, 30, 200, 150};
    // On 680 x 510, mirroring across x maps columns 20..200 to 680 - 200..680 - 20 = 480..660.
    // Mirroring across y maps rows 30..150 to 510 - 150..510 - 30 = 360..480.
    const struct
    {
        int axis;
        RECT mirrored; // the same pixels of the specimen, with the mirror off
    } cases[] = {
        {0, {480, 30, 660, 150}},
        {1, {20, 360, 200, 480}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.axis);
        const Result there = measure(c.mirrored);
        // If the two places measured alike, the equality after the mirror would prove nothing.
        ASSERT_FALSE(measure(area) == there); // the two places differ
        ASSERT_EQ(VlxCameraSetMirror(c.axis, 1), 1);
        EXPECT_TRUE(measure(area) == there);
        // The mirror goes off again before the next axis.
        VlxCameraSetMirror(c.axis, 0);
    }
}

TEST_F(VlxContract, FlatFieldNeedsAReferenceAndLevelsStaySane)
{
    // Flat fielding is refused without a reference. CalcFlatFielding takes one and turns the
    // correction on, and after that it can be switched off and on.
    EXPECT_EQ(VlxCameraSetFlatFieldingState(1), 0);
    EXPECT_EQ(Current().flatField, 0);
    VlxCameraSetExposureTimeMS(15000, 1);
    ASSERT_EQ(VlxCameraCalcFlatFielding(), 1);
    EXPECT_EQ(Current().flatField, 1);
    EXPECT_EQ(VlxCameraSetFlatFieldingState(0), 1);
    EXPECT_EQ(VlxCameraSetFlatFieldingState(1), 1);

    // With channel 2 shown, the crossed pair 200 over 100 is stored as given and frames still
    // render. Channel 3's low level stays 0.
    VlxCameraSetShowChannel(2);
    VlxCameraSetLevelsValues(200, 100);
    int low = 0, high = 255;
    VlxCameraGetLevelsValues(&low, &high);
    EXPECT_EQ(low, 200);
    EXPECT_EQ(high, 100);
    Pump(40); // frames with a crossed pair still render
    EXPECT_EQ(Record().levelsLow[2], 200);
    EXPECT_EQ(Record().levelsLow[3], 0); // other channels untouched

    // Even a 1 x 1 area must give low below high.
    RECT dest {0, 0, 680, 510}, tiny {5, 5, 6, 6};
    VlxCameraSetShowRect(&dest);
    ASSERT_EQ(VlxCameraCalcAreaLevels(&tiny), 1);
    VlxCameraGetLevelsValues(&low, &high);
    EXPECT_LT(low, high);

    VlxCameraSetAutoLevelsState(1);
    Pump(40);
    VlxCameraGetLevelsValues(&low, &high);
    EXPECT_LT(low, high);
    // The default restores 0 and 255 and turns the channel's auto levels off.
    VlxCameraLevelsDefault();
    VlxCameraGetLevelsValues(&low, &high);
    EXPECT_EQ(std::pair(low, high), std::pair(0, 255));
    EXPECT_EQ(Record().levelsAuto[2], 0);
}

TEST_F(VlxContract, FluorescenceGuideRunsAsynchronouslyAndReports)
{
    // Switches to the mono camera for the guide.
    Start("mono");
    NoticeWindow wizard;
    // Step 3 is refused. Step 1 is accepted but posts nothing until frames arrive.
    EXPECT_EQ(VlxCameraFluorescenceGuide(wizard.GetSafeHwnd(), 3), 0);
    ASSERT_EQ(VlxCameraFluorescenceGuide(wizard.GetSafeHwnd(), 1), 1);
    DeliverPosted();
    EXPECT_TRUE(wizard.notices.empty()); // not done at once
    // Three frames finish a step, which posts one WM_FLUOGUIDE_DONE with the step number in
    // wParam. Step 1 leaves auto exposure off, and step 2 raises the black level.
    VlxSimPumpFrames(3);
    DeliverPosted();
    ASSERT_EQ(wizard.notices.size(), 1u);
    EXPECT_EQ(wizard.notices[0].message, WM_FLUOGUIDE_DONE);
    EXPECT_EQ(wizard.notices[0].wParam, 1u);
    EXPECT_EQ(Current().autoExposure, 0);

    ASSERT_EQ(VlxCameraFluorescenceGuide(wizard.GetSafeHwnd(), 2), 1);
    VlxSimPumpFrames(3);
    DeliverPosted();
    ASSERT_EQ(wizard.notices.size(), 2u);
    EXPECT_EQ(wizard.notices[1].wParam, 2u);
    EXPECT_GT(Current().blackLevel, 0);

    // Speed-up previews at the binned resolution until restored.
    VlxCameraFluoSpeedupRes(0);
    // Speed-up 0 halves the preview width to 696, and 1 restores 1392.
    int w = 0, h = 0;
    VlxCameraGetImageSize(&w, &h);
    EXPECT_EQ(w, 696);
    VlxCameraFluoSpeedupRes(1);
    VlxCameraGetImageSize(&w, &h);
    EXPECT_EQ(w, 1392);

    // Stopping the camera mid-step still ends the step, once, so the wizard never waits
    // for ever; the exposure stays as it was.
    wizard.Clear();
    // Stopping the camera mid-step posts exactly one done notice for step 1. A restarted camera
    // running five more frames adds none, and the exposure read after the first frame stays the
    // same.
    ASSERT_EQ(VlxCameraFluorescenceGuide(wizard.GetSafeHwnd(), 1), 1);
    VlxSimPumpFrames(1);
    const int exposure = Current().exposureUs;
    ASSERT_EQ(VlxCameraUnInit(), 1);
    DeliverPosted();
    EXPECT_EQ(wizard.notices, (std::vector<Notice> {{WM_FLUOGUIDE_DONE, 1, 0}}));
    ASSERT_EQ(VlxCameraInit(0, &sink, page.GetSafeHwnd(), 1), 1);
    VlxSimPumpFrames(5);
    VlxCameraUnInit();
    DeliverPosted();
    EXPECT_EQ(wizard.notices.size(), 1u);
    EXPECT_EQ(Current().exposureUs, exposure);
}

TEST_F(VlxContract, AStoppedGuideStepPostsNothingAndLeavesTheSettings)
{
    Start("mono");
    // With no step running, stopping returns 0.
    EXPECT_EQ(VlxCameraStopFluorescenceGuide(), 0); // nothing running
    NoticeWindow wizard;
    ASSERT_EQ(VlxCameraFluorescenceGuide(wizard.GetSafeHwnd(), 1), 1);
    VlxSimPumpFrames(1);
    const int exposure = Current().exposureUs;
    // A stopped step is dropped: neither later frames nor an uninit post its notice, and the
    // exposure stays.
    EXPECT_EQ(VlxCameraStopFluorescenceGuide(), 1);
    VlxSimPumpFrames(5);
    VlxCameraUnInit(); // a stop no longer ends a step that was dropped
    DeliverPosted();
    EXPECT_TRUE(wizard.notices.empty());
    EXPECT_EQ(Current().exposureUs, exposure);
}

TEST_F(VlxContract, AGuideNoticeToAWindowThatDiedIsDropped)
{
    Start("mono");
    // The wizard's window dies at the end of the block while its step is still pending.
    HWND gone = 0;
    {
        NoticeWindow wizard;
        gone = wizard.GetSafeHwnd();
        ASSERT_EQ(VlxCameraFluorescenceGuide(gone, 1), 1);
    }
    VlxSimPumpFrames(3);
    DeliverPosted(); // the notice finds no window and goes nowhere
    EXPECT_EQ(Current().autoExposure, 0); // the step itself still ran
    // The handle is dead, so posting to it fails.
    EXPECT_FALSE(PostMessage(gone, WM_FLUOGUIDE_DONE, 1, 0));
}

TEST_F(VlxContract, ADyeIsKeptWithoutACameraAndTintsTheMonoPicture)
{
    // The dye is kept with no camera at all: setting it returns 1 and the record holds it. Null is
    // refused.
    VlxSimReset({"none", false, true, {}});
    FluoDyeSetting red {1, 0, 0, 546, 647, 255, 0, 0};
    EXPECT_EQ(VlxCameraSetFluorescenceDye(&red), 1);
    EXPECT_EQ(Record().dyeSetting, red);
    EXPECT_EQ(VlxCameraSetFluorescenceDye(nullptr), 0);

    // Returns the channel means of the latest frame, or zeros when no frame exists yet.
    auto frameMean = [] {
        const auto frame = VlxSimManager().LatestFrame();
        return frame ? cv::mean(cv::Mat(frame->GetHeight(), frame->GetWidth(), CV_8UC3,
                   const_cast<std::uint8_t*>(frame->GetBits()), frame->GetEffWidth()))
                     : cv::Scalar();
    };
    // A mono frame has blue and red within one level of each other. After the red dye, blue and
    // green fall near zero and red keeps at least 90% of the grey.
    Start("mono");
    VlxSimPumpFrames(1);
    const cv::Scalar grey = frameMean();
    EXPECT_NEAR(grey[0], grey[2], 1.0);
    ASSERT_EQ(VlxCameraSetFluorescenceDye(&red), 1);
    VlxSimPumpFrames(1);
    const cv::Scalar tinted = frameMean();
    EXPECT_LT(tinted[0], 1.0); // blue
    EXPECT_LT(tinted[1], 1.0); // green
    EXPECT_GT(tinted[2], grey[2] * 0.9); // red keeps the brightness
}

TEST_F(VlxContract, CoolingNoticesAboutOnceASecondAndDrawsItsHistory)
{
    Start("mono");
    // Cooling keeps reporting while the camera is stopped. The receiving window is set separately
    // for these notices.
    VlxCameraUnInit(); // the sensor keeps cooling, and reporting, while stopped
    VlxCameraSetHWndReceive(page.GetSafeHwnd());
    ASSERT_EQ(VlxCameraSetTemperature(-10.0f), 1);
    // A NaN target is refused.
    EXPECT_EQ(VlxCameraSetTemperature(std::nanf("")), 0);
    page.Clear();
    // 30 s at about one notice a second should give 29 to 31 notices.
    Pump(30000);
    const auto notices = page.Of(WM_TEMPERATURE_CHANGED);
    EXPECT_GE(notices.size(), 29u);
    EXPECT_LE(notices.size(), 31u);
    float celsius = 0;
    ASSERT_EQ(VlxCameraGetCurTemperature(&celsius), 1);
    // -10 + 35 / e ≈ -10 + 12.88 = 2.88 degrees after the 30 s.
    EXPECT_NEAR(celsius, -10.0 + 35.0 / std::exp(1.0), 0.2);
    // The target is recorded in whole degrees.
    EXPECT_EQ(Current().coolingValue, -10);

    QImage canvas(300, 200, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        RECT area {20, 20, 220, 120};
        // The area is 200 x 100 at (20, 20). The count below allows one pixel beyond each edge,
        // 19..221 by 19..121, and requires nothing painted outside that.
        ASSERT_EQ(VlxCameraDrawTemperature(&painter, &area), 1);
    }
    int inside = 0, outside = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (canvas.pixel(x, y) != qRgb(255, 255, 255))
                (x >= 19 && x <= 221 && y >= 19 && y <= 121 ? inside : outside)++;
    EXPECT_GT(inside, 400); // frame, target line and curve
    EXPECT_EQ(outside, 0);

    // The colour camera has no cooling: temperature calls return 0 and leave the output at 123.
    Start("colour"); // no cooling
    celsius = 123;
    EXPECT_EQ(VlxCameraGetCurTemperature(&celsius), 0);
    EXPECT_EQ(celsius, 123);
    EXPECT_EQ(VlxCameraSetTemperature(-5.0f), 0);
}

TEST_F(VlxContract, HistogramIsDrawnInsideTheGivenRectangle)
{
    // 60 ms gives three frames for the histogram to hold.
    Pump(60);
    QImage canvas(300, 200, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        // The area is 256 x 100, with the same one-pixel slack on each side as in the cooling
        // test.
        RECT area {10, 10, 266, 110};
        VlxDrawHistogramData(&painter, &area);
        VlxDrawHistogramFram(&painter, &area);
    }
    int inside = 0, outside = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (canvas.pixel(x, y) != qRgb(255, 255, 255))
                (x >= 9 && x <= 267 && y >= 9 && y <= 111 ? inside : outside)++;
    EXPECT_GT(inside, 500);
    EXPECT_EQ(outside, 0);
}

TEST_F(VlxContract, DrawFramePaintsOnlyForTheDrawingTarget)
{
    Pump(40);
    QImage canvas(400, 300, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    // 340 x 255 at (20, 10) is half of 680 x 510.
    RECT dest {20, 10, 360, 265}; // half size
    VlxCameraSetShowRect(&dest);
    CountingSink other;
    {
        QPainter painter(&canvas);
        // A sink that is not the drawing target paints nothing and returns 0. The target paints,
        // but only within the exposed 200 x 300.
        EXPECT_EQ(VlxCameraDrawFrame(&other, &painter, canvas.rect()), 0);
        EXPECT_EQ(VlxCameraDrawFrame(&sink, &painter, QRect(0, 0, 200, 300)), 1);
    }
    // (100, 100) lies in both the exposed part and the destination, (300, 100) lies only in the
    // destination, and (10, 5) lies above and left of it.
    EXPECT_NE(canvas.pixel(100, 100), qRgb(0, 0, 0));
    EXPECT_EQ(canvas.pixel(300, 100), qRgb(0, 0, 0)); // outside the exposed part
    EXPECT_EQ(canvas.pixel(10, 5), qRgb(0, 0, 0)); // outside the destination

    CameraFrameSink* saved = nullptr;
    // The drawing target is the fixture's sink. After SetDrawHWnd(&other) frames go only to other,
    // and SetDrawHDC(saved) restores the sink.
    VlxCameraGetDrawHDC(&saved);
    EXPECT_EQ(saved, &sink);
    VlxCameraSetDrawHWnd(&other);
    const int before = sink.frames.load();
    Pump(40);
    EXPECT_EQ(sink.frames.load(), before);
    EXPECT_GT(other.frames.load(), 0);
    VlxCameraSetDrawHDC(saved);
}

// The live picture is the whole frame at every zoom: scaled down by a whole factor or not,
// or up, it matches a plain box average of the frame, with no edge cut off, shifted or left
// unpainted.
TEST_F(VlxContract, DrawFrameShowsTheWholeFrameAtAnyScale)
{
    Pump(40);
    int width = 0, height = 0;
    ASSERT_EQ(VlxCameraGetImageSize(&width, &height), 1);
    const auto paint = [&](int w, int h) {
        QImage canvas(w, h, QImage::Format_RGB32);
        canvas.fill(Qt::black);
        RECT dest {0, 0, w, h};
        VlxCameraSetShowRect(&dest);
        QPainter painter(&canvas);
        EXPECT_EQ(VlxCameraDrawFrame(&sink, &painter, canvas.rect()), 1);
        return canvas;
    };
    // Drawn at native size the canvas is the frame itself, and serves as the reference.
    const QImage frame = paint(width, height);
    // Each shown pixel against the mean of the frame's pixels it covers.
    const auto boxAverage = [&](int x, int y, int w, int h) {
        // For output index i the span runs from floor(i * from / to) to floor((i + 1) * from / to)
        // and holds at least one pixel. At 680 shown as 204 (scale 0.3), column 0 covers 0..3. At
        // 1020 (scale 1.5) it covers 0..1.
        const auto span = [](int i, int from, int to) {
            const int first = int(double(i) * from / to);
            return std::pair(first, std::max(first + 1, int(double(i + 1) * from / to)));
        };
        const auto [x0, x1] = span(x, width, w);
        const auto [y0, y1] = span(y, height, h);
        std::array<int, 3> sum {};
        for (int v = y0; v < y1; ++v)
            for (int u = x0; u < x1; ++u) {
                const QRgb p = frame.pixel(u, v);
                sum[0] += qRed(p), sum[1] += qGreen(p), sum[2] += qBlue(p);
            }
        const int count = (x1 - x0) * (y1 - y0);
        return std::array<int, 3> {sum[0] / count, sum[1] / count, sum[2] / count};
    };
    // 0.25 is a whole factor of 4, 0.3 to 0.8 are not whole factors, and 1.5 scales up.
    for (const double scale : {0.25, 0.3, 0.45, 0.54, 0.8, 1.5}) {
        SCOPED_TRACE(scale);
        const int w = int(width * scale), h = int(height * scale);
        const QImage shown = paint(w, h);
        std::vector<double> rows(std::size_t(h), 0.0), columns(std::size_t(w), 0.0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const QRgb a = shown.pixel(x, y);
                const std::array<int, 3> b = boxAverage(x, y, w, h);
                const int d = std::abs(qRed(a) - b[0]) + std::abs(qGreen(a) - b[1])
                    + std::abs(qBlue(a) - b[2]);
                // rows[y] ends as the mean per-channel difference along row y, and columns[x] as
                // the mean down column x.
                rows[std::size_t(y)] += d / (3.0 * w);
                columns[std::size_t(x)] += d / (3.0 * h);
            }
        const double mean = std::accumulate(rows.begin(), rows.end(), 0.0) / h;
        // Overall the picture stays within 2.5 levels of the box average. One row or column above
        // 8 would mean an edge cut off, shifted or left unpainted.
        EXPECT_LT(mean, 2.5);
        EXPECT_LT(*std::max_element(rows.begin(), rows.end()), 8.0) << "every row shows";
        EXPECT_LT(*std::max_element(columns.begin(), columns.end()), 8.0) << "every column shows";
    }
}

// A painter on a plain 32-bit picture gets the frame written straight into it; any other gets
// it through Qt. The pixels are the same either way, and a widget painted at an offset
// through a region of two parts gets them where it lies and nowhere else in the region's
// bounding rectangle.
TEST_F(VlxContract, DrawFrameGivesTheSamePixelsStraightOrThroughQt)
{
    Pump(40);
    // 400 x 300 at (5, 3): 680 / 400 = 1.7, a shrink of less than 2:1.
    RECT dest {5, 3, 405, 303}; // 680 x 510 shrunk under 2:1, off the origin
    VlxCameraSetShowRect(&dest);
    const QSize size(420, 320);
    const auto paint = [&](QImage::Format format, const std::function<void(QPainter&)>& setUp) {
        QImage canvas(size, format);
        canvas.fill(Qt::black);
        QPainter painter(&canvas);
        setUp(painter);
        EXPECT_EQ(VlxCameraDrawFrame(&sink, &painter, QRect(QPoint(0, 0), size)), 1);
        painter.end();
        return canvas.convertToFormat(QImage::Format_RGB32);
    };
    // The reference is painted straight into RGB32. Premultiplied ARGB, RGB888 and a clipped
    // painter must give the same pixels after conversion.
    const QImage straight = paint(QImage::Format_RGB32, [](QPainter&) {});
    EXPECT_EQ(paint(QImage::Format_ARGB32_Premultiplied, [](QPainter&) {}), straight);
    EXPECT_EQ(paint(QImage::Format_RGB888, [](QPainter&) {}), straight);
    EXPECT_EQ(
        paint(QImage::Format_RGB32, [](QPainter& p) { p.setClipRect(0, 0, 420, 320); }), straight);
    // Translating by (7, 4) moves the destination's corner from (5, 3) to (12, 7).
    const QImage shifted = paint(QImage::Format_RGB32, [](QPainter& p) { p.translate(7, 4); });
    EXPECT_EQ(shifted.copy(12, 7, 400, 300), straight.copy(5, 3, 400, 300));

    class Surface : public QWidget
    {
    public:
        explicit Surface(CameraFrameSink* sink)
            : sink_(sink)
        { }

    protected:
        void paintEvent(QPaintEvent* event) override
        {
            QPainter painter(this);
            // Paints only each event's exposed rectangle, as a widget does.
            VlxCameraDrawFrame(sink_, &painter, event->rect());
        }

    private:
        CameraFrameSink* sink_;
    };
    Surface surface(&sink);
    surface.resize(size);
    QImage canvas(500, 400, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    const QRegion parts = QRegion(10, 10, 100, 80) + QRegion(250, 150, 60, 90);
    // The region's bounding rectangle lands at the target offset.
    surface.render(&canvas, QPoint(30, 20), parts, QWidget::RenderFlags());
    // at = (30, 20) - (10, 10) = (20, 10), so canvas point q shows widget point q - (20, 10).
    const QPoint at = QPoint(30, 20) - parts.boundingRect().topLeft();
    int inside = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            const QPoint p = QPoint(x, y) - at;
            if (parts.contains(p)) {
                ++inside;
                ASSERT_EQ(canvas.pixel(x, y), straight.pixel(p)) << x << "," << y;
            } else {
                ASSERT_EQ(canvas.pixel(x, y), qRgb(0, 0, 0)) << x << "," << y;
            }
        }
    // 100 * 80 + 60 * 90 = 13,400 pixels, since the two parts do not overlap.
    EXPECT_EQ(inside, 100 * 80 + 60 * 90);
}

TEST_F(VlxContract, MeasurementsAreBurntInOnlyWhenAsked)
{
    int calls = 0;
    // The overlay counts its calls and paints a red 10 x 10 square at the top left.
    VlxSetMeasureOverlay([&](CVlMeasure*, int width, int height) {
        ++calls;
        QImage overlay(width, height, QImage::Format_ARGB32);
        overlay.fill(Qt::transparent);
        QPainter(&overlay).fillRect(0, 0, 10, 10, QColor(255, 0, 0));
        return overlay;
    });
    // The test never dereferences this pointer, and the overlay callback ignores its first
    // argument.
    auto* measure = reinterpret_cast<CVlMeasure*>(&calls); // only passed through
    for (const int combined : {1, 0}) {
        page.Clear();
        CaptureConfig config = MakeConfig(folder, page.GetSafeHwnd(), CAPTURE_FORMAT_BMP);
        config.combinedMeasure = combined;
        config.measure = measure;
        ASSERT_EQ(VlxCameraCapture(&config), 1);
        RunToEnd();
        std::string name;
        ASSERT_EQ(
            VlxCameraGetSaveImageFileName(int(page.Of(WM_CAPTURE_SAVED).back().wParam), &name), 1);
        CxImage saved;
        ASSERT_TRUE(saved.Load(name));
        const std::uint8_t* corner = saved.GetBits(); // top-left pixel, blue green red
        // The corner is red only in the combined capture. The overlay is built only for that
        // capture, so calls ends at 1.
        EXPECT_EQ(corner[2] == 255 && corner[0] == 0, combined == 1) << combined;
    }
    EXPECT_EQ(calls, 1);
}

TEST_F(VlxContract, ResolutionChangeEndsARecordingWithItsFrames)
{
    CaptureConfig config = MakeConfig(folder, page.GetSafeHwnd(), CAPTURE_FORMAT_VIDEO);
    config.manualStop = 1;
    ASSERT_EQ(VlxCameraCapture(&config), 1);
    // 100 ms gives five 20 ms frames before the preview resolution changes.
    Pump(100);
    VlxCameraSetResPreview(1);
    RunToEnd();
    EXPECT_EQ(SavedStates(), (std::vector<LPARAM> {1}));
    std::string name;
    ASSERT_EQ(
        VlxCameraGetSaveImageFileName(int(page.Of(WM_CAPTURE_SAVED).back().wParam), &name), 1);
    // More than five 680 x 510 frames at 3 bytes a pixel is over 5,202,000 bytes, so the frames
    // taken before the change were kept.
    EXPECT_GT(fs::file_size(name), 5u * 680 * 510 * 3);
    EXPECT_EQ(FilesIn(folder).size(), 1u);
}

TEST_F(VlxContract, RecordingThatFillsTheFileIsKeptAndReportedSaved)
{
    // Room for exactly three uncompressed 680 x 510 frames (rows of 2040 bytes), their
    // index entries and the index header after the 224 header bytes.
    const std::uint64_t chunk = 8 + 2040u * 510;
    // chunk = 8 + 2040 * 510 = 1,040,408 bytes, so the limit is 224 + 3,121,224 + 48 + 8 =
    // 3,121,504 bytes, with no room for a fourth frame.
    AviWriter::SetSizeLimitForTest(224 + 3 * chunk + 3 * 16 + 8);
    CaptureConfig config = MakeConfig(folder, page.GetSafeHwnd(), CAPTURE_FORMAT_VIDEO);
    config.manualStop = 1;
    ASSERT_EQ(VlxCameraCapture(&config), 1);
    RunToEnd();
    EXPECT_EQ(SavedStates(), (std::vector<LPARAM> {1}));
    EXPECT_EQ(Record().recording, 0);
    std::string name;
    ASSERT_EQ(
        VlxCameraGetSaveImageFileName(int(page.Of(WM_CAPTURE_SAVED).back().wParam), &name), 1);
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string> {fs::path(name).filename().string()}));
    std::ifstream in(name, std::ios::binary);
    std::vector<char> header(224);
    ASSERT_TRUE(in.read(header.data(), std::streamsize(header.size())));
    const auto u32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        std::memcpy(&v, header.data() + at, 4);
        return v;
    };
    // In the AVI header, the RIFF size at offset 4 excludes its own 8 bytes. Offset 48 holds the
    // main header's frame total and 140 the stream's length, and both must be 3.
    EXPECT_EQ(u32(4), fs::file_size(name) - 8); // RIFF size
    EXPECT_EQ(u32(48), 3u); // total frames
    EXPECT_EQ(u32(140), 3u); // stream length
}

TEST_F(VlxContract, RowTimeTurnsTheRowMaximumIntoMilliseconds)
{
    // rowTime turns the row maximum into milliseconds, apparently in microseconds per row. For
    // example, 10000 rows at 20 per row gives int(10000 * 20 * 0.001) = 200 ms.
    for (const char* cameras : {"colour", "model7", "model9"}) {
        Start(cameras);
        CameraParameterInfo info;
        VlxCameraGetParameterInfo(&info, 1);
        float rowTime = 1.0f;
        ASSERT_EQ(VlxCameraGetRowTime(&rowTime), 1);
        const int sliderMaxMs = int(info.exposureMax * rowTime * 0.001);
        // The largest possible value must clamp to the maximum. exposureUs / 1000 in ms stays
        // within 1 of the slider's maximum.
        VlxCameraSetExposureTimeMS(0xFFFFFFFFu, 1);
        EXPECT_NEAR(sliderMaxMs, Current().exposureUs / 1000, 1) << cameras;
    }
}

// A writer held up as a slow encoder would be: the frames it has no room for are dropped
// and counted while the camera goes on, and however the recording then ends (by hand, the
// camera stopped, the camera unplugged) every queued frame reaches the file before the run
// is reported over.
TEST_F(VlxContract, ARecordingThatFallsBehindDropsFramesAndEndsWithEveryQueuedOne)
{
    const std::string camera = "USB#VID_F0E2&PID_0001#SIM-COLOUR-1";
    const struct
    {
        const char* name;
        std::function<void()> end;
    } cases[] = {
        {"stopped by hand", [] { EXPECT_EQ(VlxCameraStopRecording(), 1); }},
        {"camera stopped", [] { EXPECT_EQ(VlxCameraUnInit(), 0); }},
        {"camera unplugged", [&] { EXPECT_EQ(VlxSimUnplugCamera(camera), 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Restarts the colour camera for each case, since the previous case stopped or unplugged
        // it.
        Start("colour");
        page.Clear();
        QTemporaryDir caseDir;
        CaptureConfig config
            = MakeConfig(caseDir.path().toStdString(), page.GetSafeHwnd(), CAPTURE_FORMAT_VIDEO);
        config.manualStop = 1;
        ASSERT_EQ(VlxCameraCapture(&config), 1);
        // The writer is held after the run has started, so frames queue instead of reaching the
        // file.
        VlxSimManager().HoldRecordingWriterForTest(true);
        const std::uint64_t before = VlxSimManager().FramesProduced();
        constexpr std::uint64_t queued = CameraManager::kQueuedRecordingFrames;
        // At 20 ms a frame, 20 * (queued + 5) ms offers five frames more than the queue holds. The
        // surplus must be counted as dropped while the sink still gets frames.
        Pump(20 * (queued + 5)); // five frames more at 50 fps than the queue holds
        const std::uint64_t offered = VlxSimManager().FramesProduced() - before;
        ASSERT_GT(offered, queued);
        EXPECT_EQ(VlxSimManager().RecordingFramesDropped(), offered - queued);
        EXPECT_GT(sink.frames.load(), 0);

        // Every ending must wait for the held writer: 40 ms later there is no saved notice and
        // recording is still 1. Once released, one notice of 1 and one file with exactly queued
        // frames follow.
        c.end();
        Pump(40);
        EXPECT_TRUE(page.Of(WM_CAPTURE_SAVED).empty()); // not over before the file is
        EXPECT_EQ(Record().recording, 1);
        VlxSimManager().HoldRecordingWriterForTest(false);
        DeliverPosted();
        EXPECT_EQ(SavedStates(), (std::vector<LPARAM> {1}));
        EXPECT_EQ(Record().recording, 0);
        const auto files = FilesIn(caseDir.path().toStdString());
        ASSERT_EQ(files.size(), 1u);
        const auto probe
            = video::ProbeAviFile((fs::path(caseDir.path().toStdString()) / files[0]).string());
        ASSERT_TRUE(probe.Ok());
        EXPECT_EQ(probe.info.frameCount, queued);
    }
}

// Torn down while its writer is stuck: no hang, and the unfinished file goes.
TEST_F(VlxContract, ARecordingWhoseWriterIsStuckDoesNotHoldUpTeardown)
{
    CaptureConfig config = MakeConfig(folder, page.GetSafeHwnd(), CAPTURE_FORMAT_VIDEO);
    config.manualStop = 1;
    ASSERT_EQ(VlxCameraCapture(&config), 1);
    Pump(20);
    // One 20 ms frame has gone in before the hold, and 200 ms more then pile up behind it.
    VlxSimManager().HoldRecordingWriterForTest(true);
    Pump(200);
    // The reset must return while the writer is still held and leave the folder empty, so the
    // unfinished file is removed.
    VlxSimReset({"none", false, true, {}});
    EXPECT_TRUE(FilesIn(folder).empty());
}
