// The browse tool bar's arithmetic: the zoom text on top and the column of buttons below.
#pragma once

#include <string>
#include <vector>

namespace browse {

// "1000%" style (whole percent, truncated) from a zoom of 10 up, else "25.5%".
std::string ZoomPercentText(float zoom);

// Button tops for a bar of client height `height` holding `count` buttons of height
// `buttonHeight`, 26 pixels below the top: the gap between them is at most 20 and never
// negative, and the column is centred in what is left.
struct ButtonColumn
{
    int gap = 0;
    std::vector<int> tops;
};
ButtonColumn LayoutButtonColumn(int height, int buttonHeight, int count);

} // namespace browse
