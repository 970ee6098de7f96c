// The simulation hooks over the Vlx functions' manager.
#include "platform/cameramgr/VlxSimulation.h"

#include "platform/cameramgr/VlxManager.h"

void VlxSimReset(const VlxSimOptions& options)
{
    CameraManager::Options o;
    // The setting is used only when the string is empty and useSetting holds; cameras "" with
    // useSetting false goes to ParseCameraSelection as it is.
    o.cameras = options.cameras.empty() && options.useSetting
        ? SelectedCameraProfiles()
        : ParseCameraSelection(options.cameras);
    o.deterministic = options.deterministic;
    // Live look adds sensor noise and a creeping stage, so deterministic runs turn it off.
    o.liveLook = !options.deterministic;
    o.groupsFile = options.groupsFile;
    VlxReplaceManager(o);
}

void VlxSimResetToProgram(const VlxSimOptions& options)
{
    // The options are captured by value because the lambda runs only at the next VlxManager call;
    // liveLook and groupsFile keep the program's own values.
    VlxResetToFirstUse([options](CameraManager::Options& o) {
        if (!options.cameras.empty() || !options.useSetting)
            o.cameras = ParseCameraSelection(options.cameras);
        o.deterministic = options.deterministic;
    });
}

CameraManager& VlxSimManager()
{
    return VlxManager();
}

std::string VlxSimPlugCamera(const std::string& key)
{
    const CameraProfile* profile = FindCameraProfile(key);
    // An unknown key returns an empty path without making or touching the manager.
    return profile ? VlxManager().PlugCamera(*profile) : std::string();
}

int VlxSimUnplugCamera(const std::string& devicePath)
{
    return VlxManager().UnplugCamera(devicePath) ? 1 : 0;
}

void VlxSimSetPlugHandler(std::function<void(const std::string& path, bool arrived)> handler)
{
    VlxManager().SetPlugHandler(std::move(handler));
}

void VlxSimRequestCapture()
{
    // Like each hook here, this goes through VlxManager, so after a reset the first hook call
    // makes the manager.
    VlxManager().RequestCaptureFromCamera();
}

void VlxSimPump(unsigned int milliseconds)
{
    VlxManager().Pump(milliseconds);
}

int VlxSimPumpFrames(int frames)
{
    return VlxManager().PumpFrames(frames);
}
