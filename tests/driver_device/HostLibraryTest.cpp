// The library driven by name as a host drives it: loaded with dlopen, the simulated
// camera plugged in through the platform library, every export reached by its name.
#include "HostLibraryFixture.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using device_test::ReadBytes;
using device_test::SensorWrites;
using host_test::HostLibrary;
using host_test::kName;
using ostrelin::platform::PlugSimulatedCamera;
using ostrelin::platform::SimulatedCameraOptions;
using ostrelin::test::LoadedLibrary;
using Bytes = std::vector<std::uint8_t>;

// Four names that match no registered device are sent to every device export. Each export must
// return the result listed for unknown names, write no out parameter and touch no buffer or file.
// The real camera's settings must also stay unchanged.
TEST_F(HostLibrary, UnknownNamesGetTheirListedResultsAndOutParametersStayUntouched)
{
    auto camera = Plug();
    ASSERT_EQ(0, HD_FUNCTION(library, HdInitDevice)(Prefix().c_str()));
    ASSERT_EQ(1, HD_FUNCTION(library, HdDeviceCount)());

    // Sentinel values no export returns, so any write through an out parameter shows up in the
    // checks after the loop.
    int i1 = 0x5A5A, i2 = 0x5A5A, i3 = 0x5A5A, i4 = 0x5A5A;
    float f1 = -7.5f, f2 = -7.5f, f3 = -7.5f;
    char c1 = 'x';
    // Filled with 0xEE so a single changed byte is caught; the raw, decode, save and flat-field
    // rows all share this one buffer.
    std::vector<std::uint8_t> buffer(6'222'848 + 4128, 0xEE);
    auto* header = reinterpret_cast<HdImageHeader*>(buffer.data());
    const std::string path = (folder.path / "shot").string();

    // One row per export: its name for the trace, a call that takes the device name, and the
    // result expected when that name matches no device.
    struct Case
    {
        const char* export_;
        std::function<double(const char*)> call;
        double unknown;
    };
    // Results widened to double so one table holds ints, floats and pointers (as 0 / 1).
    const auto pointer = [](const void* p) { return p ? 1.0 : 0.0; };
    auto& l = library;
    const Case cases[] = {
        {"HdRecvMemSize", [&](auto n) { return HD_FUNCTION(l, HdRecvMemSize)(n); }, 0},
        {"HdDataHeadLen", [&](auto n) { return HD_FUNCTION(l, HdDataHeadLen)(n); }, 0},
        {"HdDeviceState", [&](auto n) { return HD_FUNCTION(l, HdDeviceState)(n); }, 0},
        {"HdDeviceProduct", [&](auto n) { return HD_FUNCTION(l, HdDeviceProduct)(n); }, 0},
        {"HdDeviceVendor", [&](auto n) { return HD_FUNCTION(l, HdDeviceVendor)(n); }, 0},
        {"HdDeviceBcd", [&](auto n) { return HD_FUNCTION(l, HdDeviceBcd)(n); }, 0},
        {"HdGetImageChannles", [&](auto n) { return HD_FUNCTION(l, HdGetImageChannles)(n); }, -1},
        {"HdGetRawBayernPattern", [&](auto n) { return HD_FUNCTION(l, HdGetRawBayernPattern)(n); },
            -1},
        {"HdSetDisplayHWND", [&](auto n) { return HD_FUNCTION(l, HdSetDisplayHWND)(9, n); }, 0},
        {"HdResumeDevice", [&](auto n) { return HD_FUNCTION(l, HdResumeDevice)(n); }, -1},
        {"HdSuspendDevice", [&](auto n) { return HD_FUNCTION(l, HdSuspendDevice)(n); }, -1},
        {"HdSetResolution", [&](auto n) { return HD_FUNCTION(l, HdSetResolution)(1, n); }, -1},
        {"HdGetResolution", [&](auto n) { return HD_FUNCTION(l, HdGetResolution)(n); }, -1},
        {"HdGetResolutionCount", [&](auto n) { return HD_FUNCTION(l, HdGetResolutionCount)(n); },
            -1},
        {"HdGetResItemName",
            [&](auto n) { return pointer(HD_FUNCTION(l, HdGetResItemName)(0, n)); }, 0},
        {"HdGetResWidth", [&](auto n) { return HD_FUNCTION(l, HdGetResWidth)(0, n); }, -2},
        {"HdGetResHeight", [&](auto n) { return HD_FUNCTION(l, HdGetResHeight)(0, n); }, -2},
        {"HdGetRawSize", [&](auto n) { return HD_FUNCTION(l, HdGetRawSize)(&i1, &i2, n); }, -1},
        {"HdGetRawDepth", [&](auto n) { return HD_FUNCTION(l, HdGetRawDepth)(n); }, -1},
        {"HdGetRawDepthState", [&](auto n) { return HD_FUNCTION(l, HdGetRawDepthState)(&c1, n); },
            -1},
        {"HdSetRawDepth", [&](auto n) { return HD_FUNCTION(l, HdSetRawDepth)(8, n); }, -1},
        {"HdGetRawData", [&](auto n) { return HD_FUNCTION(l, HdGetRawData)(header, 6'222'848, n); },
            -1},
        {"HdDecodeRaw2Image",
            [&](auto n) { return HD_FUNCTION(l, HdDecodeRaw2Image)(header, header, n); }, -1},
        {"HdSetImageFormat",
            [&](auto n) {
                // HdSetImageFormat returns nothing, so the lambda yields 0 to fit the table. Rows
                // like this only show that the call with an unknown name changes nothing that is
                // checked afterwards.
                HD_FUNCTION(l, HdSetImageFormat)(2, n);
                return 0;
            },
            0},
        {"HdGetImageFormat", [&](auto n) { return HD_FUNCTION(l, HdGetImageFormat)(&i1, n); }, -1},
        {"HdSaveImage", [&](auto n) { return HD_FUNCTION(l, HdSaveImage)(path.c_str(), 0, n); },
            -1},
        {"HdSaveFile",
            [&](auto n) { return HD_FUNCTION(l, HdSaveFile)(header, path.c_str(), 0, n); }, -1},
        {"HdGetAnaloggainRange",
            [&](auto n) { return HD_FUNCTION(l, HdGetAnaloggainRange)(&i1, &i2, &i3, n); }, -1},
        {"HdGetAnaloggain", [&](auto n) { return HD_FUNCTION(l, HdGetAnaloggain)(n); }, -1},
        {"HdSetAnaloggain", [&](auto n) { return HD_FUNCTION(l, HdSetAnaloggain)(5, n); }, -1},
        {"HdGetExposureRange",
            [&](auto n) { return HD_FUNCTION(l, HdGetExposureRange)(&f1, &f2, &f3, n); }, -1},
        {"HdGetExposure", [&](auto n) { return HD_FUNCTION(l, HdGetExposure)(n); }, -1.0},
        {"HdSetExposure", [&](auto n) { return HD_FUNCTION(l, HdSetExposure)(3.0f, n); }, -1},
        {"HdSetAutoExposure",
            [&](auto n) {
                HD_FUNCTION(l, HdSetAutoExposure)(true, n);
                return 0;
            },
            0},
        {"HdGetAutoExposure", [&](auto n) { return HD_FUNCTION(l, HdGetAutoExposure)(&c1, n); },
            -1},
        {"HdSetAETarget",
            [&](auto n) {
                HD_FUNCTION(l, HdSetAETarget)(3, n);
                return 0;
            },
            0},
        {"HdGetAETarget", [&](auto n) { return HD_FUNCTION(l, HdGetAETarget)(n); }, -1},
        {"HdGetAETargetRange",
            [&](auto n) { return HD_FUNCTION(l, HdGetAETargetRange)(&i1, &i2, &i3, n); }, -1},
        {"HdSetRoi", [&](auto n) { return HD_FUNCTION(l, HdSetRoi)(8, 8, 64, 64, n); }, -1},
        {"HdGetRoi", [&](auto n) { return HD_FUNCTION(l, HdGetRoi)(&i1, &i2, &i3, &i4, n); }, -1},
        {"HdSetRoiState", [&](auto n) { return HD_FUNCTION(l, HdSetRoiState)(true, n); }, -1},
        {"HdGetRoiState", [&](auto n) { return HD_FUNCTION(l, HdGetRoiState)(&c1, n); }, -1},
        {"HdSetDefaultConfiguration",
            [&](auto n) { return HD_FUNCTION(l, HdSetDefaultConfiguration)(n); }, -1},
        {"HdSetGamma",
            [&](auto n) {
                HD_FUNCTION(l, HdSetGamma)(0, n);
                return 0;
            },
            0},
        {"HdGetGamma", [&](auto n) { return HD_FUNCTION(l, HdGetGamma)(n); }, -1},
        {"HdGetGammaRange",
            [&](auto n) { return HD_FUNCTION(l, HdGetGammaRange)(&i1, &i2, &i3, n); }, -1},
        {"HdSetContrast",
            [&](auto n) {
                HD_FUNCTION(l, HdSetContrast)(1, n);
                return 0;
            },
            0},
        {"HdGetContrast", [&](auto n) { return HD_FUNCTION(l, HdGetContrast)(n); }, -1},
        {"HdGetContrastRange",
            [&](auto n) { return HD_FUNCTION(l, HdGetContrastRange)(&i1, &i2, &i3, n); }, -1},
        {"HdSetSaturation",
            [&](auto n) {
                HD_FUNCTION(l, HdSetSaturation)(1, n);
                return 0;
            },
            0},
        {"HdGetSaturation", [&](auto n) { return HD_FUNCTION(l, HdGetSaturation)(n); }, -1},
        {"HdGetSaturationRange",
            [&](auto n) { return HD_FUNCTION(l, HdGetSaturationRange)(&i1, &i2, &i3, n); }, -1},
        {"HdSetChannelGain",
            [&](auto n) {
                HD_FUNCTION(l, HdSetChannelGain)(1, 1, 1, n);
                return 0;
            },
            0},
        {"HdGetChannelGain",
            [&](auto n) { return HD_FUNCTION(l, HdGetChannelGain)(&i1, &i2, &i3, n); }, -1},
        {"HdGetChannelGainRange",
            [&](auto n) { return HD_FUNCTION(l, HdGetChannelGainRange)(&i1, &i2, &i3, n); }, -1},
        {"HdSetMonochrome",
            [&](auto n) {
                HD_FUNCTION(l, HdSetMonochrome)(true, n);
                return 0;
            },
            0},
        {"HdGetMonochrome", [&](auto n) { return HD_FUNCTION(l, HdGetMonochrome)(&c1, n); }, -1},
        {"HdSetColorEnhancement",
            [&](auto n) {
                HD_FUNCTION(l, HdSetColorEnhancement)(1, n);
                return 0;
            },
            0},
        {"HdGetColorEnhancement",
            [&](auto n) { return HD_FUNCTION(l, HdGetColorEnhancement)(&c1, n); }, -1},
        {"HdCalcWhiteBalance", [&](auto n) { return HD_FUNCTION(l, HdCalcWhiteBalance)(0, 0, n); },
            -1},
        {"HdGetWhiteBalance", [&](auto n) { return HD_FUNCTION(l, HdGetWhiteBalance)(&c1, n); },
            -1},
        {"HdSetFlip",
            [&](auto n) {
                HD_FUNCTION(l, HdSetFlip)(3, n);
                return 0;
            },
            0},
        {"HdGetFlip", [&](auto n) { return HD_FUNCTION(l, HdGetFlip)(n); }, -1},
        {"HdSetGammaEx",
            [&](auto n) {
                HD_FUNCTION(l, HdSetGammaEx)(50, 0, n);
                return 0;
            },
            0},
        {"HdGetGammaEx", [&](auto n) { return HD_FUNCTION(l, HdGetGammaEx)(0, n); }, -1},
        {"HdGetGammaRangeEx",
            [&](auto n) { return HD_FUNCTION(l, HdGetGammaRangeEx)(&i1, &i2, &i3, 0, n); }, -1},
        {"HdSetStretchEx",
            [&](auto n) { return HD_FUNCTION(l, HdSetStretchEx)(1, 2, false, 0, n); }, -1},
        {"HdGetStretchEx",
            [&](auto n) { return HD_FUNCTION(l, HdGetStretchEx)(&i1, &i2, &c1, 0, n); }, -1},
        {"HdGetStretchRangeEx",
            [&](auto n) { return HD_FUNCTION(l, HdGetStretchRangeEx)(&i1, &i2, &i3, 0, n); }, -1},
        {"HdSetHistogramState",
            [&](auto n) {
                HD_FUNCTION(l, HdSetHistogramState)(true, n);
                return 0;
            },
            0},
        {"HdGetHistogramState", [&](auto n) { return HD_FUNCTION(l, HdGetHistogramState)(&c1, n); },
            -1},
        {"HdSetFlatfieldState",
            [&](auto n) {
                HD_FUNCTION(l, HdSetFlatfieldState)(true, n);
                return 0;
            },
            0},
        {"HdGetFlatfieldState", [&](auto n) { return HD_FUNCTION(l, HdGetFlatfieldState)(&c1, n); },
            -1},
        {"HdCalcFlatfield", [&](auto n) { return HD_FUNCTION(l, HdCalcFlatfield)(header, 0, n); },
            -1},
        {"HdGetCurrentConfiguration",
            [&](auto n) { return HD_FUNCTION(l, HdGetCurrentConfiguration)(n); }, -1},
        {"HdSaveConfiguration", [&](auto n) { return HD_FUNCTION(l, HdSaveConfiguration)(1, n); },
            -1},
        {"HdLoadConfiguration", [&](auto n) { return HD_FUNCTION(l, HdLoadConfiguration)(1, n); },
            -1},
    };
    EXPECT_EQ(77u, std::size(cases)) << "every device export";
    // Names compare byte by byte: the product name in lower case is no device's.
    for (const char* unknown :
        {"sorrelwick hd", "Sorrelwick HD ", "", static_cast<const char*>(nullptr)}) {
        // Every name meets all rows, so each export sees a lowercase name, a trailing space, an
        // empty string and a null pointer.
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.export_) + " / " + (unknown ? unknown : "null"));
            // Comparing as double lets the -1, -2 and -1.0 rows share one check with the pointer
            // rows; for those, the pointer lambda turns a null result into 0.
            EXPECT_EQ(c.unknown, c.call(unknown));
        }
    }
    EXPECT_EQ(std::make_tuple(0x5A5A, 0x5A5A, 0x5A5A, 0x5A5A), std::make_tuple(i1, i2, i3, i4));
    EXPECT_EQ(std::make_tuple(-7.5f, -7.5f, -7.5f), std::make_tuple(f1, f2, f3));
    EXPECT_EQ('x', c1);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](auto b) { return b == 0xEE; }));
    // Slot 1 would be written to camb.txt, just as slot 2 goes to camc.txt in LifeCycle; saving
    // slot 1 with an unknown name must not create that file.
    EXPECT_FALSE(std::filesystem::exists(folder.path / "camb.txt"));

    // The registered camera saw none of it.
    EXPECT_EQ(8, HD_FUNCTION(library, HdGetContrast)(kName));
    // Contrast 8 and flip 0 are the values the camera starts with, so HdSetContrast(1, ...) and
    // HdSetFlip(3, ...) with unknown names never reached it.
    EXPECT_EQ(0, HD_FUNCTION(library, HdGetFlip)(kName));
    EXPECT_EQ(1, HD_FUNCTION(library, HdDeviceCount)());
}

