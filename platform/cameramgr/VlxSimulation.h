// The simulation behind the Vlx functions, kept apart from the interface the program
// calls: which cameras are plugged in, simulated plugging and capture requests, and the
// deterministic clock that tests and benchmarks step by hand. UI thread only.
#pragma once

#include <functional>
#include <string>

class CameraManager;

struct VlxSimOptions
{
    // Models plugged in at start by key ("colour,mono"); empty takes the setting
    // (QM_SIM_CAMERAS or the settings file; one colour camera when nothing is set).
    std::string cameras;
    bool useSetting = true;
    bool deterministic = false;
    // Where parameter groups are kept between managers; empty keeps them for the session.
    std::string groupsFile;
};
// Replaces the manager with a fresh one (the old one is shut down). Its frames have sensor
// noise and a creeping stage unless it is deterministic (CameraManager::SetLiveLook).
void VlxSimReset(const VlxSimOptions& options);
// Shuts the manager down; the first Vlx call after this makes the one the program makes for
// itself (capture folder and file name, groups file, sensor noise and creeping stage), with
// the cameras and the clock of `options` (its groupsFile is not used).
void VlxSimResetToProgram(const VlxSimOptions& options);
CameraManager& VlxSimManager();
// Plugs a simulated device of the model `key`; returns its device path ("" when unknown).
std::string VlxSimPlugCamera(const std::string& key);
int VlxSimUnplugCamera(const std::string& devicePath);
void VlxSimSetPlugHandler(std::function<void(const std::string& path, bool arrived)> handler);
// The camera asks for a capture: WM_CAMERA_FRAME with wParam 2 at its next step.
void VlxSimRequestCapture();
// Deterministic mode: advance the virtual clock / produce frames.
void VlxSimPump(unsigned int milliseconds);
int VlxSimPumpFrames(int frames);
