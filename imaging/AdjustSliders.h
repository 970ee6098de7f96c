// The five live adjustments of the image adjustment panel: their sliders, ranges, neutral
// positions and the value text each shows beside its slider.
#pragma once

#include <array>
#include <string>

namespace imaging {

enum class Adjustment
{
    Brightness,
    Gamma,
    Contrast,
    Saturation,
    Sharpen,
};

struct AdjustSlider
{
    int sliderId;
    int editId;
    int minimum;
    int maximum;
    int reset; // the position after construction, Apply, Default and a new picture
    Adjustment kind;
};

inline constexpr std::array<AdjustSlider, 5> kAdjustSliders = {{
    {1005, 1157, -255, 255, 0, Adjustment::Brightness},
    {1006, 1156, 1, 200, 100, Adjustment::Gamma},
    {1009, 1151, -80, 80, 0, Adjustment::Contrast},
    {1013, 1150, -180, 180, 0, Adjustment::Saturation},
    {1014, 1159, 0, 30, 0, Adjustment::Sharpen},
}};

// The slider with that control id, or null.
const AdjustSlider* FindAdjustSlider(int sliderId);

// What the value edit shows for a slider position: whole numbers for brightness, contrast
// and saturation, gamma as a factor with two decimals (percent), sharpen in tenths.
std::string AdjustValueText(Adjustment kind, int position);

} // namespace imaging
