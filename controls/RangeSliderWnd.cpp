// The two-marker range slider.
#include "controls/RangeSliderWnd.h"

#include "resources/MessageIds.h"

CRangeSliderWnd::CRangeSliderWnd()
    : LevelMarkerSlider(WM_RANGE_CHANGED, {2020, 2021, 2022, 0})
{ }

CRangeSliderWnd::~CRangeSliderWnd() = default;

BOOL CRangeSliderWnd::Create(QWidget* parent, int left, int top, int right, int bottom, UINT id,
    UINT trackBitmap, UINT lowBitmap, UINT highBitmap)
{
    // Creates through the base class, passing the three bitmap ids and 0 as its last argument; the
    // base's result is returned unchanged.
    return CreateSlider(
        parent, left, top, right, bottom, id, trackBitmap, lowBitmap, highBitmap, 0);
}
