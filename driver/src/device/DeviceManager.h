// The process's one device manager: the configuration prefix, the registered cameras by
// name, set-up, hot-plug arrival and removal, and shut-down with the settings saved.
#pragma once

#include "device/ICameraDevice.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace ostrelin {

class CaptureLink;

// Upper-cases the bytes 'a' to 'z' only; every other byte stays as it is.
std::string MakeUpperCase(const std::string& text);
// Hexadecimal digits in either case; every other character is skipped.
int ParseHexDigits(const std::string& text);

class CDeviceManager
{
public:
    using DeviceFactory
        = std::function<std::unique_ptr<ICameraDevice>(int productId, int vendorId)>;

    // Every call into the manager holds this lock: the singleton's creation and
    // destruction, the device map and the removal name buffer change under it, so an
    // export running on one thread never meets a device that another thread removed.
    static std::recursive_mutex& Lock();
    // The singleton, created on first use. Call with Lock() held.
    static CDeviceManager& GetInstance();
    // Saves every device into its current slot, deletes the devices and the manager.
    static void ExitDevice();

    explicit CDeviceManager(DeviceFactory factory);
    ~CDeviceManager();
    CDeviceManager(const CDeviceManager&) = delete;
    CDeviceManager& operator=(const CDeviceManager&) = delete;

    int InitDevice(const std::string& prefix);
    const char* DeviceChange(const std::string& path, bool arrived);
    const char* OnDeviceArrival(const std::string& path);
    const char* OnDeviceRemoval(const std::string& path);
    std::unique_ptr<ICameraDevice> CreateDeviceForIds(int productId, int vendorId);
    // Saves and deletes every device; the map is empty afterwards.
    void RemoveAllDevices();

    int ResumeDevice(const std::string& name);
    int SuspendDevice(const std::string& name);
    int SetDefaultConfiguration(const std::string& name);
    int GetCurrentConfiguration(const std::string& name);
    int SaveConfiguration(int slot, const std::string& name);
    int LoadConfiguration(int slot, const std::string& name);

    int DeviceCount() const { return static_cast<int>(devices_.size()); }
    const char* DeviceName(int index) const;
    const std::string& Prefix() const { return prefix_; }

    // The device registered under the name, or null.
    ICameraDevice* Find(const std::string& name) const;

    // The library's own factory: a CHdCamera on the process's capture graph for the
    // camera's vendor and product ids.
    static std::unique_ptr<ICameraDevice> CreateCamera(int productId, int vendorId);

private:
    void SaveAndDelete(std::unique_ptr<ICameraDevice> device);

    std::string prefix_;
    std::map<std::string, std::unique_ptr<ICameraDevice>> devices_;
    DeviceFactory factory_;
};

} // namespace ostrelin
