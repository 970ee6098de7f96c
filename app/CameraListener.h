// Tells the main frame when a camera is plugged in or pulled out: the system's device
// monitor (video and USB devices) and the camera manager's simulated plugs both end in
// OnCameraDeviceChange, which asks the camera manager to take the change and posts
// WM_CAMERA_ARRIVED (wParam: the camera's list index) or WM_CAMERA_REMOVED (wParam: which
// camera left, a shell::RemovedCamera) to the frame, lParam 1; a built-in model while the
// manager counts no camera is posted with its model code and lParam 0.
//
// UI thread only: the monitor is read through a socket notifier of the UI thread's loop.
#pragma once

#include "app/DevicePath.h"
#include "platform/ui/WinTypes.h"

#include <memory>
#include <string>

struct udev;
struct udev_monitor;
class QSocketNotifier;

class CCameraListener
{
public:
    // Without `watchSystemDevices` only the simulated plugs are followed (tests).
    explicit CCameraListener(bool watchSystemDevices = true);
    // Does not unregister; the owner unregisters first.
    virtual ~CCameraListener();
    CCameraListener(const CCameraListener&) = delete;
    CCameraListener& operator=(const CCameraListener&) = delete;

    // Starts listening for `recipient`. When the system's monitor cannot be opened the
    // user is told and only the simulated plugs are followed; returns whether it opened.
    BOOL RegisterCameraListen(HWND recipient);
    BOOL UnregisterCameraListen();
    bool IsWatchingSystemDevices() const { return monitor_ != nullptr; }

    // One device arrived or left; always 0.
    BOOL OnCameraDeviceChange(bool arrived, const std::string& devicePath);
    // One event of the system's monitor, translated and freed of repeats.
    void OnSystemEvent(const shell::UdevEvent& event);

private:
    void ReadMonitor();
    void CloseMonitor();

    const bool watchSystemDevices_;
    HWND recipient_ = 0;
    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
    shell::DeviceChangeFilter repeats_;
};
