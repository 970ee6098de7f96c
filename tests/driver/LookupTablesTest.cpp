// Gamma and levels tables.
#include "image/LookupTables.h"

#include <gtest/gtest.h>

#include <array>

namespace ostrelin {
namespace {

// Checks the gamma and levels tables entry by entry. Gamma 100 is the identity, 50 and 150 bend
// the curve either way, and gamma 0 or a one-entry table stays in range. The stretch table ramps
// from low to high with clamps outside, and becomes a step when low meets or passes high.
TEST(GammaLut, FollowsThePowerCurve)
{
    std::array<uint8_t, 256> t {};
    MakeGammaLut(100, t);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(i, t[i]);

    // Under gamma 50 each entry matches 255*(i/255)^2 truncated: 64 gives 4096/255 = 16.06, so 16,
    // and 128 gives 64.25, so 64.
    MakeGammaLut(50, t);
    EXPECT_EQ(0, t[0]);
    EXPECT_EQ(1, t[16]);
    EXPECT_EQ(16, t[64]);
    EXPECT_EQ(64, t[128]);

    MakeGammaLut(150, t);
    EXPECT_EQ(6, t[1]);
    for (int i = 1; i < 256; ++i)
        ASSERT_LE(t[i - 1], t[i]) << "a gamma curve never falls";
}

TEST(GammaLut, DegenerateArgumentsStayInRange)
{
    std::array<uint8_t, 256> t {};
    MakeGammaLut(0, t);
    EXPECT_EQ(0, t[0]);
    std::array<uint8_t, 1> one {{9}};
    MakeGammaLut(100, one);
    EXPECT_EQ(0, one[0]);
}

TEST(StretchLut, RampBetweenLowAndHigh)
{
    std::array<uint8_t, 256> t {};
    MakeStretchLut(50, 100, t);
    EXPECT_EQ(0, t[0]);
    EXPECT_EQ(0, t[49]);
    EXPECT_EQ(0, t[50]);
    // Entry 75 is halfway from 50 to 100: (75-50)*255/50 = 127.5 truncates to 127, and 99 gives
    // 249.9, hence 249.
    EXPECT_EQ(127, t[75]);
    EXPECT_EQ(249, t[99]);
    EXPECT_EQ(255, t[100]);
    EXPECT_EQ(255, t[255]);

    MakeStretchLut(0, 255, t);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(i, t[i]);

    MakeStretchLut(100, 100, t);
    EXPECT_EQ(0, t[99]);
    EXPECT_EQ(255, t[100]);

    MakeStretchLut(120, 80, t);
    EXPECT_EQ(0, t[79]) << "an inverted pair: 0 below high";
    EXPECT_EQ(255, t[80]) << "and the top from high on";
}

} // namespace
} // namespace ostrelin
