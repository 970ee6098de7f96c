// The real frame thread: frames, notices and capture runs produced on the manager's own
// thread while the UI thread keeps calling in. Bounded by frames and notices, never by
// time; these are the tests the ThreadSanitizer run covers.
#include "platform/cameramgr/CameraManager.h"
#include "platform/cameramgr/CameraMessages.h"

#include "CameraTestSupport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace {

class WaitingSink : public CameraFrameSink
{
public:
    void FrameArrived() override
    {
        std::lock_guard lock(mutex_);
        ++frames_;
        changed_.notify_all();
    }
    // Waits for the frame thread to deliver `count` frames in all.
    bool WaitFor(int count)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return frames_ >= count; });
    }
    int Frames()
    {
        std::lock_guard lock(mutex_);
        return frames_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int frames_ = 0;
};

bool IsEndOfRun(const Notice& n)
{
    return n.message == WM_CAPTURE_SAVED && (n.lParam == 0 || n.lParam == 1 || n.lParam == -1);
}

// Handles posted notices until the run's last one arrived, doing `alongside` on the UI
// thread in between. At most `rounds` waits for new events (the frame notices keep coming
// while the camera runs, so a wait never hangs).
bool AwaitEndOfRun(
    NoticeWindow& page, const std::function<void()>& alongside = {}, int rounds = 3000)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (alongside)
            alongside();
        if (std::any_of(page.notices.begin(), page.notices.end(), IsEndOfRun))
            return true;
    }
    return false;
}

class FrameThread : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VlxSimReset({"colour", false, false, {}});
        VlxCameraSetAeState(0);
        VlxCameraSetResLockState(1);
        VlxCameraSetResPreview(2);
        ASSERT_EQ(VlxCameraInit(2, &sink, page.GetSafeHwnd(), 1), 1);
        folder = dir.path().toStdString();
    }
    void TearDown() override { VlxSimReset({"none", false, true, {}}); }

    WaitingSink sink;
    NoticeWindow page;
    QTemporaryDir dir;
    std::string folder;
};

} // namespace

TEST_F(FrameThread, ProducesFramesAndNoticesUntilStopped)
{
    ASSERT_TRUE(sink.WaitFor(10));
    QCoreApplication::processEvents();
    EXPECT_GE(page.Of(WM_CAMERA_FRAME).size(), 1u);
    EXPECT_GT(page.Of(WM_CAMERA_FRAME).front().lParam, 0);
    ASSERT_TRUE(VlxSimManager().LatestFrame());
    EXPECT_EQ(VlxSimManager().LatestFrame()->GetWidth(), 680);

    ASSERT_EQ(VlxCameraUnInit(), 1);
    const int atStop = sink.Frames();
    VlxSimReset({"none", false, true, {}}); // joins the thread
    EXPECT_EQ(sink.Frames(), atStop); // no frame reaches a sink after the stop
}

TEST_F(FrameThread, SequenceWhileTheUiThreadKeepsCallingIn)
{
    CaptureConfig config = MakeConfig(folder, page.GetSafeHwnd(), CAPTURE_FORMAT_JPG);
    config.continuous = 1;
    config.frameCount = 5;
    config.intervalMs = 1;
    ASSERT_EQ(VlxCameraCapture(&config), 1);
    QImage canvas(340, 255, QImage::Format_RGB32);
    RECT dest {0, 0, 340, 255};
    VlxCameraSetShowRect(&dest);
    int gamma = 8;
    ASSERT_TRUE(AwaitEndOfRun(page, [&] {
        CameraMgrParameter record;
        VlxCameraGetMgrParameter(&record);
        VlxCameraSetGammaValue(gamma = gamma == 8 ? 12 : 8);
        QPainter painter(&canvas);
        VlxCameraDrawFrame(&sink, &painter, canvas.rect());
        RECT area {0, 0, 100, 100};
        VlxDrawHistogramData(&painter, &area);
    }));
    std::vector<LPARAM> saved;
    for (const Notice& n : page.Of(WM_CAPTURE_SAVED))
        saved.push_back(n.lParam);
    EXPECT_EQ(saved, (std::vector<LPARAM> {2, 2, 2, 2, 0}));
    EXPECT_EQ(page.Of(WM_CAPTURE_COUNT).size(), 5u);
    EXPECT_EQ(FilesIn(folder).size(), 5u);
    EXPECT_EQ(VlxCameraUnInit(), 1);
}

TEST_F(FrameThread, RecordingStopsByFramesAndByHandWithBusyUnInit)
{
    CaptureConfig config = MakeConfig(folder, page.GetSafeHwnd(), CAPTURE_FORMAT_VIDEO);
    config.stopValue = 6;
    ASSERT_EQ(VlxCameraCapture(&config), 1);
    ASSERT_TRUE(AwaitEndOfRun(page));
    EXPECT_EQ(page.Of(WM_CAPTURE_SAVED).back().lParam, 1);
    EXPECT_EQ(page.Of(WM_CAPTURE_COUNT).size(), 6u);

    page.Clear();
    config.manualStop = 1;
    config.codecFourcc = FOURCC_MJPG;
    ASSERT_EQ(VlxCameraCapture(&config), 1);
    const int before = sink.Frames();
    ASSERT_TRUE(sink.WaitFor(before + 3));
    EXPECT_EQ(VlxCameraUnInit(), 0); // busy: the recording is told to end
    ASSERT_TRUE(AwaitEndOfRun(page));
    EXPECT_EQ(page.Of(WM_CAPTURE_SAVED).back().lParam, 1);
    EXPECT_EQ(VlxCameraUnInit(), 1);
    EXPECT_EQ(FilesIn(folder).size(), 2u);
}
