// The Capture page's stacking: sections under the bar, the logo under them or at the
// bottom, and the scroll height.
#include "camera/CapturePageLayout.h"

#include <gtest/gtest.h>

namespace {

using camera::CapturePageInput;
using camera::PageRect;

// A 198 by 40 bar, three sections 200, 17 and 17 high, a 121 by 41 logo and a 120 by 19 button.
CapturePageInput Page(int clientHeight)
{
    CapturePageInput input;
    input.barWidth = 198;
    input.barHeight = 40;
    input.headerHeights = {200, 17, 17};
    input.headerWidth = 198;
    input.clientHeight = clientHeight;
    input.logoWidth = 121;
    input.logoHeight = 41;
    input.buttonWidth = 120;
    input.buttonHeight = 19;
    return input;
}

// The bar starts at y 22, and each section starts 5 below the one before. So 22 + 40 + 5 = 67, 67
// + 200 + 5 = 272 and 272 + 17 + 5 = 294.
TEST(CapturePageLayout, SectionsStackFiveApartBelowTheBar)
{
    const camera::CapturePageLayout layout = camera::LayOutCapturePage(Page(600));
    EXPECT_EQ(layout.bar, (PageRect {5, 22, 198, 40}));
    ASSERT_EQ(layout.headers.size(), 3u);
    EXPECT_EQ(layout.headers[0], (PageRect {5, 67, 198, 200}));
    EXPECT_EQ(layout.headers[1], (PageRect {5, 272, 198, 17}));
    EXPECT_EQ(layout.headers[2], (PageRect {5, 294, 198, 17}));
}

TEST(CapturePageLayout, LogoUnderTheSectionsOrAnchoredAtTheBottom)
{
    // The last section ends at 311.
    struct Case
    {
        int clientHeight;
        int logoTop;
    };
    // At 390, which is under 311 + 80, the logo sits 30 below the sections at 341. From 391 it is
    // anchored 30 above the bottom: 391 - 30 - 41 = 320 and 800 - 30 - 41 = 729. The logo's x of
    // 40 is 100 - 121 / 2. The brand is at 40 + 121 + 8 and 11 lower, the button 49 below the
    // logo's top, and the scroll height 78 below it.
    for (const Case& c : {Case {390, 341}, Case {391, 320}, Case {800, 729}}) {
        const camera::CapturePageLayout layout = camera::LayOutCapturePage(Page(c.clientHeight));
        EXPECT_EQ(layout.logo, (PageRect {40, c.logoTop, 121, 41})) << c.clientHeight;
        EXPECT_EQ(layout.brand, (PageRect {169, c.logoTop + 11, 150, 20})) << c.clientHeight;
        EXPECT_EQ(layout.checkUpdate, (PageRect {40, c.logoTop + 49, 120, 19})) << c.clientHeight;
        EXPECT_EQ(layout.scrollHeight, c.logoTop + 78) << c.clientHeight;
    }
}

// With no bar and no sections, the bar keeps its corner at (5, 22) with zero size. The logo is
// anchored at 600 - 30 - 41 = 529.
TEST(CapturePageLayout, WithoutABarTheSectionsStartUnderItsCorner)
{
    CapturePageInput input = Page(600);
    input.barWidth = input.barHeight = 0;
    input.headerHeights = {};
    const camera::CapturePageLayout layout = camera::LayOutCapturePage(input);
    EXPECT_TRUE(layout.headers.empty());
    EXPECT_EQ(layout.bar, (PageRect {5, 22, 0, 0}));
    EXPECT_EQ(layout.logo.y, 600 - 30 - 41);
}

} // namespace
