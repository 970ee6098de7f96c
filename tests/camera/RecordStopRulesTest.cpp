// The recording settings' rules: the stop value shown for a stored one, the entry a stored
// codec selects, and the code an entry records with.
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

TEST(RecordStopRules, ListShowsTheEncoderTheRecordingUses)
{
    constexpr std::int32_t kMp42 = 0x3234504D;
    constexpr std::int32_t kXvid = 0x44495658;
    constexpr std::int32_t kHfyu = 0x55594648;
    const std::vector<video::ListedEncoder> listed {{0, kMp42, "a"}, {3, kXvid, "b"}};
    const struct
    {
        int storedIndex;
        std::int32_t storedFourcc;
        int entry;
    } cases[] = {
        {0, kMp42, 0},
        {1, kXvid, 1},
        // A fresh configuration: index 0, recorded uncompressed.
        {0, video::kFourccDib, 2},
        {2, video::kFourccDib, 2},
        {255, video::kFourccDib, 2},
        // The list changed since the index was stored: the code finds its entry.
        {0, kXvid, 1},
        {7, kMp42, 0},
        {-1, kMp42, 0},
        // An encoder this machine does not offer.
        {0, kHfyu, 2},
    };
    for (const auto& c : cases) {
        const int entry = camera::CodecEntryFor(c.storedIndex, c.storedFourcc, listed);
        EXPECT_EQ(entry, c.entry) << c.storedIndex << " " << std::hex << c.storedFourcc;
        const std::int32_t recorded
            = c.entry < int(listed.size()) ? c.storedFourcc : video::kFourccDib;
        EXPECT_EQ(camera::FourccOfEntry(listed, entry), recorded) << c.storedIndex;
    }
    EXPECT_EQ(camera::CodecEntryFor(4, kMp42, {}), 0);
    EXPECT_EQ(camera::FourccOfEntry({}, 0), video::kFourccDib);
    EXPECT_EQ(camera::FourccOfEntry(listed, -1), video::kFourccDib);
}

} // namespace
