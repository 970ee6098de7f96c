// What every panel that shows the camera does after the camera set changed (a camera
// arrived, was chosen or removed).
#pragma once

class Services;

void RefreshCameraPanels(Services& services);
