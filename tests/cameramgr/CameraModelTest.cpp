// The simulated models' rules: which models the setting plugs in, exposure units and
// conversions, gains per family, resolutions, frame rate, groups, defaults and cooling.
#include "platform/cameramgr/CameraProfile.h"
#include "platform/cameramgr/SimulatedCamera.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// Builds a simulated camera from the profile registered under key, named "SIM#" followed by the
// key; the key must be one that FindCameraProfile knows.
SimulatedCamera Make(const char* key)
{
    const CameraProfile* profile = FindCameraProfile(key);
    EXPECT_NE(profile, nullptr) << key;
    return SimulatedCamera(*profile, std::string("SIM#") + key, 0);
}

// Reduces a profile list to its keys, in the list's order, so that selections compare as plain
// string vectors.
std::vector<std::string> Keys(const std::vector<const CameraProfile*>& list)
{
    std::vector<std::string> keys;
    for (const CameraProfile* p : list)
        keys.push_back(p->key);
    return keys;
}

} // namespace

// Checks the order of precedence. With neither the variable nor the setting, the selection is the
// single "colour" profile. The setting applies while the variable is unset, and a set variable
// overrides the setting.
TEST(CameraSelection, VariableThenSettingsFileThenOneColourCamera)
{
    // Keeps the variable as it was found, so the process environment can be put back at the end. A
    // null pointer means it was unset, which is kept apart from an empty value.
    const char* saved = std::getenv(kCameraSelectionVariable);
    const std::string savedValue = saved ? saved : "";
    ::unsetenv(kCameraSelectionVariable);
    // Clears the setting first, so that a value left by an earlier run cannot decide the first
    // expectation.
    QSettings().remove(QStringLiteral("CameraSimulation/Cameras"));

    EXPECT_EQ(Keys(SelectedCameraProfiles()), (std::vector<std::string> {"colour"}));

    QSettings().setValue(QStringLiteral("CameraSimulation/Cameras"), QStringLiteral("mono"));
    EXPECT_EQ(Keys(SelectedCameraProfiles()), (std::vector<std::string> {"mono"}));

    ::setenv(kCameraSelectionVariable, " Colour , model16,bogus", 1);
    // The variable's list is split on commas, trimmed and matched regardless of case, so " Colour
    // " selects "colour". The unknown "bogus" is dropped without discarding the rest of the list.
    EXPECT_EQ(Keys(SelectedCameraProfiles()), (std::vector<std::string> {"colour", "model16"}));
    ::setenv(kCameraSelectionVariable, "none", 1);
    // The word "none" selects no camera at all: the result is an empty list, not the default.
    EXPECT_TRUE(SelectedCameraProfiles().empty());

    // Removes the setting and restores the variable, so later tests see the environment they
    // started with.
    QSettings().remove(QStringLiteral("CameraSimulation/Cameras"));
    if (saved)
        ::setenv(kCameraSelectionVariable, savedValue.c_str(), 1);
    else
        ::unsetenv(kCameraSelectionVariable);
}

// Compares each profile with its row of the table: model code, gain family, whether exposure
// counts rows, sensor code and group limit.
TEST(CameraModels, ProfilesReachThePanelsBranches)
{
    const struct
    {
        const char* key;
        int model, family, rows, sensor, groups;
    } cases[] = {
        {"colour", 1, 3, 0, 5, 4},
        {"mono", 2, 2, 1, 22, 4},
        {"model4", 4, 1, 0, 8, 4},
        {"model7", 7, 1, 0, 7, 4},
        {"model9", 9, 1, 0, 18, 4},
        {"model10", 10, 1, 0, 19, 4},
        {"model11", 11, 1, 0, 20, 4},
        {"model16", 16, 3, 0, 5, 20},
        {"model3", 3, 3, 0, 5, 2},
    };
    for (const auto& c : cases) {
        const CameraProfile* p = FindCameraProfile(c.key);
        // ASSERT ends the test at an unknown key, so the member reads below never go through a
        // null profile.
        ASSERT_NE(p, nullptr) << c.key;
        EXPECT_EQ(p->modelCode, c.model) << c.key;
        EXPECT_EQ(p->gainFamily, c.family) << c.key;
        EXPECT_EQ(p->exposureInRows, c.rows) << c.key;
        EXPECT_EQ(p->info.sensorCode, c.sensor) << c.key;
        EXPECT_EQ(p->groupLimit, c.groups) << c.key;
    }
    // Besides the table, the mono and colour profiles must each set a group of feature flags
    // together.
    const CameraProfile& mono = *FindCameraProfile("mono");
    EXPECT_TRUE(mono.info.hasFluoTools && mono.info.hasCooling && mono.info.hasBlackLevel
        && mono.info.hasLongExposure);
    const CameraProfile& colour = *FindCameraProfile("colour");
    EXPECT_TRUE(colour.info.hasWhiteBalance && colour.info.hasFlatField && colour.info.hasBayerMode
        && colour.info.hasFrameSpeed && colour.info.hasColorMode);
}

