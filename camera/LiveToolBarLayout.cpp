// The live tool bar's column.
#include "camera/LiveToolBarLayout.h"

#include <algorithm>

namespace camera {

// For example, height 400 with 24-pixel buttons: spare = 400 - 26 - 264 = 110, gap = 11, half = 0.
// The tops are then 26, 61, 96 and so on, 35 pixels apart.
LiveToolColumn LayoutLiveToolColumn(int clientHeight, int buttonHeight)
{
    LiveToolColumn column;
    column.spare = clientHeight - kLiveToolTop - kLiveToolButtons * buttonHeight;
    column.gap = std::clamp(column.spare / (kLiveToolButtons - 1), 0, kLiveToolMaxGap);
    const int half = (column.spare - (kLiveToolButtons - 1) * column.gap) / 2;
    int top = kLiveToolTop + std::max(half, 0);
    for (int& y : column.tops) {
        y = top;
        top += buttonHeight + column.gap;
    }
    return column;
}

} // namespace camera
