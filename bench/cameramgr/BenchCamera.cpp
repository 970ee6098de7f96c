/*
 * Drives the simulated camera for the camera manager's benchmarks. StartCamera resets the
 * simulation to the colour camera, turns auto-exposure off, sets the exposure and attaches the
 * sink. StopCamera detaches it and leaves no camera. CameraFrame wraps a stepped start, 30 pumped
 * frames and a stop around copying the newest frame.
 */
#include "BenchCamera.h"

#include "platform/cameramgr/CameraManager.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/cameramgr/VlxSimulation.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace bench {

void StartCamera(CameraFrameSink& sink, bool stepped)
{
    VlxSimReset({"colour", false, stepped, {}});
    VlxCameraSetAeState(0);
    VlxCameraSetExposureTimeMS(20000, 1);
    VlxCameraInit(0, &sink, 0, 1);
}

void StopCamera()
{
    VlxCameraUnInit();
    VlxSimReset({"none", false, true, {}});
}

void WaitForSteadyFrames()
{
    const std::uint64_t first = VlxSimManager().FramesProduced();
    // Waits for 30 frames past the count at entry, polling every 20 ms. After 1500 polls (about 30
    // s) it returns even without them.
    for (int i = 0; i < 1500 && VlxSimManager().FramesProduced() < first + 30; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

bool Recording()
{
    CameraMgrParameter record;
    VlxCameraGetMgrParameter(&record);
    return record.recording != 0;
}

CxImage CameraFrame()
{
    NullSink sink;
    StartCamera(sink, true);
    VlxSimPumpFrames(30);
    CxImage frame;
    // With no frame produced, the returned CxImage stays default-constructed.
    if (const auto latest = VlxSimManager().LatestFrame())
        frame = *latest;
    StopCamera();
    return frame;
}

double ProcessCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

} // namespace bench
