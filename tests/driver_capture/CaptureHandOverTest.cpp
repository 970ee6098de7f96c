// The hand-over of samples from the streaming thread: copies, never the source's buffer, and
// whole frames only, also while the camera streams on its own thread.
#include "CaptureFixture.h"

#include <atomic>
#include <thread>

namespace capture_test {
namespace {

TEST(GrabberCallback, KeepsItsOwnCopyOfTheLatestSample)
{
    GrabberCallback callback;
    callback.SetStreamFormat({kMediaSubtypeRgb24, 2, 1});
    EXPECT_EQ(E_POINTER, callback.BufferCB(0, nullptr, 6));

    Bytes source = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(1, callback.BufferCB(0, source.data(), 6));
    source = {9, 9, 9, 9, 9, 9}; // the source reuses its buffer
    callback.SetStreamFormat({kMediaSubtypeYuy2, 4, 4}); // a later format is not this sample's
    CapturedSample sample;
    ASSERT_TRUE(callback.TakeSample(sample));
    EXPECT_EQ((Bytes {1, 2, 3, 4, 5, 6}), sample.bytes);
    EXPECT_EQ((StreamFormat {kMediaSubtypeRgb24, 2, 1}), sample.format);
    EXPECT_FALSE(callback.TakeSample(sample));

    // The latest sample wins; one with a length no camera frame has is dropped.
    const Bytes first = {1, 1}, second = {2, 2, 2};
    callback.BufferCB(0, first.data(), 2);
    callback.BufferCB(0, second.data(), 3);
    EXPECT_EQ(E_INVALIDARG, callback.BufferCB(0, second.data(), -1));
    ASSERT_TRUE(callback.TakeSample(sample));
    EXPECT_EQ(second, sample.bytes);

    callback.SetAcceptFrames(false);
    EXPECT_EQ(S_OK, callback.BufferCB(0, first.data(), 2));
    EXPECT_FALSE(callback.FrameReady());
    callback.SetAcceptFrames(true);
    callback.BufferCB(0, first.data(), 2);
    callback.ForgetSample();
    EXPECT_FALSE(callback.TakeSample(sample));
}

// The pictures frames 0..63 of a YUY2 stream convert to (the camera's pattern repeats).
std::vector<Bytes> ExpectedPictures(const SimulatedUsbCamera& camera, VideoStreamFormat format)
{
    std::vector<Bytes> pictures;
    for (std::uint64_t index = 0; index < 64; ++index) {
        Bytes picture(static_cast<std::size_t>(format.width) * format.height * 3);
        ConvertYuvToRgb24(
            camera.MakeFrame(format, index), picture, format.width, format.height, YuvLayout::Yuy2);
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

bool IsOneOf(const Bytes& picture, const std::vector<Bytes>& pictures)
{
    return std::find(pictures.begin(), pictures.end(), picture) != pictures.end();
}

TEST_F(CaptureTest, FramesPushedFromAnotherThreadArriveWhole)
{
    const auto camera = Plug(SmallCamera({kMediaSubtypeYuy2, 16, 8}));
    ASSERT_EQ(0, module.StartCapture());
    const auto expected = ExpectedPictures(*camera, {kMediaSubtypeYuy2, 16, 8});
    std::atomic<bool> done {false};
    std::thread pusher([&] {
        for (int i = 0; i < 300; ++i)
            camera->PushFrame();
        done = true;
    });
    int grabbed = 0, torn = 0;
    Bytes picture(16 * 8 * 3);
    while (!done.load()) {
        if (module.GrabFrame(picture) == 0) {
            ++grabbed;
            torn += IsOneOf(picture, expected) ? 0 : 1;
        } else {
            std::this_thread::yield();
        }
    }
    pusher.join();
    if (module.GrabFrame(picture) == 0) {
        ++grabbed;
        torn += IsOneOf(picture, expected) ? 0 : 1;
    }
    EXPECT_GT(grabbed, 0);
    EXPECT_EQ(0, torn);
}

TEST_F(CaptureTest, TheCamerasOwnThreadStreamsResizesAndStops)
{
    SimulatedCameraOptions options = SmallCamera({kMediaSubtypeYuy2, 8, 4});
    options.streaming = StreamingMode::Thread;
    options.frameInterval = std::chrono::microseconds(200);
    const auto camera = Plug(options);
    ASSERT_EQ(0, module.StartCapture());

    const auto grabWhole = [&](VideoStreamFormat format, int frames) {
        const auto expected = ExpectedPictures(*camera, format);
        Bytes picture(static_cast<std::size_t>(format.width) * format.height * 3);
        int torn = 0;
        for (int grabbed = 0; grabbed < frames;) {
            if (module.GrabFrame(picture) == 0) {
                ++grabbed;
                torn += IsOneOf(picture, expected) ? 0 : 1;
            } else {
                std::this_thread::yield();
            }
        }
        return torn;
    };
    EXPECT_EQ(0, grabWhole({kMediaSubtypeYuy2, 8, 4}, 5));
    // Resized while frames keep coming: no frame of the old size is taken for the new one.
    ASSERT_EQ(0, module.SetCaptureSize(16, 8));
    EXPECT_EQ(0, grabWhole({kMediaSubtypeYuy2, 16, 8}, 5));

    EXPECT_EQ(0, module.StopCapture());
    EXPECT_FALSE(camera->Streaming());
    const std::uint64_t delivered = camera->FramesDelivered();
    EXPECT_FALSE(camera->PushFrame());
    EXPECT_EQ(delivered, camera->FramesDelivered());
}

} // namespace
} // namespace capture_test