TEST_F(HostLibrary, LifeCycle)
{
    // A reference to the resolved function, so the count can be read before, during and after the
    // manager's life.
    auto& count = *HD_FUNCTION(library, HdDeviceCount);
    EXPECT_EQ(0, count());
    // Before HdInitDevice there is no manager, so even the right name gets -1.
    EXPECT_EQ(-1, HD_FUNCTION(library, HdGetContrast)(kName));

    auto camera = Plug();
    ASSERT_EQ(0, HD_FUNCTION(library, HdInitDevice)(Prefix().c_str()));
    EXPECT_EQ(1, count());
    EXPECT_STREQ(kName, HD_FUNCTION(library, HdDeviceName)(0));
    // Index 1 is past the only device and -1 comes before it; both give an empty string rather
    // than null.
    EXPECT_STREQ("", HD_FUNCTION(library, HdDeviceName)(1));
    EXPECT_STREQ("", HD_FUNCTION(library, HdDeviceName)(-1));
    EXPECT_EQ(0xEB1A, HD_FUNCTION(library, HdDeviceVendor)(kName));
    EXPECT_EQ(0x2D71, HD_FUNCTION(library, HdDeviceProduct)(kName));
    EXPECT_EQ(6'222'848, HD_FUNCTION(library, HdRecvMemSize)(kName));
    EXPECT_EQ(-1, HD_FUNCTION(library, HdGetContrast)("sorrelwick hd"));
    // The first start found no files: the defaults stay and slot 0 becomes current.
    EXPECT_FLOAT_EQ(2.0f, HD_FUNCTION(library, HdGetExposure)(kName));
    // The prefix file holds four bytes, and its first byte carries the current slot, 0 after a
    // first start.
    EXPECT_EQ(ReadBytes(folder.path / "cam"), (Bytes {0, 0, 0, 0}));

    HD_FUNCTION(library, HdSetContrast)(3, kName);
    HD_FUNCTION(library, HdSetFlip)(1, kName);
    // Saving into slot 2 also makes it current: the prefix file's first byte reads 2 after exit,
    // and HdGetCurrentConfiguration answers 2 after the next init.
    ASSERT_EQ(0, HD_FUNCTION(library, HdSaveConfiguration)(2, kName));
    // Contrast 4 is set after the save, so only the save done by HdExitDevice can put 4 into a
    // slot file.
    HD_FUNCTION(library, HdSetContrast)(4, kName);
    HD_FUNCTION(library, HdExitDevice)();
    EXPECT_EQ(0, count());
    EXPECT_EQ(ReadBytes(folder.path / "cam"), (Bytes {2, 0, 0, 0}));
    const Bytes slot = ReadBytes(folder.path / "camc.txt");
    // Within the 28-byte slot file, the test finds contrast at byte 5 and flip at byte 11.
    ASSERT_EQ(28u, slot.size());
    EXPECT_EQ(4, slot[5]) << "the exit saved the latest contrast into the current slot";
    EXPECT_EQ(1, slot[11]);

    // A new manager starts without prefix and devices; init again restores the settings.
    EXPECT_EQ(-1, HD_FUNCTION(library, HdGetContrast)(kName));
    ASSERT_EQ(0, HD_FUNCTION(library, HdInitDevice)(Prefix().c_str()));
    EXPECT_EQ(1, count());
    EXPECT_EQ(4, HD_FUNCTION(library, HdGetContrast)(kName));
    EXPECT_EQ(1, HD_FUNCTION(library, HdGetFlip)(kName));
    EXPECT_EQ(2, HD_FUNCTION(library, HdGetCurrentConfiguration)(kName));
    // The restored contrast reaches the sensor as well: register 67 reads 4.
    EXPECT_EQ(4, camera->Chip()->SensorRegister(67));
}

