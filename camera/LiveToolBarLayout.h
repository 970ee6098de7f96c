// The live tool bar's column: where its eleven visible buttons go for a client height.
#pragma once

#include <array>

namespace camera {

inline constexpr int kLiveToolButtons = 11;
// The zoom label's strip above the buttons.
inline constexpr int kLiveToolTop = 26;
inline constexpr int kLiveToolMaxGap = 30;
inline constexpr int kLiveToolLeft = 8;

struct LiveToolColumn
{
    int spare = 0; // height left for the gaps (negative when the buttons do not fit)
    int gap = 0;
    std::array<int, kLiveToolButtons> tops {};
};

// spare := height - 26 - 11 x button height; gap := spare / 10 (toward zero), at most 30
// and never negative, so a bar too short for its buttons stacks them touching and clips
// the last ones; the first button sits 26 + (spare - 10 x gap) / 2 from the top (26 when
// that half is negative), each further one `gap` below the previous one's bottom.
LiveToolColumn LayoutLiveToolColumn(int clientHeight, int buttonHeight);

} // namespace camera
