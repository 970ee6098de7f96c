// The three-marker levels slider.
#include "controls/LevelsSliderWnd.h"

#include "resources/MessageIds.h"

CLevelsSliderWnd::CLevelsSliderWnd()
    : LevelMarkerSlider(WM_LEVELS_CHANGED, {2023, 2024, 2025, 2026})
{ }

CLevelsSliderWnd::~CLevelsSliderWnd() = default;

BOOL CLevelsSliderWnd::Create(QWidget* parent, int left, int top, int right, int bottom, UINT id,
    UINT trackBitmap, UINT lowBitmap, UINT highBitmap, UINT midBitmap)
{
    return CreateSlider(
        parent, left, top, right, bottom, id, trackBitmap, lowBitmap, highBitmap, midBitmap);
}

void CLevelsSliderWnd::SetMid(int mid)
{
    SetMidValue(mid);
}
