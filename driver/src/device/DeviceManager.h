// The process's one device manager: the configuration prefix, the registered cameras by
// name, set-up, hot-plug arrival and removal, and shut-down with the settings saved.
//
// Threads: the host may call any export from any thread. Lock() guards the singleton, its
// device map and its prefix, and is held only to look a device up or to change the map,
// never while a device works or waits; so the exports that touch no device (count, names,
// version, interface class) never wait for a device's work, and once the manager exists the
// count, the version and the interface class take no lock at all. Each device has a lock of its
// own (ICameraDevice::CallLock) that every call on it holds. Set-up, hot-plug and shut-down
// work on devices between their changes of the map and are serialised by ChangeLock().
// The map holds devices by shared pointer, so a call that found a device finishes on it
// even when a removal takes it out of the map meanwhile.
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
    using DevicePointer = std::shared_ptr<ICameraDevice>;

    static std::mutex& Lock();
    static std::mutex& ChangeLock();
    // The singleton, created on first use. Call with Lock() held.
    static CDeviceManager& GetInstance();
    // Create the singleton when there is none; once it exists, neither takes a lock.
    static void EnsureInstance();
    static int PublishedDeviceCount();

    // The device registered under the name, or null (a null name included); the manager
    // exists afterwards either way. `prefix`, when given, receives the configuration prefix.
    static DevicePointer FindDevice(const char* name, std::string* prefix = nullptr);

    // Set-up, hot-plug and shut-down; each takes the locks it needs.
    static int InitDevice(const std::string& prefix);
    static const char* DeviceChange(const std::string& path, bool arrived);
    // Saves every device into its current slot, stops and deletes the devices, deletes the
    // manager.
    static void ExitDevice();

    // The manager's own steps on a device; the caller holds the device's CallLock.
    static int ResumeDevice(ICameraDevice& device);
    static int SuspendDevice(ICameraDevice& device);
    static int SetDefaultConfiguration(ICameraDevice& device);

    explicit CDeviceManager(DeviceFactory factory);
    ~CDeviceManager();
    CDeviceManager(const CDeviceManager&) = delete;
    CDeviceManager& operator=(const CDeviceManager&) = delete;

    // Call with Lock() held.
    int DeviceCount() const { return static_cast<int>(devices_.size()); }
    const char* DeviceName(int index) const;
    const std::string& Prefix() const { return prefix_; }
    DevicePointer Find(const std::string& name) const;

    // The library's own factory: a CHdCamera on the process's capture graph for the
    // camera's vendor and product ids.
    static std::unique_ptr<ICameraDevice> CreateCamera(int productId, int vendorId);

private:
    // Call with ChangeLock() held and Lock() not held.
    const char* OnDeviceArrival(const std::string& path);
    const char* OnDeviceRemoval(const std::string& path);
    std::unique_ptr<ICameraDevice> CreateDeviceForIds(int productId, int vendorId);
    // Under the device's lock: no host call gets in any more, its settings go into its
    // current slot, and its capture stops.
    void LetGo(ICameraDevice& device) const;

    std::string prefix_;
    std::map<std::string, DevicePointer> devices_;
    DeviceFactory factory_;
};

} // namespace ostrelin
