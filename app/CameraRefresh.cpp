// The panels' refresh after a camera change.
#include "app/CameraRefresh.h"

#include "services/Services.h"

// The camera panel's control ranges are updated before its resolution list, and then the capture,
// frame-rate, image-page and live tool bar states follow.
void RefreshCameraPanels(Services& services)
{
    services.CameraPanel().UpdateControlRanges();
    services.CameraPanel().RefreshResolutions();
    services.CaptureSave().UpdateCameraState();
    services.FrameRateBar().UpdateCameraState();
    services.ImagePage().UpdatePanelStates();
    services.LiveToolBar().EnableByCamera();
}
