// Zoom text and button column of the browse tool bar.
#include "browse/BrowseToolBarLayout.h"

#include <algorithm>
#include <cstdio>

namespace browse {

std::string ZoomPercentText(float zoom)
{
    char text[64] = {};
    if (zoom >= 10.0f) // a zoom past what an int holds is shown at that int's limit
        std::snprintf(text, sizeof text, "%d%%", int(std::min(zoom * 100.0f, 2.0e9f)));
    else
        std::snprintf(text, sizeof text, "%.1f%%", double(zoom * 100.0f));
    return text;
}

ButtonColumn LayoutButtonColumn(int height, int buttonHeight, int count)
{
    ButtonColumn column;
    if (count <= 0)
        return column;
    constexpr int kTop = 26;
    const int spare = height - kTop - count * buttonHeight;
    const int gaps = std::max(count - 1, 1);
    column.gap = std::max(0, std::min(20, spare / gaps));
    const int first = kTop + std::max(0, (spare - (count - 1) * column.gap) / 2);
    for (int i = 0; i < count; ++i)
        column.tops.push_back(first + i * (buttonHeight + column.gap));
    return column;
}

} // namespace browse
