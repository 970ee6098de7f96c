// The camera's settings: what reaches the sensor's registers, ranges, the region and the
// channel-indexed software settings.
#include "DeviceTestSupport.h"

#include <chrono>
#include <climits>
#include <functional>

namespace {

using device_test::CameraTest;
using device_test::SensorWrite;
using ostrelin::CHdCamera;
using std::chrono::milliseconds;
using Writes = std::vector<SensorWrite>;

using CameraSettings = CameraTest;

// Exposure is stored in tenths and written as a high byte to register 12 and a low byte to
// register 13. For example, 2.0 becomes 20 and is written as {12, 0}, {13, 20}, while 100.0 is
// clamped to the default top of 332. Each set advances the fake clock by 10 ms.
TEST_F(CameraSettings, ExposureIsSentInTenthsAndClampedToTheRange)
{
    struct Case
    {
        float exposure;
        int stored;
    };
    // 33.25 gives 332.5, which is cut to 332; 0.05 gives 0.5, which is cut to 0; a negative
    // exposure clamps to 0.
    for (const Case c : {Case {2.0f, 20}, Case {100.0f, 332}, Case {-1.0f, 0},
             // 0.7f lies just below 0.7; times 10 in double it stays below 7.
             Case {0.7f, 6}, Case {33.25f, 332}, Case {0.05f, 0}}) {
        SCOPED_TRACE(c.exposure);
        const milliseconds before = clock.Now();
        EXPECT_EQ(0, camera.SetExposure(c.exposure));
        // Both bytes are written even when the high byte is 0.
        EXPECT_EQ(TakeWrites(), (Writes {{12, c.stored / 256}, {13, c.stored % 256}}));
        EXPECT_FLOAT_EQ(c.stored * 0.1f, camera.GetExposure());
        EXPECT_EQ(milliseconds(10), clock.Now() - before);
    }
}

TEST_F(CameraSettings, ExposureRangeFollowsTheSensorsRangeRegister)
{
    // With the range register at 0, the top of the range becomes 399 tenths. The exposure
    // registers 1 and 2 read back as 1*256+2 = 258 tenths, that is 25.8.
    chip->SetSensorRegister(CHdCamera::kRegExposureRange, 0);
    chip->SetSensorRegister(CHdCamera::kRegExposureHigh, 1);
    chip->SetSensorRegister(CHdCamera::kRegExposureLow, 2);
    EXPECT_EQ(399, camera.ReadExposureRange());
    EXPECT_FLOAT_EQ(25.8f, camera.GetExposure());
    camera.SetExposure(100.0f);
    // The new top clamps a set of 100 to 39.9 instead of 33.2.
    EXPECT_FLOAT_EQ(39.9f, camera.GetExposure());
    float low = -1, high = -1, step = -1;
    EXPECT_EQ(0, camera.GetExposureRange(&low, &high, &step));
    EXPECT_FLOAT_EQ(0.0f, low);
    EXPECT_FLOAT_EQ(39.9f, high);
    EXPECT_FLOAT_EQ(0.1f, step);
}

TEST_F(CameraSettings, GainIsSentAsTwoBytesWithoutRangeCheck)
{
    // 300 is split into 300/256 = 1 for register 14 and 300%256 = 44 for register 15, and no range
    // check stops it.
    EXPECT_EQ(0, camera.SetAnaloggain(300));
    EXPECT_EQ(TakeWrites(), (Writes {{14, 1}, {15, 44}}));
    EXPECT_EQ(300, camera.GetAnaloggain());
    // A gain write costs 20 ms on the fake clock, twice as long as an exposure write.
    EXPECT_EQ(milliseconds(20), clock.Now());
}

TEST_F(CameraSettings, SensorSettersSendOnlyValuesInRangeAndChanged)
{
    struct Case
    {
        const char* what;
        std::function<void()> call;
        Writes expected;
    };
    // The cases run in order against the same camera, so each one starts from the state the one
    // before it left. A value equal to the one already held, or one outside its range, sends
    // nothing.
    const Case cases[] = {
        {"contrast unchanged", [&] { camera.SetContrast(8); }, {}},
        {"contrast beyond range", [&] { camera.SetContrast(16); }, {}},
        {"contrast", [&] { camera.SetContrast(3); }, {{67, 3}}},
        {"contrast repeated", [&] { camera.SetContrast(3); }, {}},
        {"saturation", [&] { camera.SetSaturation(15); }, {{66, 15}}},
        {"saturation beyond range", [&] { camera.SetSaturation(-1); }, {}},
        {"channel gain C out of range", [&] { camera.SetChannelGain(10, 99, 100); }, {{71, 10}}},
        {"channel gains C then A", [&] { camera.SetChannelGain(20, 0, 30); }, {{69, 30}, {71, 20}}},
        {"gamma mode", [&] { camera.SetGamma(2); }, {{72, 2}}},
        {"gamma mode beyond range", [&] { camera.SetGamma(100); }, {}},
        {"AE target", [&] { camera.SetAETarget(5); }, {{68, 5}}},
        {"AE target beyond range", [&] { camera.SetAETarget(16); }, {}},
        {"monochrome", [&] { camera.SetMonochrome(true); }, {{1, 1}}},
        {"colour enhancement", [&] { camera.SetColorEnhancement(3); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.call();
        EXPECT_EQ(TakeWrites(), c.expected);
    }
    EXPECT_EQ(3, camera.GetContrast());
    EXPECT_EQ(15, camera.GetSaturation());
    int a = 0, b = 0, c = 0;
    EXPECT_EQ(0, camera.GetChannelGain(&a, &b, &c));
    // The first gain goes to register 71 and the third to register 69, and each is checked on its
    // own. In the first channel-gain case, 100 for the third channel was dropped as out of range
    // while 10 for the first was still written. The middle value is never sent, so the middle gain
    // stays at 50.
    EXPECT_EQ(std::make_tuple(20, 50, 30), std::make_tuple(a, b, c));
    EXPECT_EQ(5, camera.GetAETarget());
    int low = 7, high = 7, step = 7;
    // An unsupported query leaves its outputs as they were.
    EXPECT_EQ(HD_UNSUPPORTED, camera.GetAETargetRange(&low, &high, &step));
    EXPECT_EQ(7, low);
}

TEST_F(CameraSettings, RegionIsKeptInsideTheFrame)
{
    struct Case
    {
        int resolution;
        ostrelin::Region given;
        ostrelin::Region kept;
    };
    // Corners are rounded down to even values, and the size is kept at least 8 and within the
    // frame. For example, {5, 3, 100, 2} becomes {4, 2, 100, 8}, and x = 1900 in a frame 1920 wide
    // leaves a width of 20.
    for (const Case& c : {
             Case {0, {5, 3, 100, 2}, {4, 2, 100, 8}},
             Case {0, {1900, 0, 100, 100}, {1900, 0, 20, 100}},
             // An edge at or beyond the frame used to leave a width of zero or less.
             Case {0, {1920, 1080, 100, 100}, {1912, 1072, 8, 8}},
             Case {0, {5000, -3, 10, 5000}, {1912, 0, 8, 1080}},
             Case {0, {-5, -5, 5000, 5000}, {0, 0, 1920, 1080}},
             Case {1, {1900, 700, 640, 480}, {1272, 700, 8, 20}},
             // "To the edge" as INT_MAX, and its opposite.
             Case {0, {0, 0, INT_MAX, INT_MAX}, {0, 0, 1920, 1080}},
             Case {0, {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, {1912, 1072, 8, 8}},
             Case {0, {INT_MIN, INT_MIN, INT_MIN, INT_MIN}, {0, 0, 8, 8}},
         }) {
        SCOPED_TRACE(testing::Message()
            << c.given.x << "," << c.given.y << "," << c.given.width << "," << c.given.height);
        // Resolution 0 is 1920x1080 and resolution 1 is 1280x720. So x = 1900 at resolution 1 is
        // pulled back to 1280-8 = 1272, and the height is cut to 720-700 = 20.
        ASSERT_EQ(0, camera.SetResolution(c.resolution, 0));
        EXPECT_EQ(0, camera.SetRoi(c.given.x, c.given.y, c.given.width, c.given.height));
        ostrelin::Region kept;
        camera.GetRoi(&kept.x, &kept.y, &kept.width, &kept.height);
        EXPECT_EQ(c.kept, kept);
        // Setting any region, even one that had to be clamped, turns the region on.
        char on = 0;
        camera.GetRoiState(&on);
        EXPECT_EQ(1, on);
    }
}

TEST_F(CameraSettings, IndexesOutsideTheirTablesAreRefused)
{
    // The outputs start at 7, so a refused call that wrote anything would show.
    int value = 7;
    char flag = 7;
    struct Case
    {
        const char* what;
        std::function<int()> call;
    };
    // The per-channel tables take indexes 0 to 2 and the resolution table takes 0 and 1. Anything
    // else returns HD_BAD_ARGUMENT.
    const Case cases[] = {
        {"GetGammaEx 3", [&] { return camera.GetGammaEx(3); }},
        {"GetGammaRangeEx -1", [&] { return camera.GetGammaRangeEx(&value, &value, &value, -1); }},
        {"SetStretchEx 3", [&] { return camera.SetStretchEx(0, 255, false, 3); }},
        {"GetStretchEx -1", [&] { return camera.GetStretchEx(&value, &value, &flag, -1); }},
        {"GetStretchRangeEx 3",
            [&] { return camera.GetStretchRangeEx(&value, &value, &value, 3); }},
        {"GetResWidth 2", [&] { return camera.GetResWidth(2); }},
        {"GetResHeight -1", [&] { return camera.GetResHeight(-1); }},
        {"SetResolution 2", [&] { return camera.SetResolution(2, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(HD_BAD_ARGUMENT, c.call());
    }
    EXPECT_EQ(7, value);
    EXPECT_EQ(7, flag);
    EXPECT_EQ(nullptr, camera.GetResItemName(-1));
    EXPECT_STREQ("1280X720", camera.GetResItemName(1));
    EXPECT_EQ(1280, camera.GetResWidth(1));
    EXPECT_EQ(1080, camera.GetResHeight(0));
    // A set for channel 5 changes nothing, so channel 0 still reads 100.
    camera.SetGammaEx(120, 5);
    EXPECT_EQ(100, camera.GetGammaEx(0));
}

TEST_F(CameraSettings, StretchSetterKeepsItsEndsOnABadPair)
{
    EXPECT_EQ(0, camera.SetStretchEx(20, 200, false, 0));
    // A pair with equal ends is refused, and the ends 20 and 200 set before are kept.
    EXPECT_EQ(HD_BAD_ARGUMENT, camera.SetStretchEx(10, 10, false, 0));
    int low = 0, high = 0;
    char automatic = 9;
    EXPECT_EQ(0, camera.GetStretchEx(&low, &high, &automatic, 0));
    EXPECT_EQ(std::make_tuple(20, 200, char {0}), std::make_tuple(low, high, automatic));

    // With automatic stretch on, the ends given are ignored and 0 and 255 are read back.
    EXPECT_EQ(0, camera.SetStretchEx(0, 0, true, 1));
    EXPECT_EQ(0, camera.GetStretchEx(&low, &high, &automatic, 1));
    EXPECT_EQ(std::make_tuple(0, 255, char {1}), std::make_tuple(low, high, automatic));
}

TEST_F(CameraSettings, AutoExposureOffKeepsWhatTheSensorSettledOn)
{
    // The sensor is primed with what auto exposure will settle on: exposure 0x0123 tenths and gain
    // 0x0045.
    chip->WithSensor([](auto& sensor) { sensor.SetAutoExposureResult(0x0123, 0x0045); });
    camera.SetAutoExposure(true);
    EXPECT_EQ(TakeWrites(), (Writes {{7, 1}}));
    // Turning auto exposure on writes 1 to register 7 and takes 400 ms on the fake clock.
    EXPECT_EQ(milliseconds(400), clock.Now());
    char on = 0;
    camera.GetAutoExposure(&on);
    EXPECT_EQ(1, on);

    camera.SetAutoExposure(false);
    EXPECT_EQ(TakeWrites(), (Writes {{7, 0}}));
    // Turning it off reads back what the sensor chose: gain 0x45 = 69 and exposure 0x0123 = 291
    // tenths, that is 29.1.
    EXPECT_EQ(0x45, camera.GetAnaloggain());
    EXPECT_FLOAT_EQ(0x0123 * 0.1f, camera.GetExposure());
}

TEST_F(CameraSettings, DefaultsAreReadBackAfterTheSensorReset)
{
    camera.SetContrast(2);
    camera.SetSaturation(3);
    camera.SetChannelGain(11, 0, 12);
    camera.SetGamma(0);
    camera.SetAnaloggain(99);
    TakeWrites();
    EXPECT_EQ(0, camera.SetDefaultConfiguration());
    // The reset is a single write of 0x55 to register 113. The settings are then read from the
    // sensor's default table, at the same registers the setters write to.
    EXPECT_EQ(TakeWrites(), (Writes {{113, 0x55}}));
    const auto defaults = ostrelin::platform::SimulatedSensor::Defaults();
    EXPECT_EQ(defaults[67], camera.GetContrast());
    EXPECT_EQ(defaults[66], camera.GetSaturation());
    EXPECT_EQ(defaults[72], camera.GetGamma());
    EXPECT_EQ(defaults[15], camera.GetAnaloggain());
    int a = 0, b = 0, c = 0;
    camera.GetChannelGain(&a, &b, &c);
    // The middle channel gain has no register here and stays at 50.
    EXPECT_EQ(
        std::make_tuple(int {defaults[71]}, 50, int {defaults[69]}), std::make_tuple(a, b, c));
}

TEST_F(CameraSettings, WhiteBalanceTakesTheGainsTheSensorChose)
{
    chip->WithSensor([](auto& sensor) { sensor.SetWhiteBalanceResult(30, 70); });
    // White balance writes 1 to register 8, waits 200 ms, and then takes the gains the sensor
    // chose for the first and third channels.
    EXPECT_EQ(0, camera.CalcWhiteBalance(0, 0));
    EXPECT_EQ(TakeWrites(), (Writes {{8, 1}}));
    EXPECT_EQ(milliseconds(200), clock.Now());
    int a = 0, b = 0, c = 0;
    camera.GetChannelGain(&a, &b, &c);
    EXPECT_EQ(std::make_tuple(30, 50, 70), std::make_tuple(a, b, c));
    char running = 0;
    // The running flag is read from the sensor, so it drops only once the sensor finishes.
    camera.GetWhiteBalance(&running);
    EXPECT_EQ(1, running);
    chip->WithSensor([](auto& sensor) { sensor.FinishWhiteBalance(); });
    camera.GetWhiteBalance(&running);
    EXPECT_EQ(0, running);
}

// A sensor that does not answer: every operation with a result says so (-3), and the
// device keeps and reports the values it was given, never a failed read's bytes.
TEST_F(CameraSettings, ASensorThatDoesNotAnswerIsReportedAndChangesNoValue)
{
    camera.SetContrast(3);
    camera.SetGamma(2);
    camera.SetChannelGain(40, 0, 60);
    camera.SetMonochrome(true);
    ASSERT_EQ(0, camera.SetAnaloggain(70));
    ASSERT_EQ(0, camera.SetExposure(4.5f));
    // From here on, every sensor transfer fails until the same call turns this off again.
    chip->SetNack(0xBA, true);

    struct Case
    {
        const char* what;
        std::function<int()> call;
    };
    char flag = 7;
    const Case cases[] = {
        {"gain", [&] { return camera.SetAnaloggain(90); }},
        {"exposure", [&] { return camera.SetExposure(6.0f); }},
        {"white balance", [&] { return camera.CalcWhiteBalance(0, 0); }},
        {"sensor defaults", [&] { return camera.SetDefaultConfiguration(); }},
        {"monochrome query", [&] { return camera.GetMonochrome(&flag); }},
        {"white balance query", [&] { return camera.GetWhiteBalance(&flag); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CHdCamera::kSensorUnreachable, c.call());
    }
    // Switching auto exposure on and off reports nothing checked here, but its read-back on
    // switching off must not overwrite the gain or the exposure.
    camera.SetAutoExposure(true);
    camera.SetAutoExposure(false);

    EXPECT_EQ(3, camera.GetContrast());
    // Saturation was never set, so 6 is its starting value, and none of the failed operations
    // replaced it.
    EXPECT_EQ(6, camera.GetSaturation());
    EXPECT_EQ(2, camera.GetGamma());
    EXPECT_EQ(90, camera.GetAnaloggain()) << "the value set, although it never arrived";
    // The exposure keeps the 6.0 that was set while the sensor was silent, and the top of the
    // range stays 33.2.
    EXPECT_FLOAT_EQ(6.0f, camera.GetExposure());
    float low = 0, high = 0, step = 0;
    camera.GetExposureRange(&low, &high, &step);
    EXPECT_FLOAT_EQ(33.2f, high);
    int a = 0, b = 0, c = 0;
    camera.GetChannelGain(&a, &b, &c);
    // The failed white balance did not touch the channel gains that were set before it.
    EXPECT_EQ(std::make_tuple(40, 50, 60), std::make_tuple(a, b, c));

    char monochrome = 7, running = 7;
    EXPECT_EQ(CHdCamera::kSensorUnreachable, camera.GetMonochrome(&monochrome));
    EXPECT_EQ(1, monochrome) << "the last value set";
    // While the sensor is silent, the setter still stores the new value, so the query reports 0
    // even though it fails.
    camera.SetMonochrome(false);
    camera.GetMonochrome(&monochrome);
    EXPECT_EQ(0, monochrome);
    EXPECT_EQ(CHdCamera::kSensorUnreachable, camera.GetWhiteBalance(&running));
    EXPECT_EQ(0, running) << "a balance nobody could start does not run";

    // Once the sensor answers again, both writes and queries succeed.
    chip->SetNack(0xBA, false);
    EXPECT_EQ(0, camera.SetAnaloggain(90));
    EXPECT_EQ(0, camera.GetMonochrome(&monochrome));
}

TEST_F(CameraSettings, StartAppliesGainAndResolutionAndSwitchesTheRegionOff)
{
    camera.SetResolution(1, 0);
    camera.SetRoi(0, 0, 64, 64);
    camera.SetDisplayHWND(42);
    link.sizes.clear();
    TakeWrites();
    // Start resends the analog gain, here 20, as {14, 0}, {15, 20}. It passes the size of
    // resolution 1, 1280x720, and the display handle to the link, and it turns the region off.
    EXPECT_EQ(0, camera.Start());
    EXPECT_EQ(1, camera.GetState());
    EXPECT_EQ(1, link.starts);
    EXPECT_EQ(42u, link.owner);
    EXPECT_EQ(link.sizes, (std::vector<std::pair<int, int>> {{1280, 720}}));
    EXPECT_EQ(TakeWrites(), (Writes {{14, 0}, {15, 20}}));
    char on = 1;
    camera.GetRoiState(&on);
    EXPECT_EQ(0, on);
    EXPECT_EQ(0, camera.Stop());
    EXPECT_EQ(0, camera.GetState());
    EXPECT_EQ(1, link.stops);
}

TEST_F(CameraSettings, RemovalPathsMatchOnTheDeviceInstance)
{
    struct Case
    {
        std::string path;
        int expected;
    };
    // Matching ignores case, the display-name prefix and the bracketed suffix at the end; only the
    // instance part (7&1C0FFEE&0&0000 here) decides. A different instance, a hub path or an empty
    // path gives -4.
    for (const Case& c : {
             Case {"@DEVICE:PNP:\\\\?\\USB#VID_EB1A&PID_2D71&MI_00#7&1C0FFEE&0&0000#{65E8773D-"
                   "8F56-11D0-A3B9-00A0C9223196}\\GLOBAL",
                 0},
             Case {"\\\\?\\USB#VID_EB1A&PID_2D71&MI_00#7&1C0FFEE&0&0000#{A5DCBF10-6530-11D2-901F-"
                   "00C04FB951ED}",
                 0},
             Case {"\\\\?\\USB#VID_EB1A&PID_2D71&MI_00#7&2BADBAD&0&0000#{65E8773D}", -4},
             Case {"\\\\?\\USB#HUB", -4},
             Case {"", -4},
         }) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.expected, camera.IsDevicePath(c.path));
    }
}

} // namespace
