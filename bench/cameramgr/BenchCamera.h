// The simulated camera as the camera manager's benchmarks run it: the colour camera's full
// 2048 x 1536 picture at 30 fps, its exposure fixed at 20 ms.
#pragma once

#include "platform/cameramgr/CameraFrameSink.h"
#include "platform/imagekit/CxImage.h"

namespace bench {

// A window that takes the camera's frames and does nothing with them.
class NullSink : public CameraFrameSink
{
public:
    void FrameArrived() override { }
};

// `stepped`: frames come only when pumped (VlxSimPumpFrames), else from the frame thread.
void StartCamera(CameraFrameSink& sink, bool stepped);
// Stops the camera and leaves the simulation without one.
void StopCamera();
// With the frame thread: waits until the camera keeps its rate. Its first frames build the
// slide and are slow, and a recording is started from a live view already at its rate.
void WaitForSteadyFrames();
// Whether the camera manager is recording.
bool Recording();
// One frame of the running camera, as a recording gets it.
CxImage CameraFrame();
// The processor time the whole process has used, in seconds.
double ProcessCpuSeconds();

} // namespace bench
