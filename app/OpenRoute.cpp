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
    if (request.printLayoutOpen)
        return {OpenRoute::AddToPrintLayout, false};
    if (request.reopenOfShownPicture)
        return {OpenRoute::KeepShown, false};
    if (request.unsavedEdits)
        return {OpenRoute::AskThenLoad, false};
    return {OpenRoute::Load, false};
}

} // namespace shell