TEST_F(HostLibrary, FramesFlowWhileTheDeviceRuns)
{
    auto camera = Plug();
    ASSERT_EQ(0, HD_FUNCTION(library, HdInitDevice)(Prefix().c_str()));
    EXPECT_EQ(0, HD_FUNCTION(library, HdDeviceState)(kName));
    // Suspending a stopped device, and below resuming a running one, both answer 0 and leave the
    // state as it was.
    EXPECT_EQ(0, HD_FUNCTION(library, HdSuspendDevice)(kName)) << "already stopped";
    ASSERT_EQ(0, HD_FUNCTION(library, HdResumeDevice)(kName));
    EXPECT_EQ(1, HD_FUNCTION(library, HdDeviceState)(kName));
    EXPECT_EQ(0, HD_FUNCTION(library, HdResumeDevice)(kName)) << "already running";
    EXPECT_TRUE(camera->Streaming());

    std::vector<std::uint8_t> raw(6'222'848);
    auto* rawHeader = reinterpret_cast<HdImageHeader*>(raw.data());
    // The device is running, but no frame has been pushed yet, so the grab answers -3.
    EXPECT_EQ(-3, HD_FUNCTION(library, HdGetRawData)(rawHeader, 6'222'848, kName));
    ASSERT_TRUE(camera->PushFrame());
    ASSERT_EQ(0, HD_FUNCTION(library, HdGetRawData)(rawHeader, 6'222'848, kName));
    EXPECT_EQ(1920, rawHeader->width);
    EXPECT_EQ(1080, rawHeader->height);

    // The decoded image needs 1920 x 1080 x 3 bytes of pixels on top of its head. 5760 in the
    // check below is one row of 1920 pixels at 3 bytes, and raw row 1079 is the last of the 1080.
    std::vector<std::uint8_t> image(512 + 1920 * 1080 * 3 + 4128);
    auto* imageHeader = reinterpret_cast<HdImageHeader*>(image.data());
    ASSERT_EQ(0, HD_FUNCTION(library, HdDecodeRaw2Image)(rawHeader, imageHeader, kName));
    EXPECT_EQ(1, imageHeader->decodedFlag);
    // Decoded rows are the raw rows turned upside down.
    EXPECT_EQ(0, std::memcmp(imageHeader->pixels, rawHeader->pixels + 5760 * 1079, 5760));

    ASSERT_EQ(0, HD_FUNCTION(library, HdSuspendDevice)(kName));
    EXPECT_EQ(0, HD_FUNCTION(library, HdDeviceState)(kName));
    EXPECT_FALSE(camera->Streaming());
}