TEST(CameraModels, LongExposureValueAndTimeConvertBothWays)
{
    SimulatedCamera cam = Make("mono");
    for (int value : {1, 2, 7, 10, 599, 36000})
        EXPECT_EQ(cam.TimeToValue(cam.ValueToTime(value)), value) << value;
    // Times are in milliseconds and a value counts 100 ms steps, rounded half up. 1049 ms is 10.49
    // steps and gives 10; 1050 ms is 10.5 steps and gives 11.
    EXPECT_EQ(cam.TimeToValue(1049), 10); // rounded to the 0.1-second step
    EXPECT_EQ(cam.TimeToValue(1050), 11);
    EXPECT_EQ(cam.TimeToValue(0), 1); // clamped to the range
    // Values above the range are first clamped to 36000, so the longest time is 36000 x 100 =
    // 3,600,000 ms.
    EXPECT_EQ(cam.ValueToTime(999999), 36000 * 100);
}

TEST(CameraModels, ExposureLimitsFollowTheModelsUnits)
{
    // The expected maximum for model7 is worked out here. It is 49750 rows times a row time of
    // 0.0402 ms held as a float, widened to double, scaled by 1000 to microseconds (about
    // 1,999,950 us) and truncated. For colour it is 2000 rows x 1 ms = 2,000,000 us.
    const struct
    {
        const char* key;
        std::uint32_t maxUs;
    } cases[] = {
        {"mono", 10000000u}, // exposureMaxUs: sliders count rows
        {"colour", 2000000u}, // exposureMax rows x row time 1 ms
        {"model7", std::uint32_t(49750 * double(0.0402f) * 1000.0)},
    };
    for (const auto& c : cases) {
        SimulatedCamera cam = Make(c.key);
        EXPECT_EQ(cam.MaxExposureUs(), c.maxUs) << c.key;
        // The largest 32-bit request must come back at or below the model's maximum.
        cam.SetExposureUs(0xFFFFFFFFu, true);
        EXPECT_LE(std::uint32_t(cam.Settings().cur.exposureUs), c.maxUs) << c.key;
    }
    SimulatedCamera mono = Make("mono");
    mono.SetExposureUs(1234, true); // whole rows of 50 us
    // 1234 us is not a multiple of 50, so the stored value must have moved to a whole row. Only
    // the remainder is checked, not which way it was rounded.
    EXPECT_EQ(mono.Settings().cur.exposureUs % 50, 0);
}

// On model9, model10 and model11, a time set without applying is stored in cur.exposureUs at once.
// EffectiveExposureUs keeps the earlier value until the same time is set again with true.
TEST(CameraModels, TwoStepModelsExposeWithTheOldValueUntilApplied)
{
    for (const char* key : {"model9", "model10", "model11"}) {
        SimulatedCamera cam = Make(key);
        const double before = cam.EffectiveExposureUs();
        cam.SetExposureUs(50000, false);
        EXPECT_EQ(cam.Settings().cur.exposureUs, 50000) << key;
        EXPECT_EQ(cam.EffectiveExposureUs(), before) << key;
        cam.SetExposureUs(std::uint32_t(cam.Settings().cur.exposureUs), true);
        EXPECT_EQ(cam.EffectiveExposureUs(), 50000.0) << key;
    }
    // The colour model has no such split: setting the time without applying already changes the
    // effective exposure.
    SimulatedCamera colour = Make("colour");
    colour.SetExposureUs(50000, false);
    EXPECT_EQ(colour.EffectiveExposureUs(), 50000.0);
}

