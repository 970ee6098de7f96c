// Which way the document's open goes: the user's choice of a picture may be handed to the
// fluorescence combining or the print layout (or swallowed during channel picking); every
// other open is kept as it is or loaded, after the unsaved-edits question when there are
// edits.
#pragma once

#include "services/OpenOrigin.h"

namespace shell {

struct OpenRequest
{
    OpenOrigin origin = OpenOrigin::UserChoice;
    bool fluoSynthesis = false; // channel picking of the fluorescence combining is running
    bool ignoreNextOpen = false;
    bool captureTabShown = false;
    bool printLayoutOpen = false;
    // The picture asked for is the one shown already.
    bool pictureShown = false;
    bool unsavedEdits = false;
};

enum class OpenRoute
{
    Swallow, // nothing happens; the open fails
    NotifyCombine, // the combining panel takes the picture; the open fails
    AddToPrintLayout, // the print layout takes the picture; the open fails
    KeepShown, // the shown picture stays as it is, edits and all; the open succeeds
    AskThenLoad, // the unsaved-edits question first; Cancel keeps the edits and opens nothing
    Load,
};

struct OpenPlan
{
    OpenRoute route = OpenRoute::Load;
    bool clearIgnoreNextOpen = false;
};

OpenPlan PlanOpen(const OpenRequest& request);

} // namespace shell