// A host keeps showing its last picture when no frame comes, so a grab that answers -3
// leaves every byte of the host's buffer, the head included, as the host left it: for each
// subtype the camera streams and each way a sample fails to be a frame.
TEST_F(HostLibrary, AGrabWithoutAFrameLeavesTheHostsBufferAsItWas)
{
    using ostrelin::platform::Guid;
    using ostrelin::platform::SimulatedUsbCamera;
    namespace sim = ostrelin::platform;
    struct Fault
    {
        const char* what;
        std::function<void(SimulatedUsbCamera&)> deliver;
    };
    // A frame of the camera's stream without its last `drop` bytes.
    const auto cut = [](std::size_t drop) {
        // The frame is built from the current format, so it matches the stream in every respect
        // but its length.
        return [drop](SimulatedUsbCamera& camera) {
            Bytes frame = camera.MakeFrame(camera.CurrentFormat(), 0);
            frame.resize(frame.size() - drop);
            camera.PushSample(frame);
        };
    };
    // Faults that apply to every subtype: nothing queued, a zero-length sample, and a sample left
    // over from before a change of resolution.
    const std::vector<Fault> anySubtype = {
        {"no sample", [](SimulatedUsbCamera&) {}},
        {"an empty sample", [](SimulatedUsbCamera& camera) { camera.PushSample({}); }},
        {"a sample of the stream before a resize",
            [&](SimulatedUsbCamera& camera) {
                // The frame is pushed at 1280 x 720, then the resolution goes to index 0 and back
                // to 1. The queued sample predates both changes and must not be returned.
                camera.PushFrame();
                HD_FUNCTION(library, HdSetResolution)(0, kName);
                HD_FUNCTION(library, HdSetResolution)(1, kName);
            }},
    };
    const std::vector<Fault> uncompressed = {
        {"a sample one byte short", cut(1)},
        {"half a sample", cut(1280 * 720)},
    };
    const std::vector<Fault> compressed = {
        {"a frame cut inside its scan", cut(20)},
        {"a frame of its headers only",
            [](SimulatedUsbCamera& camera) {
                // truncateTo 600 cuts the compressed frame after 600 bytes, leaving no scan. The
                // options are reset afterwards so later faults and the final frame are whole.
                camera.SetMjpegOptions({}, {.truncateTo = 600});
                camera.PushFrame();
                camera.SetMjpegOptions({});
            }},
        {"a frame whose scan stops halfway at an end marker",
            [](SimulatedUsbCamera& camera) {
                Bytes frame = camera.MakeFrame(camera.CurrentFormat(), 0);
                // The midpoint between the scan's start and the frame's end; a scan at 600 in a
                // 10600-byte frame gives 5600. The bytes 0xFF 0xD9 written there form the JPEG
                // end-of-image marker.
                const std::size_t middle = (sim::ScanDataOffset(frame) + frame.size()) / 2;
                frame[middle] = 0xFF;
                frame[middle + 1] = 0xD9;
                camera.PushSample(frame);
            }},
    };
    const struct
    {
        const char* name;
        Guid subtype;
        const std::vector<Fault>& faults;
    } subtypes[] = {
        {"YUY2", sim::kMediaSubtypeYuy2, uncompressed},
        {"UYVY", sim::kMediaSubtypeUyvy, uncompressed},
        {"RGB24", sim::kMediaSubtypeRgb24, uncompressed},
        {"MJPG", sim::kMediaSubtypeMjpg, compressed},
    };

    // The same size HdRecvMemSize reports, large enough for any frame the grab could deliver.
    Bytes buffer(6'222'848);
    auto* header = reinterpret_cast<HdImageHeader*>(buffer.data());
    const auto grab = [&] {
        // Refilled before every grab, so the check after it covers only that call.
        std::fill(buffer.begin(), buffer.end(), 0xEE);
        return HD_FUNCTION(library, HdGetRawData)(header, int(buffer.size()), kName);
    };
    const auto untouched = [&] {
        return std::all_of(buffer.begin(), buffer.end(), [](std::uint8_t b) { return b == 0xEE; });
    };
    for (const auto& stream : subtypes) {
        SCOPED_TRACE(stream.name);
        SimulatedCameraOptions options;
        options.instanceId = "7&1c0ffee&0&0000";
        // Two sizes of the one subtype: index 1 selects 1280 x 720, and the resize fault has
        // another size to switch to.
        options.formats = {{stream.subtype, 1920, 1080}, {stream.subtype, 1280, 720}};
        auto camera = PlugSimulatedCamera(options);
        ASSERT_EQ(0, HD_FUNCTION(library, HdInitDevice)(Prefix().c_str()));
        ASSERT_EQ(0, HD_FUNCTION(library, HdResumeDevice)(kName));
        // Every fault runs at 1280 x 720, which the cut sizes and the final width check assume.
        ASSERT_EQ(0, HD_FUNCTION(library, HdSetResolution)(1, kName));
        for (const auto* faults : {&anySubtype, &stream.faults}) {
            for (const Fault& fault : *faults) {
                SCOPED_TRACE(fault.what);
                fault.deliver(*camera);
                EXPECT_EQ(-3, grab());
                EXPECT_TRUE(untouched());
            }
        }
        // The stream itself still works: a whole frame comes through.
        ASSERT_TRUE(camera->PushFrame());
        EXPECT_EQ(0, grab());
        EXPECT_EQ(1280, header->width);
        // Exit and unplug end each round, so the next subtype plugs in a fresh camera under the
        // same instance and initializes again.
        HD_FUNCTION(library, HdExitDevice)();
        ostrelin::platform::UnplugSimulatedCamera(camera->DevicePath());
    }
}

