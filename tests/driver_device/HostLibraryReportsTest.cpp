// What the library tells its host where things go wrong: a camera without a bridge, a region
// kept across a change of resolution, a prefix in folders that do not exist, and the debug
// output the host did not ask for.
#include "HostLibraryFixture.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace {

using host_test::HostLibrary;
using host_test::kName;

// With all routes to the sensor switched off, each call that needs the sensor is expected to
// answer -3. Resume, slot save and resolution keep their state in the library alone and still
// answer 0. Afterwards every getter must return a value inside its own range and equal to the last
// one set.
TEST_F(HostLibrary, WithoutABridgeGettersStayInRangeAndTheFailureIsReported)
{
    ostrelin::platform::SimulatedCameraOptions options;
    // All four routes are off, so the library finds no bridge to the sensor, but the camera's
    // video input is still plugged in.
    options.routes = {.hid = false, .extensionUnit = false, .ksRouteA = false, .ksRouteB = false};
    auto camera = ostrelin::platform::PlugSimulatedCamera(options);
    auto& l = library;
    ASSERT_EQ(0, HD_FUNCTION(l, HdInitDevice)(Prefix().c_str()));
    ASSERT_EQ(1, HD_FUNCTION(l, HdDeviceCount)());

    // 7 is a value no boolean query writes, so the checks below can tell a written 0 from a byte
    // left untouched.
    char flag = 7;
    struct Status
    {
        const char* what;
        std::function<int()> call;
        int expected;
    };
    const Status statuses[] = {
        {"defaults", [&] { return HD_FUNCTION(l, HdSetDefaultConfiguration)(kName); }, -3},
        {"capture runs without the bridge", [&] { return HD_FUNCTION(l, HdResumeDevice)(kName); },
            0},
        {"gain", [&] { return HD_FUNCTION(l, HdSetAnaloggain)(30, kName); }, -3},
        {"exposure", [&] { return HD_FUNCTION(l, HdSetExposure)(3.5f, kName); }, -3},
        {"white balance", [&] { return HD_FUNCTION(l, HdCalcWhiteBalance)(0, 0, kName); }, -3},
        {"slot load", [&] { return HD_FUNCTION(l, HdLoadConfiguration)(0, kName); }, -3},
        {"slot save, no sensor involved",
            [&] { return HD_FUNCTION(l, HdSaveConfiguration)(1, kName); }, 0},
        {"resolution, no sensor involved",
            [&] { return HD_FUNCTION(l, HdSetResolution)(1, kName); }, 0},
        {"monochrome query", [&] { return HD_FUNCTION(l, HdGetMonochrome)(&flag, kName); }, -3},
        {"white balance query", [&] { return HD_FUNCTION(l, HdGetWhiteBalance)(&flag, kName); },
            -3},
    };
    // SCOPED_TRACE tags any failure with the row's label, so a single loop still reports which
    // call broke.
    for (const Status& s : statuses) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(s.expected, s.call());
    }
    // Setters without a result have nothing to report with; their values are kept.
    HD_FUNCTION(l, HdSetContrast)(4, kName);
    HD_FUNCTION(l, HdSetGamma)(0, kName);
    HD_FUNCTION(l, HdSetMonochrome)(false, kName);

    struct Ranged
    {
        const char* what;
        int value;
        int (*range)(int*, int*, int*, const char*);
    };
    // Seeded with -1 so a getter that wrote nothing would fail the range checks below; only
    // channels A and C are compared against the range.
    int a = -1, b = -1, c = -1;
    ASSERT_EQ(0, HD_FUNCTION(l, HdGetChannelGain)(&a, &b, &c, kName));
    const Ranged ranged[] = {
        {"contrast", HD_FUNCTION(l, HdGetContrast)(kName), HD_FUNCTION(l, HdGetContrastRange)},
        {"saturation", HD_FUNCTION(l, HdGetSaturation)(kName),
            HD_FUNCTION(l, HdGetSaturationRange)},
        {"gamma mode", HD_FUNCTION(l, HdGetGamma)(kName), HD_FUNCTION(l, HdGetGammaRange)},
        {"gain", HD_FUNCTION(l, HdGetAnaloggain)(kName), HD_FUNCTION(l, HdGetAnaloggainRange)},
        {"channel gain A", a, HD_FUNCTION(l, HdGetChannelGainRange)},
        {"channel gain C", c, HD_FUNCTION(l, HdGetChannelGainRange)},
    };
    // Each range query must itself still answer 0 without the bridge, and each value must lie
    // between that range's minimum and maximum.
    for (const Ranged& r : ranged) {
        SCOPED_TRACE(r.what);
        int minimum = -1, maximum = -1, step = -1;
        ASSERT_EQ(0, r.range(&minimum, &maximum, &step, kName));
        EXPECT_LE(minimum, r.value);
        EXPECT_LE(r.value, maximum);
    }
    float low = -1, high = -1, step = -1;
    ASSERT_EQ(0, HD_FUNCTION(l, HdGetExposureRange)(&low, &high, &step, kName));
    const float exposure = HD_FUNCTION(l, HdGetExposure)(kName);
    EXPECT_LE(low, exposure);
    EXPECT_LE(exposure, high);

    // The values are the last ones set.
    EXPECT_EQ(4, HD_FUNCTION(l, HdGetContrast)(kName));
    EXPECT_EQ(0, HD_FUNCTION(l, HdGetGamma)(kName));
    EXPECT_EQ(30, HD_FUNCTION(l, HdGetAnaloggain)(kName));
    // HdSetExposure answered -3 in the table above, yet 3.5 is the value the getter returns.
    EXPECT_FLOAT_EQ(3.5f, exposure);
    flag = 7;
    // The query still answers -3 but writes the kept setting into the flag, which is false from
    // the HdSetMonochrome call above.
    EXPECT_EQ(-3, HD_FUNCTION(l, HdGetMonochrome)(&flag, kName));
    EXPECT_EQ(0, flag) << "monochrome was just turned off";
    flag = 7;
    EXPECT_EQ(-3, HD_FUNCTION(l, HdGetWhiteBalance)(&flag, kName));
    EXPECT_EQ(0, flag);
}

