// The document's open routing.
#include "app/OpenRoute.h"

namespace shell {

OpenPlan PlanOpen(const OpenRequest& request)
{
    // A receiver that collects pictures takes only what the user picked: a tab's re-show,
    // the picture after a Delete, a saved copy or a tool's result would fill its panes or
    // its list with pictures nobody chose.
    if (request.origin == OpenOrigin::UserChoice) {
        if (request.fluoSynthesis) {
            if (request.ignoreNextOpen)
                return {OpenRoute::Swallow, true};
            return {request.captureTabShown ? OpenRoute::Swallow : OpenRoute::NotifyCombine, false};
        }
        if (request.printLayoutOpen)
            return {OpenRoute::AddToPrintLayout, false};
    }
    if (request.origin == OpenOrigin::TabSwitch && request.pictureShown)
        return {OpenRoute::KeepShown, false};
    if (request.unsavedEdits)
        return {OpenRoute::AskThenLoad, false};
    return {OpenRoute::Load, false};
}

} // namespace shell
