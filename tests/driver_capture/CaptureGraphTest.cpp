// Building, running, resizing and tearing down the capture graph, with every step failing in
// turn, and the conversion each stream subtype gets.
#include "CaptureFixture.h"

#include "mjpeg/MjpegDecoder.h"

#include "MjpegFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace capture_test {
namespace {

// One full cycle: a grab without a capture object gives 1, StartCapture opens the bridge once
// through the module's callback and hands the owner window to the hidden video window, a second
// start gives 1 without opening it again, and StopCapture drops the capture object.
TEST_F(CaptureTest, StartsStreamsAndStopsTheCamera)
{
    const auto camera = Plug();
    module.SetCaptureOwnerWindow(0x1234);
    int result = 0;
    Grab(8 * 4 * 3, result);
    EXPECT_EQ(1, result) << "no capture object yet";

    ASSERT_EQ(0, module.StartCapture());
    EXPECT_EQ(1, bridgeOpens);
    EXPECT_TRUE(camera->Streaming());
    EXPECT_EQ(0x1234u, camera->VideoWindowOwner());
    EXPECT_FALSE(camera->VideoWindowVisible());
    EXPECT_EQ(1, module.StartCapture()) << "a graph exists already";
    EXPECT_EQ(1, bridgeOpens);

    Grab(8 * 4 * 3, result);
    EXPECT_EQ(1, result) << "before the first sample";
    ASSERT_TRUE(camera->PushFrame());
    const VideoStreamFormat format {kMediaSubtypeYuy2, 8, 4};
    const Bytes picture = Grab(8 * 4 * 3, result);
    EXPECT_EQ(0, result);
    // The expected picture is the first frame the camera makes at this format, index 0, put
    // through the same YUV conversion.
    EXPECT_EQ(ConvertedYuv(camera->MakeFrame(format, 0), format), picture);
    Grab(8 * 4 * 3, result);
    EXPECT_EQ(1, result) << "each sample is handed out once";

    // After Stop the camera neither streams nor keeps an owner, and a second Stop also gives 0.
    EXPECT_EQ(0, module.StopCapture());
    EXPECT_FALSE(module.HasCaptureObject());
    EXPECT_FALSE(camera->Streaming());
    EXPECT_EQ(0u, camera->VideoWindowOwner());
    EXPECT_FALSE(camera->PushFrame());
    EXPECT_EQ(0, module.StopCapture());

    // The next start opens the bridge afresh.
    ASSERT_EQ(0, module.StartCapture());
    EXPECT_EQ(2, bridgeOpens);
    EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(CaptureTest, EachFailingStepShowsItsTextAndGivesItsResult)
{
    struct Case
    {
        std::vector<CaptureStep> failing;
        std::vector<std::string> messages;
        int startResult;
        int restartResult; // once the fault is gone, before capture stops
    };
    const std::string noInterfaces = VideoCapture::kNoVideoInterfaces;
    const std::string cannotRender = VideoCapture::kCannotRender;
    // Each case lists the steps made to fail, the messages shown in order, the first start's
    // result and the result of starting again with the fault cleared; a step failing without a
    // message, such as the device enumerator, still fails the start.
    const Case cases[] = {
        // The capture object without its object model never builds, until it is deleted.
        {{CaptureStep::ComInitialize}, {VideoCapture::kComInitializeFailed, noInterfaces}, 1, 1},
        // Without the graph objects there is no graph, so the next start builds one.
        {{CaptureStep::CreateFilterGraph}, {noInterfaces}, 1, 0},
        {{CaptureStep::CreateCaptureGraphBuilder}, {noInterfaces}, 1, 0},
        {{CaptureStep::DeviceEnumerator}, {}, 1, 1},
        {{CaptureStep::BindMoniker}, {cannotRender}, 1, 1},
        {{CaptureStep::AddCaptureFilter}, {cannotRender}, 1, 1},
        {{CaptureStep::CreateSampleGrabber}, {VideoCapture::kNoSampleGrabber}, 1, 1},
        {{CaptureStep::SetGrabberMediaType}, {VideoCapture::kMediaTypeRefused}, 1, 1},
        {{CaptureStep::AddGrabber}, {VideoCapture::kGrabberNotAdded}, 1, 1},
        {{CaptureStep::RenderPreview}, {}, 0, 1}, // the capture pin serves instead
        {{CaptureStep::RenderPreview, CaptureStep::RenderCapture}, {cannotRender}, 1, 1},
        {{CaptureStep::ConnectedMediaType}, {VideoCapture::kMediaTypeUnreadable}, 1, 1},
        {{CaptureStep::VideoWindow}, {}, 0, 1}, // the hidden window's result is not used
        {{CaptureStep::Run}, {VideoCapture::kCannotRun}, 0, 1},
    };
    const auto camera = Plug();
    // The camera is plugged once and the cases share one module, so each case must end with the
    // graph stopped; StopCapture gives 0 even after a failed build.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.messages.empty() ? "no message" : c.messages.front());
        for (const CaptureStep step : c.failing)
            inputs.SetStepFails(step, true);
        // A failing Run still gives 0 from the start, with only its message to show the failure.
        EXPECT_EQ(c.startResult, module.StartCapture());
        EXPECT_EQ(c.messages, TakeMessages());
        // A graph that exists, built or not, is not built again until capture stops.
        inputs.ClearFaults();
        EXPECT_EQ(c.restartResult, module.StartCapture());
        TakeMessages();
        EXPECT_EQ(0, module.StopCapture());
        EXPECT_FALSE(camera->Streaming());
    }
}

TEST_F(CaptureTest, FindsTheFirstCameraWhoseDisplayNameCarriesItsIds)
{
    char name[1024];
    // FindCaptureDevicePath opens the bridge too, and with no inputs gives -1; a start then gives
    // 1 without any message.
    EXPECT_EQ(-1, module.FindCaptureDevicePath(name)) << "no video input at all";
    EXPECT_EQ(1, bridgeOpens);
    EXPECT_EQ(1, module.StartCapture());
    EXPECT_TRUE(TakeMessages().empty());
    module.StopCapture();

    // Neither extra input matches: one has other ids, the other the right ids in upper case; a
    // simulated camera with product id 0x2D72 misses too, and a start then fails to render.
    inputs.AddOtherInput(
        {"@device:pnp:\\\\?\\usb#vid_046d&pid_0825&mi_00#7&1&0&0000#{x}\\global", "Webcam", ""});
    // Same ids in upper case: the search is case-sensitive.
    inputs.AddOtherInput(
        {"@device:pnp:\\\\?\\USB#VID_EB1A&PID_2D71&MI_00#7&2&0&0000#{x}\\global", "Other", ""});
    SimulatedCameraOptions otherModel = SmallCamera();
    otherModel.productId = 0x2D72;
    Plug(otherModel, "6&aa&0&0000");
    EXPECT_EQ(-1, module.FindCaptureDevicePath(name));
    EXPECT_EQ(1, module.StartCapture());
    EXPECT_EQ(std::vector<std::string> {VideoCapture::kCannotRender}, TakeMessages());
    module.StopCapture();

    // Of two matching cameras the first plugged is found, and its name carries the ids in lower
    // case.
    const auto first = Plug(SmallCamera(), "6&bb&0&0000");
    const auto second = Plug(SmallCamera(), "6&cc&0&0000");
    ASSERT_EQ(0, module.FindCaptureDevicePath(name));
    EXPECT_EQ(first->DisplayName(), name);
    EXPECT_NE(std::string(name).find("vid_eb1a&pid_2d71"), std::string::npos);

    // The name with its terminating zero must fit; a cut name would bind nothing.
    const std::size_t length = first->DisplayName().size();
    std::vector<char> exact(length + 1, 'x');
    // The exact size holds the name and its terminating zero; one byte less gives -1 and leaves
    // every byte of the buffer as it was.
    EXPECT_EQ(0, module.FindCaptureDevicePath(exact));
    EXPECT_EQ('\0', exact.back());
    std::vector<char> tooShort(length, 'x');
    EXPECT_EQ(-1, module.FindCaptureDevicePath(tooShort));
    EXPECT_EQ(std::string(length, 'x'), std::string(tooShort.begin(), tooShort.end()));

    // Only the camera found is bound: frames push through the first and not the second.
    ASSERT_EQ(0, module.StartCapture());
    EXPECT_TRUE(first->PushFrame());
    EXPECT_FALSE(second->PushFrame());
}

// A camera whose pin offers only `subtype` (as cameras offer MJPEG alone at large sizes); the
// graph builds on YUY2 through a converter, and the resize takes the pin's own subtype.
class SubtypeTest : public CaptureTest
{
protected:
    // Each plug gets a fresh instance string from the counter so the cameras are told apart; the
    // callback's format is YUY2 after the start and the pin's subtype only after the resize.
    std::shared_ptr<SimulatedUsbCamera> StartWithSubtype(const Guid& subtype)
    {
        SimulatedCameraOptions options = SmallCamera({subtype, 8, 4});
        std::erase_if(options.formats, [&](const auto& f) { return f.subtype != subtype; });
        auto camera = Plug(options, "6&" + std::to_string(++plugs_) + "&0&0000");
        EXPECT_EQ(0, module.StartCapture());
        EXPECT_EQ(kMediaSubtypeYuy2, module.Callback().Format().subtype);
        EXPECT_EQ(0, module.SetCaptureSize(8, 4));
        EXPECT_EQ(subtype, module.Callback().Format().subtype);
        return camera;
    }

private:
    int plugs_ = 0;
};

TEST_F(SubtypeTest, EachSubtypeKeepsItsRowOrder)
{
    // Two rows of two pixels; the first row white (or, for RGB24, as given).
    struct Case
    {
        const char* what;
        Guid subtype;
        Bytes sample;
        Bytes picture;
    };
    // With two rows of two pixels the picture has 12 bytes; the YUV samples put luma 235 in the
    // first row and 16 in the second, and the expected picture lists the black row first, so YUV
    // output is bottom-up, while RGB24 comes out in the order given.
    const Bytes whiteOverBlack = {0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255};
    const Bytes rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const Case cases[] = {
        {"YUY2", kMediaSubtypeYuy2, {235, 128, 235, 128, 16, 128, 16, 128}, whiteOverBlack},
        {"UYVY", kMediaSubtypeUyvy, {128, 235, 128, 235, 128, 16, 128, 16}, whiteOverBlack},
        {"RGB24", kMediaSubtypeRgb24, rgb, rgb},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedCameraOptions options = SmallCamera({c.subtype, 2, 2});
        // SmallCamera offers no 2x2 size, so it is added for the resize to find.
        options.formats.push_back({c.subtype, 2, 2});
        const auto camera = Plug(options, std::string("6&") + c.what + "&0&0000");
        ASSERT_EQ(0, module.StartCapture());
        ASSERT_EQ(0, module.SetCaptureSize(2, 2));
        ASSERT_TRUE(camera->PushSample(c.sample));
        int result = 0;
        EXPECT_EQ(c.picture, Grab(12, result));
        EXPECT_EQ(0, result);
        module.StopCapture();
        // Removing the camera lets the next case's camera be the one found.
        inputs.RemoveCamera(camera->DevicePath());
    }
}

TEST_F(SubtypeTest, AnUnknownSubtypeIsConsumedAndLeavesTheDestinationAlone)
{
    // An NV12 sample is taken, so the next grab gives 1, yet the buffer keeps its 0x5A fill and
    // the result is 0.
    const auto camera = StartWithSubtype(kMediaSubtypeNv12);
    ASSERT_TRUE(camera->PushFrame());
    int result = 0;
    EXPECT_EQ(Bytes(8 * 4 * 3, 0x5A), Grab(8 * 4 * 3, result));
    EXPECT_EQ(0, result);
    Grab(8 * 4 * 3, result);
    EXPECT_EQ(1, result);
}

TEST_F(SubtypeTest, FramesOfEveryConvertedSubtypeMatchTheirSource)
{
    for (const Guid& subtype : {kMediaSubtypeYuy2, kMediaSubtypeUyvy, kMediaSubtypeRgb24}) {
        const auto camera = StartWithSubtype(subtype);
        const VideoStreamFormat format {subtype, 8, 4};
        ASSERT_TRUE(camera->PushFrame());
        int result = 0;
        const Bytes picture = Grab(8 * 4 * 3, result);
        EXPECT_EQ(0, result);
        const Bytes frame = camera->MakeFrame(format, 0);
        // RGB24 frames are copied as made; YUV frames must equal the conversion of the same source
        // frame.
        EXPECT_EQ(subtype == kMediaSubtypeRgb24 ? frame : ConvertedYuv(frame, format), picture);
        module.StopCapture();
        inputs.RemoveCamera(camera->DevicePath());
    }
}

TEST_F(SubtypeTest, CameraMjpegFramesDecodeCloseToLibjpeg)
{
    struct Case
    {
        const char* what;
        CameraFrameOptions options;
    };
    const Case cases[] = {
        {"4:2:0", {.chroma = MjpegChroma::Yuv420}},
        {"4:2:2 with restarts", {.chroma = MjpegChroma::Yuv422, .restartInterval = 2}},
        {"4:4:4 with its tables", {.chroma = MjpegChroma::Yuv444, .keepHuffmanTables = true}},
        {"grey without APP segments", {.chroma = MjpegChroma::Grey, .addAppSegments = false}},
    };
    const auto camera = StartWithSubtype(kMediaSubtypeMjpg);
    // The cases decode 64x48 frames, the largest size SmallCamera offers.
    ASSERT_EQ(0, module.SetCaptureSize(64, 48));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        camera->SetMjpegOptions(c.options);
        const Bytes frame = camera->MakeFrame({kMediaSubtypeMjpg, 64, 48}, 0);
        ASSERT_TRUE(camera->PushFrame());
        int result = 0;
        const Bytes picture = Grab(64 * 48 * 3, result);
        EXPECT_EQ(0, result);
        mjpeg_fixtures::Picture reference;
        ASSERT_TRUE(mjpeg_fixtures::DecodeWithLibjpeg(frame, reference));
        // The same closeness the decoder's own tests ask for: a peak signal-to-noise ratio
        // above 35 dB.
        double squares = 0;
        for (int row = 0; row < 48; ++row)
            for (int i = 0; i < 64 * 3; ++i) {
                // The picture is bottom-up and the reference top-down, so picture row 47 - row is
                // set against reference row row, byte for byte in the same order.
                const int d = picture[(47 - row) * 64 * 3 + i]
                    - reference.bgr[static_cast<std::size_t>(row) * 64 * 3 + i];
                squares += d * d;
            }
        // The mean runs over all 64 * 48 * 3 = 9216 bytes; 35 dB means a mean squared error below
        // 255² / 10^3.5, about 20.6, and the floor of 1e-9 keeps identical pictures from dividing
        // by zero.
        const double mse = squares / static_cast<double>(picture.size());
        EXPECT_GT(10 * std::log10(255.0 * 255.0 / std::max(mse, 1e-9)), 35.0);
    }
}

