// The parameter groups panel's look-ups and the cooling panel's range and temperature
// text, by tables.
#include "camera/CoolingRules.h"
#include "camera/ParamGroupRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(ParamGroupRules, FindGroupMatchesExactBytesWithinTheRecordsCount)
{
    const std::vector<std::string> names {"Day", "day", "Night", "Zelle \xC2\xB5"};
    const struct
    {
        int count;
        const char* name;
        int index;
    } cases[] = {
        {4, "Day", 0},
        {4, "day", 1}, // case matters
        {4, "DAY", -1},
        {4, "Night ", -1}, // no trimming
        {4, "Zelle \xC2\xB5", 3},
        {4, "", -1},
        {1, "day", -1}, // only the first `count` names are groups
        {0, "Day", -1},
        {-3, "Day", -1}, // a damaged count finds nothing
        {200, "Night", 2}, // a count beyond the names never reads past them
        {200, "absent", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(camera::FindGroup(names, c.count, c.name), c.index)
            << c.count << " '" << c.name << "'";
}

TEST(ParamGroupRules, LimitAndSelectionOfTheCamerasGroup)
{
    for (const auto& [model, limit] :
        {std::pair {16, 20}, std::pair {1, 4}, std::pair {15, 4}, std::pair {-1, 4}})
        EXPECT_EQ(camera::GroupLimit(model), limit) << model;

    const std::vector<std::uint8_t> ids {3, 1, 7, 7};
    const struct
    {
        int count;
        std::uint8_t current;
        int selected;
    } cases[] = {
        {4, 7, 2}, // the first group with the id
        {4, 3, 0},
        {4, 0, -1}, // no group of the camera's own
        {2, 7, -1}, // beyond the count
        {9, 7, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(camera::SelectedGroup(ids, c.count, c.current), c.selected)
            << c.count << " " << int(c.current);
}

TEST(CoolingRules, RangeFollowsTheCameraAndFallsBackWithoutOne)
{
    using camera::CoolingRange;
    EXPECT_EQ(camera::CoolingRangeOf(-1, true, -50, 10), (CoolingRange {false, -30, 30}));
    EXPECT_EQ(camera::CoolingRangeOf(1, false, -20, 20), (CoolingRange {false, -20, 20}));
    EXPECT_EQ(camera::CoolingRangeOf(2, true, -40, 25), (CoolingRange {true, -40, 25}));
}

TEST(CoolingRules, TemperatureTextTruncatesTowardZero)
{
    const std::string unit = "\xE2\x84\x83"; // the degree Celsius sign
    const struct
    {
        double celsius;
        const char* text;
    } cases[] = {
        {-9.7, "-9 \xE2\x84\x83"},
        {9.7, "9 \xE2\x84\x83"},
        {-0.4, "0 \xE2\x84\x83"},
        {25.0, "25 \xE2\x84\x83"},
        {-30.0, "-30 \xE2\x84\x83"},
        {std::nan(""), "0 \xE2\x84\x83"},
        {1e12, "2147483647 \xE2\x84\x83"},
        {-std::numeric_limits<double>::infinity(), "0 \xE2\x84\x83"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(camera::TemperatureText(c.celsius, unit), c.text) << c.celsius;
}

} // namespace
