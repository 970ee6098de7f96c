// The main panel's exposure text, cap and slider scale.
#include "camera/ExposureScale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using camera::ExposureScale;
using camera::SplitTime;

TEST(ExposureText, SplitsAndFormatsWithRoundedTenths)
{
    // The split is minutes, seconds, milliseconds and microseconds. For example, 4294967295 µs is
    // 4294.967295 s, which is 71 min 34 s 967 ms 295 µs.
    EXPECT_EQ(camera::SplitMicroseconds(61234567u), (SplitTime {1, 1, 234, 567}));
    EXPECT_EQ(camera::SplitMicroseconds(0xFFFFFFFFu), (SplitTime {71, 34, 967, 295}));

    struct Case
    {
        std::uint32_t microseconds;
        const char* text;
    };
    // The tenth comes from the microsecond remainder, and an exact 50 rounds down. A tenth of 10
    // carries into the milliseconds, and that carry can run on through seconds into minutes.
    const std::vector<Case> cases {
        {61234567u, "01:01:234.6"},
        {0u, "00:00:000.0"},
        {12345050u, "00:12:345.0"}, // exactly 50 rounds down
        {12345051u, "00:12:345.1"},
        {12345150u, "00:12:345.1"},
        {12345151u, "00:12:345.2"},
        {12345950u, "00:12:345.9"},
        {12345951u, "00:12:346.0"}, // would be tenth 10: into the next millisecond
        {12345999u, "00:12:346.0"},
        {59999999u, "01:00:000.0"}, // the carry runs on into the minutes
        {0xFFFFFFFFu, "71:34:967.3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(camera::FormatExposureTime(c.microseconds), c.text) << c.microseconds;
}

// Rows scale: the cap is 10000000 µs, and at 50 µs a row the slider runs to 10000000 / 50 =
// 200000.
ExposureScale Rows()
{
    ExposureScale s;
    s.inRows = true;
    s.gainFamily = 2;
    s.modelCode = 2;
    s.exposureMaxUs = 10000000;
    s.exposureMax = 10000;
    s.rowTimeMs = 0.05f;
    s.rowTimeUs = 50.0f;
    return s;
}

// Colour: 2000 rows of 1000 µs give a cap of 2000000 µs, and the slider shows 2000 milliseconds.
ExposureScale Colour() // milliseconds on the slider, exposureMax in rows of 1 ms
{
    ExposureScale s;
    s.gainFamily = 3;
    s.modelCode = 1;
    s.exposureMax = 2000;
    s.rowTimeMs = 1.0f;
    s.rowTimeUs = 1000.0f;
    return s;
}

// Gain family 2 reads 5000 as milliseconds, giving a cap of 5000000 µs whatever the row time.
ExposureScale FamilyTwo() // exposureMax already in milliseconds
{
    ExposureScale s = Colour();
    s.gainFamily = 2;
    s.exposureMax = 5000;
    s.rowTimeUs = 40.0f;
    return s;
}

// Model 7 multiplies its rows by the row time: 49750 × 40.2 = 1999950 µs, which is 1999 whole
// milliseconds on the slider.
ExposureScale ModelSeven() // exposureMax in rows even with gain family 2
{
    ExposureScale s = FamilyTwo();
    s.modelCode = 7;
    s.exposureMax = 49750;
    s.rowTimeMs = 0.0402f;
    s.rowTimeUs = 40.2f;
    return s;
}

TEST(ExposureScale, CapAndSliderRangeByUnit)
{
    struct Case
    {
        const char* name;
        ExposureScale scale;
        std::uint32_t cap;
        int sliderMax;
    };
    // A failed row-time call and a zero maximum must still yield usable values. In these cases the
    // slider maximum never drops below 1.
    ExposureScale broken = Colour();
    broken.rowTimeUs = 0.0f; // the row time call failed and left nothing usable
    broken.rowTimeMs = -1.0f;
    ExposureScale empty = Colour();
    empty.exposureMax = 0;
    const std::vector<Case> cases {
        {"rows", Rows(), 10000000u, 200000},
        {"colour", Colour(), 2000000u, 2000},
        {"family 2", FamilyTwo(), 5000000u, 5000},
        {"model 7", ModelSeven(), 1999950u, 1999},
        {"broken row time", broken, 2000u, 2},
        {"no maximum", empty, 0u, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(camera::ExposureCapUs(c.scale), c.cap) << c.name;
        EXPECT_EQ(camera::ExposureSliderMax(c.scale), c.sliderMax) << c.name;
    }
}

TEST(ExposureScale, TheTextNeverShowsMoreThanTheCap)
{
    // The shown time is clamped to the cap, for example 12 s down to the 10 s of Rows. Times below
    // the cap pass through unchanged.
    EXPECT_EQ(camera::ShownExposureUs(Rows(), 12000000u), 10000000u);
    EXPECT_EQ(camera::ShownExposureUs(Rows(), 61234u), 61234u);
    EXPECT_EQ(camera::ShownExposureUs(FamilyTwo(), 0xFFFFFFFFu), 5000000u);
}

TEST(ExposureScale, SliderPositionsAndMicrosecondsConvertBothWays)
{
    // Rows convert to the nearest row: 50030 / 50 = 1000.6 gives 1001. Colour truncates to whole
    // milliseconds, and a negative position gives 0 µs.
    EXPECT_EQ(camera::ExposureSliderPosition(Rows(), 50000u), 1000);
    EXPECT_EQ(camera::ExposureSliderPosition(Rows(), 50030u), 1001); // nearest row
    EXPECT_EQ(camera::SliderPositionToUs(Rows(), 1000), 50000u);
    EXPECT_EQ(camera::ExposureSliderPosition(Colour(), 20999u), 20);
    EXPECT_EQ(camera::SliderPositionToUs(Colour(), 20), 20000u);
    EXPECT_EQ(camera::SliderPositionToUs(Colour(), -3), 0u);
}

TEST(ExposureScale, TwoStepModels)
{
    // Among the models tested, only 9, 10 and 11 apply the exposure in two steps.
    for (int model : {9, 10, 11})
        EXPECT_TRUE(camera::IsTwoStepExposureModel(model)) << model;
    for (int model : {-1, 1, 7, 8, 12})
        EXPECT_FALSE(camera::IsTwoStepExposureModel(model)) << model;
}

} // namespace