// A region set at 1920 x 1080 does not fit 1280 x 720: the frames are cut to what is left of
// it inside the smaller frame, and that is what the host is told.
TEST_F(HostLibrary, TheRegionReportedIsTheOneTheFramesAreCutTo)
{
    auto camera = Plug();
    auto& l = library;
    ASSERT_EQ(0, HD_FUNCTION(l, HdInitDevice)(Prefix().c_str()));
    ASSERT_EQ(0, HD_FUNCTION(l, HdResumeDevice)(kName));
    // The same size HdRecvMemSize reports for this camera, so a whole 1920 x 1080 frame fits.
    std::vector<std::uint8_t> raw(6'222'848);
    auto* header = reinterpret_cast<HdImageHeader*>(raw.data());
    const auto region = [&] {
        int x = -1, y = -1, w = -1, h = -1;
        EXPECT_EQ(0, HD_FUNCTION(l, HdGetRoi)(&x, &y, &w, &h, kName));
        return std::make_tuple(x, y, w, h);
    };
    const auto frameSize = [&] {
        EXPECT_TRUE(camera->PushFrame());
        EXPECT_EQ(0, HD_FUNCTION(l, HdGetRawData)(header, static_cast<int>(raw.size()), kName));
        return std::make_tuple(int {header->width}, int {header->height});
    };

    // Worked at 1920 x 1080: 1600 + 320 = 1920 and 900 + 180 = 1080, so the region ends exactly at
    // the frame's lower right corner and the frames come out 320 x 180.
    ASSERT_EQ(0, HD_FUNCTION(l, HdSetRoi)(1600, 900, 320, 180, kName));
    EXPECT_EQ(std::make_tuple(1600, 900, 320, 180), region());
    EXPECT_EQ(std::make_tuple(320, 180), frameSize());

    ASSERT_EQ(0, HD_FUNCTION(l, HdSetResolution)(1, kName));
    char on = 1;
    HD_FUNCTION(l, HdGetRoiState)(&on, kName);
    EXPECT_EQ(0, on) << "a change of resolution switches the region off";
    ASSERT_EQ(0, HD_FUNCTION(l, HdSetRoiState)(true, kName));
    // At 1280 x 720 the origin 1600, 900 lies outside the frame; the library moves it to 1280 - 8
    // = 1272 and 720 - 8 = 712 and shrinks the size to 8 x 8, and the frames match that.
    EXPECT_EQ(std::make_tuple(1272, 712, 8, 8), region());
    EXPECT_EQ(std::make_tuple(8, 8), frameSize());

    // Back at the first resolution the requested region comes back unchanged, so the library keeps
    // the region as asked and refits it to each frame size.
    ASSERT_EQ(0, HD_FUNCTION(l, HdSetResolution)(0, kName));
    ASSERT_EQ(0, HD_FUNCTION(l, HdSetRoiState)(true, kName));
    EXPECT_EQ(std::make_tuple(1600, 900, 320, 180), region()) << "it fits the large frame again";
    EXPECT_EQ(std::make_tuple(320, 180), frameSize());
}

