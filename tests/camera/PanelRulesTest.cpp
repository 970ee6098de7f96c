// The camera panels' arithmetic and rules without widgets: exposure and gain, colour,
// levels scales, the fluorescence wizard's course.
#include "camera/ColorAdjustRules.h"
#include "camera/DyeChoice.h"
#include "camera/ExposureRules.h"
#include "camera/FluoGuideMachine.h"
#include "camera/LevelsScale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using camera::GainSetter;

// ---------------------------------------------------------------- exposure and gain

TEST(ExposureRules, GainTextAndSetterFollowTheFamilyAndModel)
{
    // One row per camera kind, with family, model and slider position going in and the setter and
    // shown text expected. The family-2 rows fit 6 dB plus 0.0351 dB a step (10 gives 6.351, 683
    // gives 29.973). Family 1 with models 10 and 11 fits 0.3 dB a step (7 gives 2.1, 80 gives
    // 24.0). Family 0 gets no setter and empty text.
    struct Case
    {
        int family, model, position;
        GainSetter setter;
        const char* text;
    };
    const std::vector<Case> cases {
        {2, 2, 0, GainSetter::AnalogGain, "6.000dB"},
        {2, 2, 683, GainSetter::AnalogGain, "29.973dB"},
        {2, 4, 10, GainSetter::AnalogGain, "6.351dB"}, // family 2 wins over model 4
        {1, 4, 17, GainSetter::GainValue, "17"},
        {1, 9, 0, GainSetter::AnalogGain, "0.0dB"},
        {1, 10, 7, GainSetter::AnalogGain, "2.1dB"},
        {1, 11, 80, GainSetter::AnalogGain, "24.0dB"},
        {1, 7, 5, GainSetter::AnalogGain, "5"},
        {3, 1, 12, GainSetter::AnalogGain, "12"},
        {0, 1, 12, GainSetter::None, ""},
    };
    // EXPECT rather than ASSERT lets every row run; the streamed family and model tell which row
    // failed.
    for (const Case& c : cases) {
        const camera::GainShown shown = camera::GainOfPosition(c.family, c.model, c.position);
        EXPECT_EQ(shown.setter, c.setter) << c.family << "/" << c.model;
        EXPECT_EQ(shown.text, c.text) << c.family << "/" << c.model;
    }
}

