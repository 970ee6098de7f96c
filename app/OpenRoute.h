// Which way the document's open goes: swallowed during fluorescence channel picking,
// handed to the combining panel or the print layout, kept as it is, or loaded (after the
// unsaved-edits question when there are edits).
#pragma once

namespace shell {

struct OpenRequest
{
    bool fluoSynthesis = false; // channel picking of the fluorescence combining is running
    bool ignoreNextOpen = false;
    bool captureTabShown = false;
    bool printLayoutOpen = false;
    // The open is a tab switch's re-show, not the user's choice of a picture.
    bool fromTabSwitch = false;
    // A tab switch asks again for the picture that is shown already.
    bool reopenOfShownPicture = false;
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
