// Time-span field arithmetic: limits from the range, spin rules, typed values, clamping.
#include "controls/TimeSpanFields.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Unit = TimeSpanFields::Unit;
using Limits = TimeSpanFields::Limits;
using Fields = std::array<std::uint32_t, 4>;

Fields FieldsOf(const TimeSpanFields& t)
{
    return {t.FieldValue(0), t.FieldValue(1), t.FieldValue(2), t.FieldValue(3)};
}

TEST(TimeSpanFields, FieldLimitsFromTheRange)
{
    struct Case
    {
        Unit unit;
        std::uint32_t minimum;
        std::uint32_t maximum;
        std::array<Limits, 4> limits;
    };
    const std::vector<Case> cases = {
        // The capture interval: up to one hour.
        {Unit::Milliseconds, 1, 3'600'000, {{{0, 60}, {0, 59}, {0, 999}, {0, 0}}}},
        // The state a new entry is created in.
        {Unit::Milliseconds, 1, 100, {{{0, 0}, {0, 0}, {1, 100}, {0, 0}}}},
        // Under one minute: the seconds stop at the maximum's own seconds.
        {Unit::Milliseconds, 1, 45'000, {{{0, 0}, {0, 45}, {0, 999}, {0, 0}}}},
        // A camera whose exposure runs from 100 us to 2 s.
        {Unit::Microseconds, 100, 2'000'000, {{{0, 0}, {0, 2}, {0, 999}, {0, 999}}}},
        // A camera limited to half a second: the milliseconds stop at 500.
        {Unit::Microseconds, 50, 500'000, {{{0, 0}, {0, 0}, {0, 500}, {0, 999}}}},
        // A long-exposure camera: 1 ms to 70 minutes. The minimum sets no field limit.
        {Unit::Microseconds, 1000, 4'200'000'000u, {{{0, 70}, {0, 59}, {0, 999}, {0, 999}}}},
        // A minimum of whole seconds and minutes holds no field above 0 either.
        {Unit::Milliseconds, 61'500, 3'600'000, {{{0, 60}, {0, 59}, {0, 999}, {0, 0}}}},
        {Unit::Microseconds, 61'001'001, 4'200'000'000u, {{{0, 70}, {0, 59}, {0, 999}, {0, 999}}}},
        // Under one second only the milliseconds can be set: they take the range's own
        // minimum, and at least one unit.
        {Unit::Milliseconds, 500, 800, {{{0, 0}, {0, 0}, {500, 800}, {0, 0}}}},
        {Unit::Milliseconds, 250, 900, {{{0, 0}, {0, 0}, {250, 900}, {0, 0}}}},
        {Unit::Milliseconds, 0, 800, {{{0, 0}, {0, 0}, {1, 800}, {0, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maximum);
        TimeSpanFields t(c.unit);
        t.SetRange(c.minimum, c.maximum);
        for (int field = 0; field < t.FieldCount(); ++field)
            EXPECT_EQ(t.FieldLimits(field), c.limits[field]) << "field " << field;
    }
}

struct SpinCase
{
    const char* name;
    Unit unit;
    std::uint32_t maximum;
    Fields start;
    int field;
    bool up;
    bool taken;
    Fields after;
};

TEST(TimeSpanFields, SpinRules)
{
    constexpr std::uint32_t hour = 3'600'000;
    const std::vector<SpinCase> cases = {
        {"59 to 60 minutes clears the lower fields", Unit::Milliseconds, hour, {59, 30, 500}, 0,
            true, true, {60, 0, 0}},
        {"no carry at the top of a field", Unit::Milliseconds, hour, {1, 59, 999}, 1, true, true,
            {1, 59, 999}},
        {"seconds up at 60 minutes does nothing", Unit::Milliseconds, hour, {60, 0, 0}, 1, true,
            true, {60, 0, 0}},
        {"milliseconds up at 60 minutes does nothing", Unit::Milliseconds, hour, {60, 0, 0}, 2,
            true, true, {60, 0, 0}},
        {"minutes down at 0:0:1 is not taken", Unit::Milliseconds, hour, {0, 0, 1}, 0, false, false,
            {0, 0, 1}},
        {"seconds down at 0:0:1 is not taken", Unit::Milliseconds, hour, {0, 0, 1}, 1, false, false,
            {0, 0, 1}},
        {"milliseconds down at 0:0:1 stays 1", Unit::Milliseconds, hour, {0, 0, 1}, 2, false, true,
            {0, 0, 1}},
        {"seconds reaching the maximum's seconds trims the milliseconds", Unit::Milliseconds,
            45'250, {0, 44, 600}, 1, true, true, {0, 45, 0}},
        {"milliseconds stop at the maximum's milliseconds", Unit::Milliseconds, 45'250,
            {0, 45, 250}, 2, true, true, {0, 45, 250}},
        {"microseconds step by 100", Unit::Microseconds, 2'000'000, {0, 0, 3, 200}, 3, true, true,
            {0, 0, 3, 300}},
        {"microseconds down from 50 is not taken", Unit::Microseconds, 2'000'000, {0, 0, 1, 50}, 3,
            false, false, {0, 0, 1, 50}},
        {"microseconds down from 100 to nothing gives 1", Unit::Microseconds, 2'000'000,
            {0, 0, 0, 100}, 3, false, true, {0, 0, 0, 1}},
        {"microseconds up past the maximum falls back", Unit::Microseconds, 2'000'050, {0, 2, 0, 0},
            3, true, true, {0, 2, 0, 0}},
        {"seconds up onto the maximum clears the microseconds", Unit::Microseconds, 2'000'000,
            {0, 1, 0, 700}, 1, true, true, {0, 2, 0, 0}},
        {"minutes up onto the maximum clears what exceeds it", Unit::Microseconds, 120'500'000,
            {1, 0, 600, 300}, 0, true, true, {2, 0, 0, 0}},
    };
    for (const SpinCase& c : cases) {
        SCOPED_TRACE(c.name);
        TimeSpanFields t(c.unit);
        t.SetRange(1, c.maximum);
        const std::uint64_t start = t.Compose(c.start);
        ASSERT_LE(start, c.maximum);
        t.SetValue(static_cast<std::uint32_t>(start));
        ASSERT_EQ(FieldsOf(t), c.start);
        const bool taken
            = c.up ? t.StepUp(c.field, c.start[c.field]) : t.StepDown(c.field, c.start[c.field]);
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(FieldsOf(t), c.after);
        EXPECT_EQ(t.GetValue(), t.Compose(c.after));
    }
}

TEST(TimeSpanFields, TypedValueAboveTheMaximumGivesTheMaximum)
{
    TimeSpanFields t(Unit::Milliseconds);
    t.SetRange(1, 3'600'000);
    t.SetValue(30'000); // 0:30:0
    t.ApplyTyped(TimeSpanFields::Minutes, 60);
    EXPECT_EQ(FieldsOf(t), (Fields {60, 0, 0, 0}));
    EXPECT_EQ(t.GetValue(), 3'600'000u);
}

TEST(TimeSpanFields, TypedZeroBecomesOneUnitOfTheLowestField)
{
    for (Unit unit : {Unit::Milliseconds, Unit::Microseconds}) {
        TimeSpanFields t(unit);
        t.SetRange(1, 3'000'000);
        t.SetValue(unit == Unit::Milliseconds ? 2'000 : 2'000'000); // two seconds
        t.ApplyTyped(TimeSpanFields::Seconds, 0);
        EXPECT_EQ(t.GetValue(), 1u);
        t.ApplyTyped(TimeSpanFields::Seconds, 1);
        EXPECT_EQ(t.GetValue(), unit == Unit::Milliseconds ? 1'001u : 1'000'001u);
    }
}

// A value above the maximum shows the maximum in both entries; the millisecond entry
// once showed 60:1:0 and reported more than its maximum.
TEST(TimeSpanFields, SetValueAboveTheMaximumIsClamped)
{
    TimeSpanFields ms(Unit::Milliseconds);
    ms.SetRange(1, 3'600'000);
    ms.SetValue(3'661'000); // 61:1:0
    EXPECT_EQ(FieldsOf(ms), (Fields {60, 0, 0, 0}));
    EXPECT_EQ(ms.GetValue(), 3'600'000u);

    TimeSpanFields us(Unit::Microseconds);
    us.SetRange(100, 2'000'000);
    us.SetValue(5'000'000);
    EXPECT_EQ(FieldsOf(us), (Fields {0, 2, 0, 0}));
    EXPECT_EQ(us.GetValue(), 2'000'000u);
}

// 71 minutes of microseconds exceed 32 bits; composition must not wrap below the maximum.
TEST(TimeSpanFields, CompositionDoesNotWrap)
{
    TimeSpanFields t(Unit::Microseconds);
    t.SetRange(1, 4'200'000'000u);
    EXPECT_EQ(t.Compose({71, 59, 999, 999}), 4'319'999'999ull);
    t.SetValue(4'200'000'000u);
    t.ApplyTyped(TimeSpanFields::Seconds, 59); // 70:59 is more than the maximum
    EXPECT_EQ(t.GetValue(), 4'200'000'000u);
    t.ApplyTyped(TimeSpanFields::Minutes, 5'000'000'000ull);
    EXPECT_EQ(t.GetValue(), 4'200'000'000u);
}

TEST(TimeSpanFields, NewEntryDefaults)
{
    TimeSpanFields t(Unit::Microseconds);
    EXPECT_EQ(t.Value(), 1u);
    EXPECT_EQ(t.Maximum(), 200u);
    EXPECT_EQ(FieldsOf(t), (Fields {0, 0, 1, 0}));
    EXPECT_EQ(t.FieldLimits(3), (Limits {1, 10}));
}

} // namespace