TEST_F(SubtypeTest, BrokenMjpegFramesNeverOverrunOrStopTheStream)
{
    const auto camera = StartWithSubtype(kMediaSubtypeMjpg);
    const CameraFrameOptions options {.chroma = MjpegChroma::Yuv420};
    // The cases cut the frame to 40 bytes, cut 20 bytes off a frame of this size, or change the
    // byte at offset 3 with mask 0xFF.
    const std::size_t whole = camera->MakeFrame({kMediaSubtypeMjpg, 8, 4}, 0).size();
    for (const MjpegFrameFaults& faults :
        {MjpegFrameFaults {.truncateTo = 40}, MjpegFrameFaults {.truncateTo = whole - 20},
            MjpegFrameFaults {.corruptOffset = 3, .corruptMask = 0xFF}}) {
        camera->SetMjpegOptions(options, faults);
        ASSERT_TRUE(camera->PushFrame());
        int result = 0;
        EXPECT_EQ(Bytes(8 * 4 * 3, 0x5A), Grab(8 * 4 * 3, result));
        EXPECT_EQ(1, result) << "a frame that does not decode is no frame";
    }
    // With the faults gone the same stream yields a picture again, so the broken frames did not
    // stop it.
    camera->SetMjpegOptions(options);
    ASSERT_TRUE(camera->PushFrame());
    int result = 1;
    EXPECT_NE(Bytes(8 * 4 * 3, 0x5A), Grab(8 * 4 * 3, result));
    EXPECT_EQ(0, result);
}

