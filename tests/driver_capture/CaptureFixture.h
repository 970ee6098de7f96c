// A capture module on a private set of video inputs with one simulated camera, and helpers to
// make frames and read the messages shown.
#pragma once

#include "capture/CaptureModule.h"
#include "capture/YuvConversion.h"

#include "driver/platform/MessageSink.h"
#include "driver/platform/SimulatedUsbCamera.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace capture_test {

using namespace ostrelin;
using namespace ostrelin::platform;
using Bytes = std::vector<std::uint8_t>;

inline SimulatedCameraOptions SmallCamera(VideoStreamFormat initial = {kMediaSubtypeYuy2, 8, 4})
{
    SimulatedCameraOptions options;
    options.formats = {};
    for (const auto& size : {std::pair {8, 4}, {16, 8}, {64, 48}})
        for (const Guid& subtype : {kMediaSubtypeYuy2, kMediaSubtypeUyvy, kMediaSubtypeRgb24,
                 kMediaSubtypeMjpg, kMediaSubtypeNv12})
            options.formats.push_back({subtype, size.first, size.second});
    options.initialFormat = initial;
    return options;
}

class CaptureTest : public testing::Test
{
protected:
    CaptureTest() { TakeMessages(); }
    ~CaptureTest() override { TakeMessages(); }

    std::shared_ptr<SimulatedUsbCamera> Plug(
        SimulatedCameraOptions options = SmallCamera(), std::string instance = "6&1d2e3f&0&0000")
    {
        auto camera = std::make_shared<SimulatedUsbCamera>(std::move(options), std::move(instance));
        inputs.AddCamera(camera);
        return camera;
    }

    // The picture a frame of the camera's YUV stream converts to.
    static Bytes ConvertedYuv(const Bytes& frame, const VideoStreamFormat& format)
    {
        Bytes picture(static_cast<std::size_t>(format.width) * format.height * 3);
        EXPECT_TRUE(ConvertYuvToRgb24(frame, picture, format.width, format.height,
            format.subtype == kMediaSubtypeUyvy ? YuvLayout::Uyvy : YuvLayout::Yuy2));
        return picture;
    }

    // Grabs into a buffer of `size` bytes prefilled with 0x5A; the result code in `result`.
    Bytes Grab(std::size_t size, int& result)
    {
        Bytes out(size, 0x5A);
        result = module.GrabFrame(out);
        return out;
    }

    SimulatedVideoInputs inputs;
    int bridgeOpens = 0;
    CaptureModule module {inputs, [this] { ++bridgeOpens; }};
};

} // namespace capture_test
