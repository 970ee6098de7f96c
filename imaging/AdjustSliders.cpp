// The adjustment sliders' table and value texts.
#include "imaging/AdjustSliders.h"

#include <cstdio>

namespace imaging {

const AdjustSlider* FindAdjustSlider(int sliderId)
{
    for (const AdjustSlider& slider : kAdjustSliders)
        if (slider.sliderId == sliderId)
            return &slider;
    return nullptr;
}

std::string AdjustValueText(Adjustment kind, int position)
{
    // The factors are single-precision on purpose: 1 x 0.01f prints as "0.01" and the
    // texts match what users have always seen for every position.
    char text[32];
    switch (kind) {
    case Adjustment::Gamma:
        std::snprintf(text, sizeof text, "%.2f", double(float(position) * 0.01f));
        break;
    case Adjustment::Sharpen:
        std::snprintf(text, sizeof text, "%.1f", double(float(position) * 0.1f));
        break;
    default:
        std::snprintf(text, sizeof text, "%d", position);
        break;
    }
    return text;
}

} // namespace imaging
