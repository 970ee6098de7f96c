// A scroll bar's action (QAbstractSlider::SliderAction) as the scroll model names it.
#pragma once

#include "camera/ScrollAxis.h"

namespace camera {

ScrollAction ScrollActionOfSlider(int sliderAction);

} // namespace camera