TEST_F(HostLibrary, HotPlugSavesOnRemovalAndRestoresOnArrival)
{
    auto& change = *HD_FUNCTION(library, HdDeviceChange);
    // Set-up runs with no camera plugged in, so the manager exists with no devices.
    ASSERT_EQ(0, HD_FUNCTION(library, HdInitDevice)(Prefix().c_str()));
    EXPECT_EQ(0, HD_FUNCTION(library, HdDeviceCount)());
    EXPECT_EQ(nullptr, change("\\\\?\\usb#vid_eb1a&pid_2d71&mi_00#1#{x}", false))
        << "nothing registered to remove";

    // The host's notification path, in the case the system writes it.
    auto camera = Plug();
    // An arrival returns the product name of the device it registered.
    const char* arrived = change(camera->DevicePath().c_str(), true);
    ASSERT_NE(nullptr, arrived);
    EXPECT_STREQ(kName, arrived);
    ASSERT_EQ(0, HD_FUNCTION(library, HdResumeDevice)(kName));
    HD_FUNCTION(library, HdSetContrast)(11, kName);
    ASSERT_EQ(0, HD_FUNCTION(library, HdSetExposure)(12.5f, kName));

    ostrelin::platform::UnplugSimulatedCamera(camera->DevicePath());
    // The camera is unplugged before the notification, as the system would do. The removal stops
    // capture and saves the settings into the current slot, which is 0 after a first start, hence
    // cama.txt.
    const char* removed = change(camera->DevicePath().c_str(), false);
    ASSERT_NE(nullptr, removed);
    EXPECT_STREQ(kName, removed);
    EXPECT_EQ(0, HD_FUNCTION(library, HdDeviceCount)());
    EXPECT_FALSE(camera->Streaming()) << "capture stopped";
    const Bytes slot = ReadBytes(folder.path / "cama.txt");
    ASSERT_EQ(28u, slot.size());
    // Contrast 11 sits at byte 5, and exposure 12.5 sits at byte 14 as 125, ten times its value.
    EXPECT_EQ(11, slot[5]);
    EXPECT_EQ(125, slot[14]);

    // Plugged in again: a fresh sensor with its own defaults gets the slot's settings.
    auto again = Plug();
    // A fresh chip starts with 8 in register 67, so reading 11 there later shows the arrival wrote
    // the saved contrast.
    ASSERT_EQ(8, again->Chip()->SensorRegister(67));
    // Clearing the log means the final check counts only the sensor writes made by the arrival.
    again->Chip()->ClearTransactions();
    ASSERT_STREQ(kName, change(again->DevicePath().c_str(), true));
    EXPECT_EQ(11, HD_FUNCTION(library, HdGetContrast)(kName));
    EXPECT_FLOAT_EQ(12.5f, HD_FUNCTION(library, HdGetExposure)(kName));
    EXPECT_EQ(11, again->Chip()->SensorRegister(67));
    // After exposure 12.5 is restored, registers 12 and 13 read 0 and 125.
    EXPECT_EQ(0, again->Chip()->SensorRegister(12));
    EXPECT_EQ(125, again->Chip()->SensorRegister(13));
    EXPECT_FALSE(SensorWrites(again->Chip()->Transactions()).empty());
}

