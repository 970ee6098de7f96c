// The two-marker range slider (low and high) of the levels editor.
#pragma once

#include "controls/LevelMarkerSlider.h"

// Posts WM_RANGE_CHANGED (wParam = control id, lParam 0) to its parent on every move
// while a marker is dragged.
class CRangeSliderWnd : public LevelMarkerSlider
{
public:
    CRangeSliderWnd();
    ~CRangeSliderWnd() override;

    BOOL Create(QWidget* parent, int left, int top, int right, int bottom, UINT id,
        UINT trackBitmap, UINT lowBitmap, UINT highBitmap);
};