TEST_F(CaptureTest, FramesThatDoNotFitOrFallShortAreNeverCopied)
{
    // At 16x8 the picture needs 16 * 8 * 3 = 384 bytes and a YUY2 sample 16 * 8 * 2 = 256.
    const auto camera = Plug(SmallCamera({kMediaSubtypeYuy2, 16, 8}));
    ASSERT_EQ(0, module.StartCapture());
    int result = 0;

    // The host's buffer is one byte short of the picture: refused, untouched.
    ASSERT_TRUE(camera->PushFrame());
    EXPECT_EQ(Bytes(16 * 8 * 3 - 1, 0x5A), Grab(16 * 8 * 3 - 1, result));
    EXPECT_EQ(1, result);

    // A sample shorter than its frame is camera data gone wrong: dropped, nothing written,
    // and no frame reported.
    ASSERT_TRUE(camera->PushSample(Bytes(16 * 8 * 2 - 2, 128)));
    // The 254-byte sample is two short of 256.
    EXPECT_EQ(Bytes(16 * 8 * 3, 0x5A), Grab(16 * 8 * 3, result));
    EXPECT_EQ(1, result);
    // An empty sample is dropped the same way.
    ASSERT_TRUE(camera->PushSample({}));
    EXPECT_EQ(Bytes(16 * 8 * 3, 0x5A), Grab(16 * 8 * 3, result));
    EXPECT_EQ(1, result);
    ASSERT_TRUE(camera->PushFrame());
    EXPECT_NE(Bytes(16 * 8 * 3, 0x5A), Grab(16 * 8 * 3, result));
    EXPECT_EQ(0, result) << "the next whole frame comes through";
}

