// The devices this system has: simulated HID interfaces and video devices, some wired to bridge
// chips.
//
// The registry is what the bridge layer's ports enumerate and open. A simulated camera
// owns a SimulatedBridgeChip and files the chip's interfaces here under its device path;
// the chip stays alive while any opened interface still uses it. Tests make their own
// registry or steer the process-wide one; all members are thread-safe.
#pragma once

#include "driver/platform/HidPort.h"
#include "driver/platform/KsPort.h"
#include "driver/platform/SimulatedBridgeChip.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ostrelin::platform {

struct SimulatedHidInterface
{
    std::string path;
    HidDeviceDescription description;
    bool describeFails = false;
    bool openFails = false;
    std::shared_ptr<SimulatedBridgeChip> chip; // null: a HID device that is no bridge
};

struct SimulatedVideoDevice
{
    Guid category = kVideoInputCategory;
    std::string friendlyName; // empty: the enumeration skips the device
    std::string devicePath;
    std::optional<std::vector<Guid>> topology; // node types; nullopt: no topology interface
    bool nodeInstanceFails = false;
    bool extensionUnitMissing = false;
    HRESULT extensionUnitOpenResult = S_OK;
    std::uint32_t extensionUnitOpenStatus = 1;
    bool offersKsControl = true;
    std::shared_ptr<SimulatedBridgeChip> chip; // null: calls to the device fail
};

struct BridgeRoutes
{
    bool hid = true;
    bool extensionUnit = true;
    bool ksRouteA = true;
    bool ksRouteB = true;
};

class SimulatedDeviceRegistry : public HidPort, public VideoDevicePort
{
public:
    // The devices of this process, which the driver's bridge layer uses.
    static SimulatedDeviceRegistry& System();

    void AddHidInterface(SimulatedHidInterface device);
    void AddVideoDevice(SimulatedVideoDevice device);
    // Files a bridge chip under a camera's device path over the chosen routes: the HID
    // interface at "<path>/hid", the video-input device at `devicePath` (four topology
    // nodes, the third one the extension unit when that route is on) and the route-B
    // device at "<path>/ks".
    void AddBridgeCamera(const std::string& devicePath, const std::string& friendlyName,
        std::shared_ptr<SimulatedBridgeChip> chip, BridgeRoutes routes = {});
    // Removes every interface and device whose path is `path` or starts with "<path>/".
    void RemoveDevice(const std::string& path);
    void Clear();
    std::shared_ptr<SimulatedBridgeChip> FindBridgeChip(const std::string& path) const;

    std::vector<std::string> EnumerateDevicePaths() override;
    std::optional<HidDeviceDescription> DescribeDevice(const std::string& path) override;
    std::unique_ptr<HidDevice> OpenDevice(const std::string& path) override;
    std::vector<VideoDeviceEntry> ListDevices(const Guid& category) override;
    std::unique_ptr<KsFilter> BindByPath(const Guid& category, const std::string& path) override;

private:
    mutable std::mutex mutex_;
    std::vector<SimulatedHidInterface> hid_;
    std::vector<SimulatedVideoDevice> video_;
};

// The system's HID class and video devices, as the driver sees them.
HidPort& SystemHidPort();
VideoDevicePort& SystemVideoDevicePort();

} // namespace ostrelin::platform
