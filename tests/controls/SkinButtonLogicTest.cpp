// The skinned button's Qt-free rules: skin settings, look choice, radio-group walks, and the
// window regions cut from mask bitmaps.
#include "controls/SkinButtonLogic.h"
#include "controls/MaskRegion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(SkinButtonLogic, SkinSettingsAreClampedIntoTheirRanges)
{
    struct Case
    {
        int stretch, edge, margin;
        SkinSettings expected;
    };
    const Case cases[] = {
        {7, 0, 4, {StretchMode::Tiled, false, 4}},
        {-1, 1, -3, {StretchMode::Natural, true, 0}},
        {1, 0, 0, {StretchMode::Stretched, false, 0}},
        {2, 5, 70000, {StretchMode::Tiled, true, 0x7FFF}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalizeSkinSettings(c.stretch, c.edge, c.margin), c.expected)
            << c.stretch << " " << c.margin;
}

TEST(SkinButtonLogic, LookFallsBackFromHoverAndFocusToNormal)
{
    struct Case
    {
        LookInputs in;
        ButtonLook expected;
    };
    const Case cases[] = {
        {{.disabled = true, .pushed = true, .checked = true}, ButtonLook::Disabled},
        {{.checked = true, .hover = true, .hasHoverBitmap = true}, ButtonLook::Pressed},
        {{.pushed = true}, ButtonLook::Pressed},
        {{.hover = true, .focus = true, .hasHoverBitmap = true, .hasFocusBitmap = true},
            ButtonLook::Hover},
        {{.hover = true, .focus = true, .hasFocusBitmap = true}, ButtonLook::Focus},
        {{.hover = true, .focus = true}, ButtonLook::Normal},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ChooseLook(cases[i].in), cases[i].expected) << "case " << i;
}

TEST(SkinButtonLogic, GroupWalkCoversTheRunBetweenGroupStarts)
{
    // Siblings: 0 starts group A (1, 2 follow), 3 starts group B (4 follows).
    const std::vector<bool> starts {true, false, false, true, false};
    using V = std::vector<std::size_t>;
    EXPECT_EQ(OtherGroupMembers(starts, 1), (V {2, 0}));
    EXPECT_EQ(OtherGroupMembers(starts, 0), (V {1, 2}));
    EXPECT_EQ(OtherGroupMembers(starts, 4), (V {3}));
    EXPECT_EQ(OtherGroupMembers({true}, 0), V {});
    EXPECT_EQ(OtherGroupMembers(starts, 9), V {});
}

TEST(MaskRegion, RunsFollowOpaquePixelsRowByRow)
{
    constexpr std::uint32_t W = 0xFFFFFF;
    constexpr std::uint32_t B = 0;
    // An all-white mask gives no region at all.
    const std::vector<std::uint32_t> white(12, W);
    EXPECT_TRUE(MaskRunsFromPixels(white, 4, 3, W).empty());

    // A run ending at the right edge stops there and does not continue into the next
    // row, even when that row starts opaque; a lone opaque pixel at the right edge is a
    // one-pixel rectangle.
    const std::vector<std::uint32_t> mask {
        W, B, B, B, //
        B, W, W, B, //
        W, W, W, B, //
    };
    const std::vector<MaskRun> expected {{1, 0, 4}, {0, 1, 1}, {3, 1, 4}, {3, 2, 4}};
    EXPECT_EQ(MaskRunsFromPixels(mask, 4, 3, W), expected);

    // Sizes that do not fit the pixels are refused rather than read past the end.
    EXPECT_TRUE(MaskRunsFromPixels(mask, 4, 4, W).empty());
    EXPECT_TRUE(MaskRunsFromPixels(mask, -4, 3, W).empty());
}

} // namespace