TEST_F(SubtypeTest, AShortRgbSampleIsNoFrame)
{
    const auto camera = StartWithSubtype(kMediaSubtypeRgb24);
    // 95 bytes for an 8x4 picture of 96 are one short, and no frame comes of them.
    ASSERT_TRUE(camera->PushSample(Bytes(8 * 4 * 3 - 1, 7)));
    int result = 0;
    EXPECT_EQ(Bytes(8 * 4 * 3, 0x5A), Grab(8 * 4 * 3, result));
    EXPECT_EQ(1, result);
}

TEST_F(CaptureTest, ResizingRunsTheStreamAtTheNewSize)
{
    const auto camera = Plug();
    ASSERT_EQ(0, module.StartCapture());
    ASSERT_TRUE(camera->PushFrame());
    // The resize happens while an 8x4 sample waits unread.
    ASSERT_EQ(0, module.SetCaptureSize(16, 8));
    int result = 0;
    Grab(16 * 8 * 3, result);
    EXPECT_EQ(1, result) << "the sample of the old size is forgotten";
    EXPECT_EQ((VideoStreamFormat {kMediaSubtypeYuy2, 16, 8}), camera->CurrentFormat());
    ASSERT_TRUE(camera->PushFrame());
    const VideoStreamFormat format {kMediaSubtypeYuy2, 16, 8};
    const Bytes picture = Grab(16 * 8 * 3, result);
    EXPECT_EQ(0, result);
    // The expected frame has index 1 because it is the second frame the camera pushed.
    EXPECT_EQ(ConvertedYuv(camera->MakeFrame(format, 1), format), picture);
    EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(CaptureTest, AFailedResizeIsReportedAndFramesWaitForACompleteOne)
{
    struct Case
    {
        std::vector<CaptureStep> failing;
        std::int32_t width;
        std::string message;
    };
    // Each case fails the resize with one message; the fault is cleared, a resize back to 8x4 must
    // restore frames, and the same module and camera carry into the next case.
    const Case cases[] = {
        {{CaptureStep::MediaControl}, 16, VideoCapture::kSizeRefused},
        {{CaptureStep::StreamConfig}, 16, VideoCapture::kSizeRefused},
        {{CaptureStep::GetFormat}, 16, VideoCapture::kMediaTypeUnreadable},
        {{CaptureStep::SetFormat}, 16, VideoCapture::kSizeRefused},
        {{}, 17, VideoCapture::kSizeRefused}, // a size the camera does not offer
        {{CaptureStep::RenderPreview, CaptureStep::RenderCapture}, 16, VideoCapture::kSizeRefused},
        {{CaptureStep::Run}, 16, VideoCapture::kCannotRun},
    };
    const auto camera = Plug();
    ASSERT_EQ(0, module.StartCapture());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message + " at width " + std::to_string(c.width));
        for (const CaptureStep step : c.failing)
            inputs.SetStepFails(step, true);
        EXPECT_EQ(1, module.SetCaptureSize(c.width, 8));
        EXPECT_EQ(std::vector<std::string> {c.message}, TakeMessages());
        inputs.ClearFaults();
        // Whatever still streams is refused.
        camera->PushFrame();
        int result = 0;
        // The buffer fits the largest size offered, so a refusal cannot come from its size.
        Grab(64 * 48 * 3, result);
        EXPECT_EQ(1, result);

        ASSERT_EQ(0, module.SetCaptureSize(8, 4));
        ASSERT_TRUE(camera->PushFrame());
        Grab(8 * 4 * 3, result);
        EXPECT_EQ(0, result);
    }
}