TEST(CameraModels, GainFamiliesDoubleTheSignalAtSixDecibels)
{
    // Each case reaches about 6 dB in its family's own unit. 171 x 0.0351 dB is 6.002 dB, 20 x 0.3
    // dB is 6 dB, 16 eighths is 2, and colour takes the plain factor 2. Since 6 dB is a factor of
    // about 1.995, the tolerance is 0.01. byValue selects SetGainValue instead of SetAnalogGain.
    const struct
    {
        const char* key;
        bool byValue;
        int setting;
    } cases[] = {
        {"mono", false, 171}, // 171 x 0.0351 dB
        {"model9", false, 20}, // 20 x 0.3 dB
        {"model4", true, 16}, // eighths
        {"colour", false, 2}, // plain factor
    };
    for (const auto& c : cases) {
        SimulatedCamera cam = Make(c.key);
        if (c.byValue)
            cam.SetGainValue(c.setting);
        else
            cam.SetAnalogGain(c.setting);
        EXPECT_NEAR(cam.GainFactor(), 2.0, 0.01) << c.key;
    }
    SimulatedCamera mono = Make("mono");
    // An analog gain beyond the range is clamped to the profile's gainMax, not refused.
    mono.SetAnalogGain(100000);
    EXPECT_EQ(mono.Settings().cur.analogGain, mono.Profile().info.gainMax);
}

TEST(CameraModels, ResolutionLockAndTheLongExposurePreviewRule)
{
    // Without the lock, the capture resolution 2 leaves preview at 0. Turning the lock on copies
    // preview 0 over capture 2, and from then on setting either one sets the other.
    SimulatedCamera cam = Make("colour");
    EXPECT_TRUE(cam.SetCaptureResolution(2));
    EXPECT_EQ(cam.Settings().previewResolution, 0);
    cam.SetResolutionLock(true);
    EXPECT_EQ(cam.Settings().captureResolution, 0); // capture follows preview
    EXPECT_TRUE(cam.SetCaptureResolution(1));
    EXPECT_EQ(cam.Settings().previewResolution, 1);
    EXPECT_TRUE(cam.SetPreviewResolution(2));
    EXPECT_EQ(cam.Settings().captureResolution, 2);
    // Index 2 is accepted on this model, while 3 and -1 are refused with false and change nothing.
    EXPECT_FALSE(cam.SetPreviewResolution(3));
    EXPECT_FALSE(cam.SetPreviewResolution(-1));

    // model7 holds preview at resolution 0 while long exposure is on. Turning it on drops preview
    // from 1 to 0, and a later request for 1 returns true yet leaves 0.
    SimulatedCamera model7 = Make("model7");
    model7.SetPreviewResolution(1);
    model7.SetLongExposure(true);
    EXPECT_EQ(model7.Settings().previewResolution, 0);
    EXPECT_TRUE(model7.SetPreviewResolution(1));
    EXPECT_EQ(model7.Settings().previewResolution, 0);
}