TEST_F(HostLibrary, APrefixInFoldersThatDoNotExistCreatesNoFolder)
{
    auto camera = Plug();
    auto& l = library;
    // Two levels of folders that do not exist; the library must not create them.
    const auto prefix = folder.path / "missing" / "deeper" / "cam";
    ASSERT_EQ(0, HD_FUNCTION(l, HdInitDevice)(prefix.c_str()));
    ASSERT_EQ(1, HD_FUNCTION(l, HdDeviceCount)());
    EXPECT_EQ(0, HD_FUNCTION(l, HdSaveConfiguration)(2, kName))
        << "a file it cannot open is skipped";
    EXPECT_EQ(0, HD_FUNCTION(l, HdLoadConfiguration)(2, kName));
    // Loading slot 2 finds no file and still answers 0, and the current slot is reported as 0.
    EXPECT_EQ(0, HD_FUNCTION(l, HdGetCurrentConfiguration)(kName));
    // Exit saves the current slot, which again cannot open its file under the missing folders, so
    // the test folder must stay empty.
    HD_FUNCTION(l, HdExitDevice)();
    EXPECT_TRUE(std::filesystem::is_empty(folder.path));
}

// This process's standard error, sent into a file while the capture lives.
class StandardErrorCapture
{
public:
    explicit StandardErrorCapture(const std::filesystem::path& file)
        : file_(file)
    {
        // Flushing first sends anything already buffered to the old target rather than into the
        // file.
        std::fflush(stderr);
        // The duplicate keeps the original standard error so that Stop can put it back.
        saved_ = ::dup(STDERR_FILENO);
        // Once dup2 has made the file reachable through descriptor 2, the separate descriptor is
        // no longer needed and is closed; O_CLOEXEC keeps it out of child processes meanwhile.
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    ~StandardErrorCapture() { Stop(); }
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    std::string Text()
    {
        // Stopping before reading flushes and restores standard error, so the file holds every
        // byte written up to now.
        Stop();
        const auto bytes = device_test::ReadBytes(file_);
        return {bytes.begin(), bytes.end()};
    }

private:
    void Stop()
    {
        // After Text has stopped the capture, saved_ is -1, so the destructor's call returns here
        // without touching the descriptors again.
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }

    std::filesystem::path file_;
    int saved_ = -1;
};

TEST_F(HostLibrary, DebugOutputIsSilentUnlessTheHostAsksForIt)
{
    // The earlier value is kept and put back at the end, so later tests in this process see the
    // environment as it was.
    const char* before = std::getenv("OSTRELIN_DEBUG");
    const std::string kept = before ? before : "";
    ::unsetenv("OSTRELIN_DEBUG");
    auto camera = Plug();
    auto& l = library;
    {
        // Finding the bridge describes every HID device, which writes debug lines.
        StandardErrorCapture capture(folder.path / "quiet.txt");
        ASSERT_EQ(0, HD_FUNCTION(l, HdInitDevice)(Prefix().c_str()));
        ASSERT_EQ(0, HD_FUNCTION(l, HdResumeDevice)(kName));
        ASSERT_EQ(0, HD_FUNCTION(l, HdSuspendDevice)(kName));
        EXPECT_EQ("", capture.Text());
    }
    {
        StandardErrorCapture capture(folder.path / "asked.txt");
        ::setenv("OSTRELIN_DEBUG", "1", 1);
        // The variable is set only around this call, after the capture has begun, so the expected
        // line shows that the library reads it while this call runs.
        EXPECT_STREQ(kName, HD_FUNCTION(l, HdDeviceChange)(camera->DevicePath().c_str(), true));
        ::unsetenv("OSTRELIN_DEBUG");
        EXPECT_THAT(capture.Text(), ::testing::HasSubstr("FillDeviceInfo numValues step1: "));
    }
    if (before)
        ::setenv("OSTRELIN_DEBUG", kept.c_str(), 1);
}

} // namespace