TEST_F(CaptureTest, AResizeBeforeTheGraphRefusesFramesUntilARunningOneCompletes)
{
    const auto camera = Plug();
    char name[1024];
    ASSERT_EQ(0, module.FindCaptureDevicePath(name));
    // Finding the device before any start gives a capture object but no graph: the resize gives 1
    // and shows no message.
    EXPECT_EQ(1, module.SetCaptureSize(8, 4)) << "no graph to resize";
    EXPECT_TRUE(TakeMessages().empty());
    ASSERT_EQ(0, module.StartCapture());
    // Frames from the first graph stay refused after that failed resize, until a resize on the
    // running graph completes.
    ASSERT_TRUE(camera->PushFrame());
    int result = 0;
    Grab(8 * 4 * 3, result);
    EXPECT_EQ(1, result);

    ASSERT_EQ(0, module.SetCaptureSize(8, 4));
    ASSERT_TRUE(camera->PushFrame());
    Grab(8 * 4 * 3, result);
    EXPECT_EQ(0, result);
    // A module never started or searched, with an empty bridge callback, has no capture object and
    // the resize gives 0.
    CaptureModule idle(inputs, {});
    EXPECT_EQ(0, idle.SetCaptureSize(8, 4)) << "no capture object: nothing to do";
}

} // namespace
} // namespace capture_test
