// The document's open routing.
#include "app/OpenRoute.h"

namespace shell {

OpenPlan PlanOpen(const OpenRequest& request)
{
    if (request.fluoSynthesis) {
        if (request.ignoreNextOpen)
            return {OpenRoute::Swallow, true};
        return {request.captureTabShown ? OpenRoute::Swallow : OpenRoute::NotifyCombine, false};
    }
    // Only a picture the user opens is meant for the print layout; the re-show of a tab
    // switch would fill its list with whatever each tab shows.
    if (request.printLayoutOpen && !request.fromTabSwitch)
        return {OpenRoute::AddToPrintLayout, false};
    if (request.reopenOfShownPicture)
        return {OpenRoute::KeepShown, false};
    if (request.unsavedEdits)
        return {OpenRoute::AskThenLoad, false};
    return {OpenRoute::Load, false};
}

} // namespace shell