TEST_F(HostLibrary, RemovalFindsTheCameraSetUpFoundUnderItsDisplayName)
{
    // Set-up knows the camera by its video input's display name, the removal by the
    // notification path; both name the same USB device instance.
    auto camera = Plug();
    // A second camera of the same model under another instance id; set-up still registers only one
    // device.
    auto other = Plug("7&2badbad&0&0000");
    ASSERT_EQ(0, HD_FUNCTION(library, HdInitDevice)(Prefix().c_str()));
    ASSERT_EQ(1, HD_FUNCTION(library, HdDeviceCount)());
    auto& change = *HD_FUNCTION(library, HdDeviceChange);
    // A removal with the other instance's path matches nothing and leaves the count at 1.
    EXPECT_EQ(nullptr, change(other->DevicePath().c_str(), false)) << "another instance";
    EXPECT_EQ(1, HD_FUNCTION(library, HdDeviceCount)());
    EXPECT_STREQ(kName, change(camera->DevicePath().c_str(), false));
    EXPECT_EQ(0, HD_FUNCTION(library, HdDeviceCount)());
}

TEST_F(HostLibrary, ArrivalsThatNameNoCameraOfOursRegisterNothing)
{
    ASSERT_EQ(0, HD_FUNCTION(library, HdInitDevice)(Prefix().c_str()));
    auto& change = *HD_FUNCTION(library, HdDeviceChange);
    // Paths with a wrong product id, a wrong vendor id, no product id, no vendor id, an empty
    // string and null; none names this camera's vendor and product pair.
    for (const char* path : {"\\\\?\\usb#vid_eb1a&pid_1234&mi_00#1#{x}",
             "\\\\?\\usb#vid_046d&pid_2d71&mi_00#1#{x}", "\\\\?\\usb#vid_eb1a#1#{x}",
             "\\\\?\\usb#pid_2d71#1#{x}", "", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(path ? path : "null");
        EXPECT_EQ(nullptr, change(path, true));
    }
    EXPECT_EQ(0, HD_FUNCTION(library, HdDeviceCount)());
}

TEST_F(HostLibrary, ASecondArrivalReplacesTheFirstDeviceAfterSavingIt)
{
    ASSERT_EQ(0, HD_FUNCTION(library, HdInitDevice)(Prefix().c_str()));
    auto& change = *HD_FUNCTION(library, HdDeviceChange);
    auto camera = Plug();
    ASSERT_STREQ(kName, change(camera->DevicePath().c_str(), true));
    ASSERT_EQ(0, HD_FUNCTION(library, HdResumeDevice)(kName));
    HD_FUNCTION(library, HdSetContrast)(13, kName);

    // The same path arrives again while the first device runs. The first device is saved and
    // stopped, and the newcomer, not yet started, takes its place with the saved contrast.
    ASSERT_STREQ(kName, change(camera->DevicePath().c_str(), true));
    EXPECT_EQ(1, HD_FUNCTION(library, HdDeviceCount)());
    EXPECT_FALSE(camera->Streaming()) << "the replaced device stopped its capture";
    EXPECT_EQ(0, HD_FUNCTION(library, HdDeviceState)(kName)) << "the newcomer answers";
    EXPECT_EQ(13, HD_FUNCTION(library, HdGetContrast)(kName)) << "and has the saved settings";
}

TEST_F(HostLibrary, ExitWithoutManagerWritesNothing)
{
    // HdExitDevice runs before any HdInitDevice, so there is no manager, and neither a prefix file
    // nor a slot file is written.
    HD_FUNCTION(library, HdExitDevice)();
    EXPECT_EQ(0, HD_FUNCTION(library, HdDeviceCount)());
    EXPECT_TRUE(std::filesystem::is_empty(folder.path));
}

// A host that exits with the camera still running never calls HdExitDevice: the manager
// then dies with the process's other statics and stops the capture as it goes, so
// everything that stop reaches must still be alive. The child runs in a fresh process, so
// the statics are made in the order the library makes them on its own.
TEST(HostLibraryExit, ARunningCameraLeftToTheProcessExitStopsCleanly)
{
    // The threadsafe style runs the child by executing the test binary again, which gives the
    // fresh process the comment above relies on.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // std::exit runs static destructors, so the manager stops the running capture there. Code 0
    // passes only if that finishes, while 2 marks a failed set-up.
    EXPECT_EXIT(
        {
            device_test::UsePrivateLockFolder();
            auto camera = PlugSimulatedCamera(SimulatedCameraOptions {});
            LoadedLibrary library;
            // No prefix: the set-up then leaves no configuration file behind.
            if (HD_FUNCTION(library, HdInitDevice)("") != 0
                || HD_FUNCTION(library, HdResumeDevice)(kName) != 0)
                std::exit(2);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