TEST(CameraModels, FrameRateFollowsResolutionSpeedAndExposure)
{
    // The rate is the lower of the readout rate and 1 / exposure. Colour reads full resolution at
    // 30 fps, so a 10 ms exposure leaves 30.
    SimulatedCamera cam = Make("colour");
    cam.SetExposureUs(10000, true);
    EXPECT_NEAR(cam.FramesPerSecond(), 30.0, 0.01);
    cam.SetPreviewResolution(1); // a quarter of the pixels
    // A quarter of the pixels reads at 120 fps, but 1000 / 10 ms caps the rate at 100.
    EXPECT_NEAR(cam.FramesPerSecond(), 100.0, 0.01); // 120 fps, but 10 ms exposure
    cam.SetPreviewResolution(0);
    // Frame speed 1 raises the full-resolution readout from 30 to 45 fps. It is set directly
    // through MutableSettings, with no setter.
    cam.MutableSettings().cur.frameSpeed = 1;
    EXPECT_NEAR(cam.FramesPerSecond(), 45.0, 0.01);
    // A 200 ms exposure limits the rate to 1000 / 200 = 5 fps, whatever the readout allows.
    cam.SetExposureUs(200000, true);
    EXPECT_NEAR(cam.FramesPerSecond(), 5.0, 0.01);
    cam.SetLongExposure(false); // not a long-exposure model: stays off
    EXPECT_EQ(cam.Settings().longExposure, 0);

    SimulatedCamera mono = Make("mono");
    mono.SetLongExposure(true);
    // The value 30 is 30 x 100 ms, so the interval is 3000 ms and exposureUs becomes 3,000,000.
    mono.SetLongExposureValue(30); // 3 s
    EXPECT_NEAR(mono.FrameIntervalMs(), 3000.0, 1e-9);
    EXPECT_EQ(mono.Settings().cur.exposureUs, 3000000);
    // While exposing long, a time set is the long exposure, beyond the normal maximum too.
    mono.SetExposureUs(2100000, true);
    // 2,100,000 us is 2100 ms, which is 21 steps of 100 ms, so the value and the stored exposure
    // move together.
    EXPECT_EQ(mono.Settings().longExposureValue, 21);
    EXPECT_NEAR(mono.FrameIntervalMs(), 2100.0, 1e-9);
    EXPECT_EQ(mono.Settings().cur.exposureUs, 2100000);
    // 60,000,000 us is six times mono's normal maximum of 10,000,000 us, yet the interval follows
    // it to 60,000 ms.
    mono.SetExposureUs(60000000, true);
    EXPECT_NEAR(mono.FrameIntervalMs(), 60000.0, 1e-9);
}

// Each model takes exactly its group limit (4, 20 and 2) and refuses the next group with false.
TEST(CameraModels, GroupsKeepLimitsUniqueIdsAndTheirSettings)
{
    for (const auto& [key, limit] :
        {std::pair {"colour", 4}, std::pair {"model16", 20}, std::pair {"model3", 2}}) {
        SimulatedCamera cam = Make(key);
        for (int i = 0; i < limit; ++i)
            ASSERT_TRUE(cam.AddGroup("g" + std::to_string(i))) << key << i;
        EXPECT_FALSE(cam.AddGroup("one too many")) << key;
        EXPECT_EQ(int(cam.Groups().size()), limit);
    }
    SimulatedCamera cam = Make("colour");
    // An empty name is refused.
    EXPECT_FALSE(cam.AddGroup(""));
    ASSERT_TRUE(cam.AddGroup("../../etc/passwd")); // a name is data, never a path
    // Names compare exactly, so the same name a second time is refused.
    EXPECT_FALSE(cam.AddGroup("../../etc/passwd"));
    ASSERT_TRUE(cam.AddGroup("Night"));
    ASSERT_TRUE(cam.AddGroup("night")); // case matters
    // With groups 0 to 2 held, renaming group 2 to the name group 1 holds is refused, and indices
    // 3 and -1 are out of range.
    EXPECT_FALSE(cam.RenameGroup(2, "Night"));
    EXPECT_FALSE(cam.DeleteGroup(3));
    EXPECT_FALSE(cam.DeleteGroup(-1));

    // SaveGroup(1) stores gamma 15 in "Night" and makes that group's id the current one.
    // ReadGroup(1) then brings 15 back over the later 5.
    cam.SetGamma(15);
    ASSERT_TRUE(cam.SaveGroup(1));
    const std::uint8_t nightId = cam.Groups()[1].id;
    EXPECT_EQ(cam.Settings().cur.groupId, nightId);
    cam.SetGamma(5);
    ASSERT_TRUE(cam.ReadGroup(1));
    EXPECT_EQ(cam.Settings().cur.gamma, 15);

    // After a deletion and an addition the ids must all differ. Once sorted, adjacent_find finding
    // no equal neighbours proves it.
    ASSERT_TRUE(cam.DeleteGroup(0));
    ASSERT_TRUE(cam.AddGroup("Day"));
    std::vector<int> ids;
    for (const auto& g : cam.Groups())
        ids.push_back(g.id);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}

