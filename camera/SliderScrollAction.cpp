// Scroll bar actions to scroll-model actions.
#include "camera/SliderScrollAction.h"

#include <QAbstractSlider>

namespace camera {

// Takes the action as an int, as a QAbstractSlider's actionTriggered signal gives it.
ScrollAction ScrollActionOfSlider(int sliderAction)
{
    switch (sliderAction) {
    case QAbstractSlider::SliderSingleStepSub:
        return ScrollAction::LineBack;
    case QAbstractSlider::SliderSingleStepAdd:
        return ScrollAction::LineForward;
    case QAbstractSlider::SliderPageStepSub:
        return ScrollAction::PageBack;
    case QAbstractSlider::SliderPageStepAdd:
        return ScrollAction::PageForward;
    case QAbstractSlider::SliderToMinimum:
        return ScrollAction::ToStart;
    case QAbstractSlider::SliderToMaximum:
        return ScrollAction::ToEnd;
    // The caller passes the slider's position as trackPosition for Track.
    case QAbstractSlider::SliderMove:
        return ScrollAction::Track;
    default:
        // Any other action, such as SliderNoAction, becomes EndScroll, which Apply ignores.
        return ScrollAction::EndScroll;
    }
}

} // namespace camera
