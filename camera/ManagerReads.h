// The camera manager's records as values, for the panels that read them at every refresh.
#pragma once

#include "camera/ExposureScale.h"
#include "platform/cameramgr/CameraRecords.h"

namespace camera {

CameraMgrParameter ReadRecord();
CameraParameterInfo ReadInfo();
CameraCurParameter ReadCurrent();
// The exposure arithmetic's inputs from the record, the parameter info and the row time.
ExposureScale ReadExposureScale(const CameraMgrParameter& record);
// A camera is chosen and playing.
inline bool IsRunning(const CameraMgrParameter& record)
{
    return record.modelCode != -1 && record.stopped == 0;
}

} // namespace camera