TEST(CameraModels, DefaultsResetOnlyTheirGroup)
{
    // ParameterDefault takes a parameter group. 2 resets gamma but not exposure, 1 resets exposure
    // but not gamma, 3 resets dye.apply, and 0 resets both gamma and exposure.
    SimulatedCamera cam = Make("colour");
    const CameraSettings initial = cam.Settings();
    // dirty changes one setting in each of the three groups tested.
    auto dirty = [&] {
        cam.SetGamma(17);
        cam.SetExposureUs(77000, true);
        cam.MutableSettings().dye.apply = 1;
    };
    dirty();
    cam.ParameterDefault(2);
    EXPECT_EQ(cam.Settings().cur.gamma, initial.cur.gamma);
    EXPECT_EQ(cam.Settings().cur.exposureUs, 77000);
    dirty();
    cam.ParameterDefault(1);
    EXPECT_EQ(cam.Settings().cur.exposureUs, initial.cur.exposureUs);
    EXPECT_EQ(cam.Settings().cur.gamma, 17);
    cam.ParameterDefault(3);
    EXPECT_EQ(cam.Settings().dye.apply, 0);
    dirty();
    cam.ParameterDefault(0);
    EXPECT_EQ(cam.Settings().cur.gamma, initial.cur.gamma);
    EXPECT_EQ(cam.Settings().cur.exposureUs, initial.cur.exposureUs);
}

TEST(CameraModels, CoolingApproachesTheTargetFirstOrder)
{
    SimulatedCamera cam = Make("mono");
    // The temperature follows target + (start - target) x e^(-t / tau). From 25 toward -10, the
    // gap of 35 shrinks to 35 / e after one tau and to about 0.0016 after ten.
    EXPECT_DOUBLE_EQ(cam.TemperatureAt(0), 25.0);
    cam.SetCoolingTarget(-10.0f, 0);
    const double tau = SimulatedCamera::kCoolingTimeConstantMs;
    EXPECT_NEAR(cam.TemperatureAt(std::uint64_t(tau)), -10.0 + 35.0 / std::exp(1.0), 1e-9);
    EXPECT_NEAR(cam.TemperatureAt(std::uint64_t(10 * tau)), -10.0, 0.01);
    // A new target starts from where the sensor is, not from the ambient.
    cam.SetCoolingTarget(0.0f, std::uint64_t(tau));
    // At tau itself, the new curve toward 0 gives exactly the -10 + 35 / e it starts from.
    EXPECT_NEAR(cam.TemperatureAt(std::uint64_t(tau)), -10.0 + 35.0 / std::exp(1.0), 1e-9);
    // -99 lies below the profile's coolingMin, so it is accepted with true but stored as
    // coolingMin.
    EXPECT_TRUE(cam.SetCoolingTarget(-99.0f, 0));
    EXPECT_EQ(cam.Settings().cur.coolingValue, cam.Profile().info.coolingMin);

    // A target that is no number is refused and leaves the cooling as it was.
    const double before = cam.TemperatureAt(std::uint64_t(2 * tau));
    // Each bad target is tried at tau and checked at 2 tau, where an accepted target would have
    // moved the curve.
    for (const double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        EXPECT_FALSE(cam.SetCoolingTarget(bad, std::uint64_t(tau))) << bad;
        EXPECT_EQ(cam.Settings().cur.coolingValue, cam.Profile().info.coolingMin) << bad;
        EXPECT_DOUBLE_EQ(cam.TemperatureAt(std::uint64_t(2 * tau)), before) << bad;
    }
}