TEST(ExposureRules, GainLabelShowsDecibelsOnlyForTheModelsThatCountThem)
{
    // The label is judged from whatever it already says. "(dB)" is dropped for models 1 and 2 and
    // added for 4, 9 and 11, and a label that already carries it does not get it again.
    struct Case
    {
        const char* label;
        int model;
        const char* shown;
    };
    const std::vector<Case> cases {
        {"Gain(dB)", 1, "Gain"},
        {"Gain", 1, "Gain"},
        {"Gain", 4, "Gain(dB)"},
        {"Gain(dB)", 9, "Gain(dB)"}, // never twice
        {"Gain", 11, "Gain(dB)"},
        {"Gain(dB)", 2, "Gain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(camera::GainLabel(c.label, c.model), c.shown) << c.label << " " << c.model;
}

// Builds a running camera's range input with fixed limits that the tests below compare against.
// Exposure runs to 2000, or 2000000 us, at 1 ms a row. Long exposure is 1 to 36000 on the slider
// and 100 to 3600000 ms in the entry. Gain is 0 to 683, analog gain 1 to 16, and the auto-exposure
// target 20 to 235.
camera::ExposureRangeInput Running(int family, int model, bool inRows)
{
    camera::ExposureRangeInput in;
    in.running = true;
    in.scale.gainFamily = family;
    in.scale.modelCode = model;
    in.scale.inRows = inRows;
    in.scale.exposureMax = 2000;
    in.scale.exposureMaxUs = 2000000;
    in.scale.rowTimeMs = 1.0f;
    in.scale.rowTimeUs = 1000.0f;
    in.longExpMin = 1;
    in.longExpMax = 36000;
    in.longExpMinMs = 100;
    in.longExpMaxMs = 3600000;
    in.gainMin = 0;
    in.gainMax = 683;
    in.analogGainMin = 1;
    in.analogGainMax = 16;
    in.aeTargetMin = 20;
    in.aeTargetMax = 235;
    return in;
}

TEST(ExposureRules, RangesWithoutACameraAreTheDefaults)
{
    camera::ExposureRangeInput in = Running(2, 2, true);
    // With the camera stopped, every range falls back to fixed defaults (1 to 10000, target 1 to
    // 1000), whatever limits the input carries, and no update mark is asked for.
    in.running = false;
    in.longExposure = true; // a stale flag changes nothing while stopped
    const camera::ExposureRanges r = camera::RangesOf(in);
    EXPECT_EQ(r.slider, (camera::Range {1, 10000}));
    EXPECT_EQ(r.entryMin, 1u);
    EXPECT_EQ(r.entryMax, 10000u);
    EXPECT_EQ(r.gain, (camera::Range {1, 10000}));
    EXPECT_EQ(r.target, (camera::Range {1, 1000}));
    EXPECT_FALSE(r.updateShown);
}

TEST(ExposureRules, LongExposureRangesCountTheEntryInMicroseconds)
{
    camera::ExposureRangeInput in = Running(2, 2, true);
    // Long exposure takes the slider from longExpMin..longExpMax and turns the millisecond limits
    // into microseconds. 3600000 ms becomes 3600000000, which still fits the unsigned 32-bit
    // entry. The update mark is also asked for.
    in.longExposure = true;
    const camera::ExposureRanges r = camera::RangesOf(in);
    EXPECT_EQ(r.slider, (camera::Range {1, 36000}));
    EXPECT_EQ(r.entryMin, 100000u); // 100 ms, not 100 us
    EXPECT_EQ(r.entryMax, 3600000000u);
    EXPECT_TRUE(r.updateShown);
}

TEST(ExposureRules, NormalRangesFollowTheExposureUnitOfTheCamera)
{
    // The slider tops are worked from the scale. 10000000 us over 50 us a row gives 200000 rows.
    // Model 7 takes 49750 rows at 0.0402 ms, which is 1999.95 ms, truncated to 1999 and entered as
    // 1999000 us. Gain is 0..683 for family 2 and model 4, and the analog 1..16 otherwise.
    struct Case
    {
        int family, model;
        bool inRows;
        float rowTimeMs, rowTimeUs;
        int exposureMax, exposureMaxUs;
        camera::Range slider;
        std::uint32_t entryMax;
        camera::Range gain;
    };
    const std::vector<Case> cases {
        // Rows: slider in rows, entry to the microsecond maximum.
        {2, 2, true, 0.05f, 50.0f, 10000, 10000000, {1, 200000}, 10000000u, {0, 683}},
        // Family 2 in milliseconds.
        {2, 5, false, 1.0f, 1000.0f, 2000, 2000000, {1, 2000}, 2000000u, {0, 683}},
        // Model 7 counts rows even in family 2's place: milliseconds through the row time.
        {1, 7, false, 0.0402f, 40.2f, 49750, 0, {1, 1999}, 1999000u, {1, 16}},
        {3, 1, false, 1.0f, 1000.0f, 2000, 2000000, {1, 2000}, 2000000u, {1, 16}},
        {1, 4, false, 1.0f, 1000.0f, 2000, 2000000, {1, 2000}, 2000000u, {0, 683}},
        // A camera that reports no row time still gets a usable range.
        {2, 2, true, 0.0f, 0.0f, 0, 0, {1, 1}, 1u, {0, 683}},
    };
    // Each row starts from the running defaults and overrides only the scale fields, so the entry
    // minimum of 1, the target 20..235 and the absent update mark must hold for every row.
    for (const Case& c : cases) {
        camera::ExposureRangeInput in = Running(c.family, c.model, c.inRows);
        in.scale.rowTimeMs = c.rowTimeMs;
        in.scale.rowTimeUs = c.rowTimeUs;
        in.scale.exposureMax = c.exposureMax;
        in.scale.exposureMaxUs = c.exposureMaxUs;
        const camera::ExposureRanges r = camera::RangesOf(in);
        EXPECT_EQ(r.slider, c.slider) << c.family << "/" << c.model;
        EXPECT_EQ(r.entryMin, 1u);
        EXPECT_EQ(r.entryMax, c.entryMax) << c.family << "/" << c.model;
        EXPECT_EQ(r.gain, c.gain) << c.family << "/" << c.model;
        EXPECT_EQ(r.target, (camera::Range {20, 235}));
        EXPECT_FALSE(r.updateShown);
    }
}

TEST(ExposureRules, LeavingLongExposureCapsAtTheNormalMaximumInTheFamilysUnit)
{
    struct Case
    {
        int family, model;
        bool inRows;
        int longMs;
        std::uint32_t us;
    };
    // The braces give, in turn, the row flag, family, model, microsecond maximum, maximum in the
    // camera's own unit, and row time in ms and in us. They are the same values as in the rows of
    // the case table above.
    camera::ExposureScale rows {true, 2, 2, 10000000, 10000, 0.05f, 50.0f};
    camera::ExposureScale ms {false, 2, 5, 2000000, 2000, 1.0f, 1000.0f};
    camera::ExposureScale model7 {false, 1, 7, 0, 49750, 0.0402f, 40.2f};
    // A long exposure in milliseconds is turned into microseconds and capped at the normal
    // maximum: 3000 ms gives 3000000 us, while 60000 ms stops at the 10000000 us maximum of this
    // scale.
    EXPECT_EQ(camera::ExposureAfterLongExposureUs(rows, 3000), 3000000u);
    EXPECT_EQ(camera::ExposureAfterLongExposureUs(rows, 60000), 10000000u);
    EXPECT_EQ(camera::ExposureAfterLongExposureUs(ms, 500), 500000u);
    // 3600000 ms would be 3600000000 us, so it is cut to the 2000000 us maximum of the millisecond
    // scale.
    EXPECT_EQ(camera::ExposureAfterLongExposureUs(ms, 3600000), 2000000u);
    // Rows through the row time: 49750 x 40.2 us, not 49750 ms.
    EXPECT_EQ(camera::ExposureAfterLongExposureUs(model7, 60000), 1999950u);
    // A negative long exposure gives 0, not a wrapped-round unsigned value.
    EXPECT_EQ(camera::ExposureAfterLongExposureUs(model7, -5), 0u);
}

TEST(ExposureRules, AutoExposureEnablesTheTargetAndLockInsteadOfTheManualControls)
{
    struct Case
    {
        bool autoOrLocked, hasGain, hasLong;
        camera::AeEnabling shown;
    };
    // In manual mode gain follows hasGain, long exposure follows hasLong, and exposure stays on.
    // With auto exposure or lock, only target-and-lock is on, whatever the camera offers.
    const std::vector<Case> cases {
        {false, true, true, {true, true, false, true}},
        {true, true, true, {false, false, true, false}},
        {false, false, true, {false, true, false, true}},
        {false, true, false, {true, true, false, false}},
        {true, false, false, {false, false, true, false}},
    };
    for (const Case& c : cases) {
        const camera::AeEnabling e = camera::AeEnablingOf(c.autoOrLocked, c.hasGain, c.hasLong);
        EXPECT_EQ(e.gain, c.shown.gain);
        EXPECT_EQ(e.exposure, c.shown.exposure);
        EXPECT_EQ(e.targetAndLock, c.shown.targetAndLock);
        EXPECT_EQ(e.longExposure, c.shown.longExposure);
    }
}

TEST(ExposureRules, TheUpdateMarkIsAddedOnceAndTakenAway)
{
    // The mark is a trailing "?". Asking for it twice still leaves one, and clearing a caption
    // that lacks it changes nothing.
    EXPECT_EQ(camera::UpdateCaption("Update", true), "Update?");
    EXPECT_EQ(camera::UpdateCaption("Update?", true), "Update?");
    EXPECT_EQ(camera::UpdateCaption("Update?", false), "Update");
    EXPECT_EQ(camera::UpdateCaption("Update", false), "Update");
}

// ---------------------------------------------------------------- colour

TEST(ColorRules, ChannelGainsShowAsMultiplesOfSixtyFour)
{
    // The value counts in sixty-fourths: 96/64 is 1.50, and 255/64 is 3.984, shown as 3.98. Each
    // result is padded to a leading space at this width.
    EXPECT_EQ(camera::ChannelGainText(64), " 1.00");
    EXPECT_EQ(camera::ChannelGainText(0), " 0.00");
    EXPECT_EQ(camera::ChannelGainText(255), " 3.98");
    EXPECT_EQ(camera::ChannelGainText(96), " 1.50");
    // 65600 shows like 64, since 65600 less 65536 leaves 64.
    EXPECT_EQ(camera::ChannelGainText(65536 + 64), " 1.00"); // a 16-bit word
}

TEST(ColorRules, EnablingFollowsTheCapabilitiesAndTheColourMode)
{
    // Two capability sets: one with every colour feature, and a monochrome one with only
    // exposureInRows set.
    camera::ColorCapabilities colour;
    colour.hasWhiteBalance = colour.hasSaturation = colour.hasColorMode = true;
    colour.hasMonochrome = colour.hasBayerMode = colour.hasFlatField = true;
    camera::ColorCapabilities mono;
    mono.exposureInRows = true;

    // A stopped camera enables nothing, even with full colour capabilities.
    EXPECT_EQ(camera::ColorEnablingOf(false, colour, true, false), camera::ColorEnabling {});

    const camera::ColorEnabling c = camera::ColorEnablingOf(true, colour, true, false);
    EXPECT_EQ(c, (camera::ColorEnabling {true, true, true, true, true, true, true, true, true}));

    const camera::ColorEnabling m = camera::ColorEnablingOf(true, mono, false, true);
    EXPECT_EQ(
        m, (camera::ColorEnabling {false, false, true, false, false, false, true, false, false}));

    struct Case
    {
        bool inRows, enhance, monochrome, saturation;
    };
    // Monochrome turns saturation off whatever unit the exposure counts in.
    const std::vector<Case> cases {
        {false, true, false, true},
        {false, false, false, false},
        {false, true, true, false},
        {true, false, false, true},
        {true, false, true, false},
    };
    // Without rows, saturation follows the enhance flag; counting in rows, it is on even with
    // enhancement off. Each row also checks that colour enhancement is enabled exactly when
    // monochrome is off.
    for (const Case& s : cases) {
        camera::ColorCapabilities caps = colour;
        caps.exposureInRows = s.inRows;
        EXPECT_EQ(camera::SaturationEnabled(caps, s.enhance, s.monochrome), s.saturation)
            << s.inRows << s.enhance << s.monochrome;
        EXPECT_EQ(camera::ColorEnablingOf(true, caps, s.enhance, s.monochrome).colorEnhancement,
            !s.monochrome);
    }
    camera::ColorCapabilities noSaturation = colour;
    noSaturation.hasSaturation = false;
    // Lacking the saturation capability keeps it disabled even with enhancement on and colour
    // shown.
    EXPECT_FALSE(camera::SaturationEnabled(noSaturation, true, false));
}

// ---------------------------------------------------------------- levels

TEST(LevelsScale, ConvertsBetweenLevelsMarkersAndGamma)
{
    // Markers run 0..188 against levels 0..255. Marker 94 is 94 x 255 / 188 = 127.5, shown rounded
    // as 128. The gamma shown is the mid marker as a percent of 188, so 94 gives 50.
    EXPECT_EQ(camera::MarkerToLevel(188), 255);
    EXPECT_EQ(camera::MarkerToLevel(0), 0);
    EXPECT_EQ(camera::MarkerToLevel(94), 128);
    EXPECT_EQ(camera::MidToGammaShown(94), 50);
    EXPECT_EQ(camera::MidToGammaShown(188), 100);
    EXPECT_EQ(camera::MidToGammaShown(0), 0);
    EXPECT_EQ(camera::LevelToMarker(255), 187); // 187.999 truncated
    EXPECT_EQ(camera::LevelToMarker(0), 0);
    // Levels outside 0..255 are clamped to the marker ends 0 and 188.
    EXPECT_EQ(camera::LevelToMarker(300), 188);
    EXPECT_EQ(camera::LevelToMarker(-20), 0);
    // The flag chooses rounding or truncation of shown x 1.88. 33 gives 62.04, rounded to 62; 1
    // gives 1.88, truncated to 1; and 200 is clamped to 188.
    EXPECT_EQ(camera::GammaShownToMid(50, true), 94);
    EXPECT_EQ(camera::GammaShownToMid(50, false), 94);
    EXPECT_EQ(camera::GammaShownToMid(33, true), 62); // 62.04 + 0.5
    EXPECT_EQ(camera::GammaShownToMid(1, false), 1); // 1.88 truncated
    EXPECT_EQ(camera::GammaShownToMid(200, true), 188);
}

TEST(LevelsScale, ApplyPlacesTypedLevelsAtThreeQuartersLessTwo)
{
    struct Case
    {
        int level, marker;
    };
    // The marker is the typed level x 3/4 minus 2, clamped to 0..188. 128 gives 94 and 100 gives
    // 73. 3 gives 0.25 and so 0, and 255 gives 189.25, cut to the top of 188.
    const std::vector<Case> cases {
        {0, 0}, // -2, signed, clamped: never a wrapped-round huge marker
        {1, 0},
        {3, 0},
        {255, 188}, // 189 clamped
        {128, 94},
        {100, 73},
    };
    for (const Case& c : cases)
        EXPECT_EQ(camera::AppliedMarker(c.level), c.marker) << c.level;
}

TEST(LevelsScale, ThePairSentKeepsLowBelowHigh)
{
    // Equal or crossed levels pull the low one just under the high one: 128/128 gives 127/128 and
    // 200/100 gives 99/100. With both at 0 the high one is raised to 1 instead, and out-of-range
    // values come back clamped to 0..255.
    EXPECT_EQ(camera::OrderedLevels(10, 200), (camera::LevelPair {10, 200}));
    EXPECT_EQ(camera::OrderedLevels(128, 128), (camera::LevelPair {127, 128}));
    EXPECT_EQ(camera::OrderedLevels(200, 100), (camera::LevelPair {99, 100}));
    EXPECT_EQ(camera::OrderedLevels(0, 0), (camera::LevelPair {0, 1}));
    EXPECT_EQ(camera::OrderedLevels(-5, 400), (camera::LevelPair {0, 255}));
}

TEST(LevelsScale, ChannelsMapToListEntriesAndBackWithAllForAnythingElse)
{
    struct Case
    {
        int entry, channel;
    };
    // List entry 0 is channel 3, the All entry, and entries 1 to 3 are channels 0 to 2.
    const std::vector<Case> cases {{0, 3}, {1, 0}, {2, 1}, {3, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(camera::ChannelOfEntry(c.entry), c.channel);
        EXPECT_EQ(camera::EntryOfChannel(c.channel), c.entry);
    }
    // Anything out of range maps to All: entry -1 gives channel 3, and channel 7 gives entry 0.
    // ChannelIndex keeps 0..2 and turns 4, 255 and -1 into 3.
    EXPECT_EQ(camera::ChannelOfEntry(-1), 3); // no selection
    EXPECT_EQ(camera::EntryOfChannel(7), 0);
    EXPECT_EQ(camera::ChannelIndex(2), 2);
    EXPECT_EQ(camera::ChannelIndex(4), 3);
    EXPECT_EQ(camera::ChannelIndex(255), 3);
    EXPECT_EQ(camera::ChannelIndex(-1), 3);
}

// ---------------------------------------------------------------- dyes

TEST(DyeChoice, TheListSearchIsACaseBlindPrefixSearchThatWrapsRound)
{
    const std::vector<std::string> entries {"Alexa 488", "alexa 594", "Brightfield", "DAPI"};
    struct Case
    {
        const char* text;
        int start, found;
    };
    // An empty text matches the first entry examined, which is the one after the start. A text
    // longer than every entry finds nothing and gives -1. "alexa 488" from 0 skips entry 1 and
    // wraps back to 0.
    const std::vector<Case> cases {
        {"ALEXA", 0, 1}, // the search starts after the start entry
        {"Alexa", 1, 0}, // and wraps round to it
        {"alexa 488", 0, 0},
        {"Brightfield", 0, 2},
        {"Brightfield2", 0, -1},
        {"", 0, 1},
        {"dapi", 3, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(camera::FindEntryByPrefix(entries, c.text, c.start), c.found) << c.text;
    // An empty list gives -1 for any text.
    EXPECT_EQ(camera::FindEntryByPrefix({}, "x", 0), -1);
}

TEST(DyeChoice, ADyeTheTableLacksGivesNoSetting)
{
    // Each dye maps to five numbers. DyeSettingFor copies the first two after the two values it is
    // given, and SliderPositionForDye matches on the second.
    const DyeTableMap table {
        {"A", {400, 500, 1, 2, 3}}, {"B", {410, 600, 4, 5, 6}}, {"C", {420, 500, 7, 8, 9}}};
    const std::vector<std::string> hue {"C", "B"};
    FluoDyeSetting base;
    base.apply = 1;
    // A dye absent from the table gives an empty optional, whatever colour mode is asked for.
    EXPECT_FALSE(camera::DyeSettingFor(table, "Z", base, 0, 0, camera::DyeColourMode::Red));
    const auto magenta
        = camera::DyeSettingFor(table, "A", base, 5, 6, camera::DyeColourMode::Magenta);
    ASSERT_TRUE(magenta);
    // apply is kept from base, 5 and 6 are the two values passed in, 400 and 500 come from dye A's
    // entry, and magenta is written as 255, 0, 255.
    EXPECT_EQ(*magenta, (FluoDyeSetting {1, 5, 6, 400, 500, 255, 0, 255}));
    EXPECT_EQ(camera::SliderPositionForDye(table, hue, "B"), 1);
    // A is not in the hue list itself, but C, listed first, has the same second value, so its
    // position 0 is used. With only B listed nothing matches and the result is empty.
    EXPECT_EQ(camera::SliderPositionForDye(table, hue, "A"), 0); // C shares 500 nm
    EXPECT_EQ(camera::SliderPositionForDye(table, {"B"}, "A"), std::nullopt);
    EXPECT_EQ(camera::SliderPositionForDye(table, hue, "Z"), std::nullopt);
    // Each channel is written as three zero-padded digits.
    EXPECT_EQ(camera::RgbText(7, 0, 255), "RGB(007,000,255)");
}

// ---------------------------------------------------------------- the wizard's course

TEST(FluoGuideMachine, ButtonsFollowTheStepsAndTheNoticesRepeat)
{
    using Done = camera::FluoGuideMachine::Done;
    using Buttons = camera::FluoGuideMachine::Buttons;
    // Built with speed-up offered. At step 0 the first and last buttons are on and the middle one
    // off.
    camera::FluoGuideMachine m(true);
    EXPECT_EQ(m.GetButtons(), (Buttons {true, false, true}));
    EXPECT_EQ(m.GuideDone(), Done::Nothing); // step 0: only a repaint
    EXPECT_EQ(m.GetButtons(), (Buttons {true, false, true}));

    // Starting imaging with speed-up checked returns true, so the caller is to turn speed-up on.
    // Every button stays off while the step runs.
    EXPECT_TRUE(m.StartImaging(true));
    EXPECT_TRUE(m.StepRunning());
    EXPECT_TRUE(m.SpeedUpOn());
    EXPECT_EQ(m.GetButtons(), (Buttons {false, false, false}));
    // The finished step is reported as AfterImaging, which clears the running flag and leaves the
    // first two buttons on.
    EXPECT_EQ(m.GuideDone(), Done::AfterImaging);
    EXPECT_FALSE(m.StepRunning());
    EXPECT_EQ(m.GetButtons(), (Buttons {true, true, false}));
    // Asking again repeats the same notice, as the machine stays on the imaging step until another
    // starts.
    EXPECT_EQ(m.GuideDone(), Done::AfterImaging); // the step stays

    // Optimisation disables every button while it runs. Its end turns speed-up off and leaves only
    // the first button on.
    m.StartOptimize();
    EXPECT_EQ(m.GetButtons(), (Buttons {false, false, false}));
    EXPECT_EQ(m.GuideDone(), Done::AfterOptimize);
    EXPECT_FALSE(m.SpeedUpOn());
    EXPECT_EQ(m.GetButtons(), (Buttons {true, false, false}));
}

TEST(FluoGuideMachine, SpeedUpIsAskedForOnlyWhenChecked)
{
    camera::FluoGuideMachine offered(true);
    // Unchecked, StartImaging returns false and speed-up stays off.
    EXPECT_FALSE(offered.StartImaging(false));
    EXPECT_FALSE(offered.SpeedUpOn());
    // Not offered, yet checked from the start: still asked for.
    camera::FluoGuideMachine other(false);
    EXPECT_FALSE(other.GetButtons().speedUp);
    EXPECT_TRUE(other.StartImaging(true));
    // Finish ends the course with speed-up off.
    other.Finish();
    EXPECT_FALSE(other.SpeedUpOn());
}

TEST(FluoGuideMachine, GuideTextShowsSecondsAndDecibels)
{
    // Exposure comes in microseconds and is shown in seconds to two decimals: 50000 us is 0.05 s.
    // The 32-bit maximum, 4294967295 us, is 4294.967295 s, shown as 4294.97. The gain position
    // uses the family-2 decibel scale. Every piece follows a CR LF pair, with two before the
    // title.
    EXPECT_EQ(camera::FluoGuideText("Fluorescence Wizard", "Exposure:", 50000, "Gain:", 0),
        "\r\n\r\nFluorescence Wizard\r\nExposure:0.05S\r\nGain:6.000dB");
    EXPECT_EQ(camera::FluoGuideText("W", "E:", 4294967295u, "G:", 683),
        "\r\n\r\nW\r\nE:4294.97S\r\nG:29.973dB");
}

} // namespace
