// What the removal of a camera means: which camera the camera manager says left, and what
// the frame does about it. Only the removal of the camera in use stops it; another camera,
// or a device the manager never listed (any other USB video device), only changes the
// camera list, so a recording or sequence of the camera in use goes on.
#pragma once

namespace shell {

// WM_CAMERA_REMOVED's wParam when the camera manager was asked (lParam 1).
enum RemovedCamera : int
{
    kRemovedUnknown = -1, // the manager lists no such camera
    kRemovedOther = 0, // a camera not in use
    kRemovedInUse = 1, // the camera in use
};

// The manager keeps the camera in use listed until the program has stopped and released
// it, and drops any other camera from its list at once: the count of cameras before and
// after the manager took the removal tells the two apart.
RemovedCamera ClassifyRemoval(bool taken, int countBefore, int countAfter);

enum class RemovalAction
{
    Nothing,
    RefreshList, // the camera list changed; the camera in use plays on
    StopAndRelease, // the camera in use left: stop it and take it off the list
    StopAndDeselect, // a built-in model left while the manager counts no camera
};

// The frame's answer to WM_CAMERA_REMOVED as the listener posts it (lParam 1: the manager
// was asked and wParam is a RemovedCamera; lParam 0: a built-in model's code, or -1).
RemovalAction ActionOnRemoval(int wParam, long lParam);

} // namespace shell
