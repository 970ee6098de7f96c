// The adjustment sliders' value texts and the levels editor's pair rules, as tables.
#include "imaging/AdjustSliders.h"
#include "imaging/LevelsRules.h"

#include <gtest/gtest.h>

namespace {

using imaging::Adjustment;
using imaging::LevelPair;

// The sliders' texts by kind: brightness, contrast and saturation show the position as a whole
// number. Gamma divides by 100 and keeps two decimals (57 gives "0.57"), while sharpen divides by
// 10 and keeps one (7 gives "0.7").
TEST(AdjustValueText, ShowsEachAdjustmentInItsOwnUnit)
{
    const struct
    {
        Adjustment kind;
        int position;
        const char* text;
    } cases[] = {
        {Adjustment::Brightness, -255, "-255"},
        {Adjustment::Brightness, 255, "255"},
        {Adjustment::Contrast, -80, "-80"},
        {Adjustment::Saturation, 180, "180"},
        {Adjustment::Gamma, 1, "0.01"},
        {Adjustment::Gamma, 100, "1.00"},
        {Adjustment::Gamma, 200, "2.00"},
        {Adjustment::Gamma, 57, "0.57"},
        {Adjustment::Sharpen, 0, "0.0"},
        {Adjustment::Sharpen, 7, "0.7"},
        {Adjustment::Sharpen, 30, "3.0"},
    };
    // On failure, the kind and position streamed after the check name the row that failed.
    for (const auto& c : cases)
        EXPECT_EQ(imaging::AdjustValueText(c.kind, c.position), c.text)
            << "kind " << int(c.kind) << " at " << c.position;
}

TEST(AdjustSliders, NeutralPositionsLieInsideTheirRangesAndIdsAreFound)
{
    // Every table entry must have its reset within [minimum, maximum], and FindAdjustSlider must
    // return that very element for its id rather than an equal copy.
    for (const imaging::AdjustSlider& slider : imaging::kAdjustSliders) {
        EXPECT_LE(slider.minimum, slider.reset);
        EXPECT_GE(slider.maximum, slider.reset);
        EXPECT_EQ(imaging::FindAdjustSlider(slider.sliderId), &slider);
    }
    EXPECT_EQ(imaging::FindAdjustSlider(1157), nullptr); // an edit, not a slider
}

// A pair applies only when 0 <= low < high <= 255. Equal or reversed ends are rejected, as are
// ends at -1 or 256, while 0 and 255 themselves are accepted.
TEST(LevelsRules, OnlyPairsWithLowBelowHighApply)
{
    const struct
    {
        LevelPair pair;
        bool applies;
    } cases[] = {
        {{0, 255}, true},
        {{10, 11}, true},
        {{10, 10}, false},
        {{200, 100}, false},
        {{-1, 100}, false},
        {{0, 256}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(imaging::IsApplicable(c.pair), c.applies) << c.pair.low << ".." << c.pair.high;
}

// When the moved pair meets or crosses, the marker that moved stops one step short. Low dragged
// onto high 200 becomes 199, and high dragged onto low 10 becomes 11. At an edge the other end
// gives way: from {0,1}, a move to {0,0} gives {0,1}. If both moved, high yields unless both sit
// at 255.
TEST(LevelsRules, MarkersThatMeetStopOneStepApart)
{
    const struct
    {
        LevelPair previous;
        LevelPair moved;
        LevelPair kept;
    } cases[] = {
        {{10, 200}, {50, 200}, {50, 200}}, // no meeting: unchanged
        {{10, 200}, {200, 200}, {199, 200}}, // low dragged onto high
        {{10, 200}, {10, 10}, {10, 11}}, // high dragged onto low
        {{0, 1}, {0, 0}, {0, 1}}, // high at the bottom
        {{254, 255}, {255, 255}, {254, 255}}, // low at the top
        {{100, 101}, {100, 100}, {100, 101}},
        {{40, 50}, {60, 60}, {60, 61}}, // both moved: high gives way
        {{40, 50}, {255, 255}, {254, 255}}, // both at the top
    };
    for (const auto& c : cases) {
        // Every kept pair must also pass IsApplicable, so for these inputs KeepApart never yields
        // a crossing or out-of-range pair.
        const LevelPair kept = imaging::KeepApart(c.previous, c.moved);
        EXPECT_EQ(kept, c.kept) << c.moved.low << ".." << c.moved.high << " gave " << kept.low
                                << ".." << kept.high;
        EXPECT_TRUE(imaging::IsApplicable(kept));
    }
}

} // namespace
