// The Capture page's stacking.
#include "camera/CapturePageLayout.h"

#include <algorithm>

namespace camera {

// Suppose the bar is 190 x 30, with two headers 20 high, a client height of 150, a 40 x 30 logo
// and a 120 x 19 button. The bar ends at y 52. The headers span 57 to 77 and 82 to 102. The logo
// sits at (80, 132). The brand text is at (128, 143), the button at (40, 170), and scrollHeight is
// 199.
CapturePageLayout LayOutCapturePage(const CapturePageInput& input)
{
    CapturePageLayout layout;
    layout.bar
        = {kPageBarLeft, kPageBarTop, std::max(input.barWidth, 0), std::max(input.barHeight, 0)};

    // Each header starts kPageGap below the previous bottom, beginning with the bar's bottom.
    int bottom = layout.bar.Bottom();
    for (int height : input.headerHeights) {
        const PageRect header {
            layout.bar.x, bottom + kPageGap, std::max(input.headerWidth, 0), std::max(height, 0)};
        layout.headers.push_back(header);
        bottom = header.Bottom();
    }

    const int logoWidth = std::max(input.logoWidth, 0);
    const int logoHeight = std::max(input.logoHeight, 0);
    // In the example, 150 < 102 + 80, so the logo sits 30 below the last header.
    const int logoTop
        = input.clientHeight < bottom + 80 ? bottom + 30 : input.clientHeight - 30 - logoHeight;
    layout.logo = {kPageCentreX - logoWidth / 2, logoTop, logoWidth, logoHeight};
    layout.brand = {layout.logo.Right() + 8, layout.logo.y + 11, kBrandWidth, kBrandHeight};
    const int buttonWidth = std::max(input.buttonWidth, 0);
    layout.checkUpdate = {kPageCentreX - buttonWidth / 2, layout.logo.Bottom() + 8, buttonWidth,
        std::max(input.buttonHeight, 0)};
    layout.scrollHeight = layout.checkUpdate.Bottom() + 10;
    return layout;
}

} // namespace camera
