// The camera manager's records as values.
#include "camera/ManagerReads.h"

#include "platform/cameramgr/VlxCamera.h"

namespace camera {

CameraMgrParameter ReadRecord()
{
    // Filled by the manager call and returned by value, so each caller works on its own reading of
    // the record.
    CameraMgrParameter record;
    VlxCameraGetMgrParameter(&record);
    return record;
}

CameraParameterInfo ReadInfo()
{
    CameraParameterInfo info;
    VlxCameraGetParameterInfo(&info, 1);
    return info;
}

CameraCurParameter ReadCurrent()
{
    CameraCurParameter current;
    VlxCameraGetCurParameter(&current);
    return current;
}

ExposureScale ReadExposureScale(const CameraMgrParameter& record)
{
    // The parameter info is read fresh here, while the record comes from the caller.
    const CameraParameterInfo info = ReadInfo();
    ExposureScale scale;
    // A nonzero exposureInRows means exposure is counted in rows.
    scale.inRows = record.exposureInRows != 0;
    scale.gainFamily = record.gainFamily;
    scale.modelCode = record.modelCode;
    scale.exposureMaxUs = info.exposureMaxUs;
    scale.exposureMax = info.exposureMax;
    scale.rowTimeMs = info.rowTimeMs;
    // Starts at 1, which the scale keeps if VlxCameraGetRowTime leaves it unwritten.
    float rowTimeUs = 1.0f;
    VlxCameraGetRowTime(&rowTimeUs);
    scale.rowTimeUs = rowTimeUs;
    return scale;
}

} // namespace camera
