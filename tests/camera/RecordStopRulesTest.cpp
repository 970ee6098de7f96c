// The recording settings' rules: the stop value shown for a stored one, the entry a stored
// codec index selects, and the code an entry records with.
#include "camera/RecordStopRules.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(RecordStopRules, StoredStopValueIsShownWithinTheUnitsRange)
{
    const struct
    {
        std::int32_t stored;
        bool inSeconds;
        int shown;
    } cases[] = {
        {0, false, 1},
        {0, true, 1},
        {1, false, 1},
        {10, true, 10},
        {7200, true, 7200},
        {7201, true, 7200},
        {7201, false, 7201},
        {10000, false, 10000},
        {10001, false, 10000},
        {20000, false, 10000},
        {20000, true, 7200},
        // Compared without sign, as the manager reads it: a negative value is huge.
        {-1, false, 10000},
        {-5, true, 7200},
        {std::numeric_limits<std::int32_t>::min(), false, 10000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(camera::ClampStopValue(c.stored, c.inSeconds), c.shown)
            << c.stored << (c.inSeconds ? " s" : " frames");
    }
}

TEST(RecordStopRules, CodecIndexBeyondTheListSelectsNoCompressor)
{
    const std::vector<video::ListedEncoder> listed {
        {0, 0x3234504D /* MP42 */, "a"}, {3, 0x44495658 /* XVID */, "b"}};
    const struct
    {
        int storedIndex;
        int entry;
        std::int32_t fourcc;
    } cases[] = {
        {0, 0, 0x3234504D},
        {1, 1, 0x44495658},
        {2, 2, video::kFourccDib}, // "No Compressor" itself
        {3, 2, video::kFourccDib},
        {255, 2, video::kFourccDib},
    };
    for (const auto& c : cases) {
        const int entry = camera::CodecEntryFor(c.storedIndex, int(listed.size()));
        EXPECT_EQ(entry, c.entry) << c.storedIndex;
        EXPECT_EQ(camera::FourccOfEntry(listed, entry), c.fourcc) << c.storedIndex;
    }
    EXPECT_EQ(camera::CodecEntryFor(4, 0), 0);
    EXPECT_EQ(camera::FourccOfEntry({}, 0), video::kFourccDib);
    EXPECT_EQ(camera::FourccOfEntry(listed, -1), video::kFourccDib);
}

} // namespace
