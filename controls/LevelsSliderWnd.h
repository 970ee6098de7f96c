// The three-marker levels slider (low, high and mid) of the live histogram panel.
#pragma once

#include "controls/LevelMarkerSlider.h"

// Posts WM_LEVELS_CHANGED (wParam = control id, lParam 0) to its parent on every move
// while a marker is dragged.
class CLevelsSliderWnd : public LevelMarkerSlider
{
public:
    CLevelsSliderWnd();
    ~CLevelsSliderWnd() override;

    BOOL Create(QWidget* parent, int left, int top, int right, int bottom, UINT id,
        UINT trackBitmap, UINT lowBitmap, UINT highBitmap, UINT midBitmap);
    // Clamped to the range; not held between low and high.
    void SetMid(int mid);
    int GetMid() const { return Model().Mid(); }
};
