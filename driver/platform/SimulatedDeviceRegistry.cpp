// Enumeration and opening of the simulated devices through the driver's ports.
#include "driver/platform/SimulatedDeviceRegistry.h"

#include <algorithm>

namespace ostrelin::platform {
namespace {

// Forwards feature reports to the bridge chip; if the interface was filed without a chip, it still
// opens, but every transfer returns false.
class SimulatedHidDevice : public HidDevice
{
public:
    explicit SimulatedHidDevice(std::shared_ptr<SimulatedBridgeChip> chip)
        : chip_(std::move(chip))
    { }
    bool SetFeature(std::span<const std::uint8_t> report) override
    {
        return chip_ && chip_->HidSetFeature(report);
    }
    bool GetFeature(std::span<std::uint8_t> report) override
    {
        return chip_ && chip_->HidGetFeature(report);
    }

private:
    std::shared_ptr<SimulatedBridgeChip> chip_;
};

// Passes control requests to the chip and returns E_FAIL when there is none; Close has nothing to
// release.
class SimulatedExtensionUnit : public ExtensionUnit
{
public:
    SimulatedExtensionUnit(
        std::shared_ptr<SimulatedBridgeChip> chip, HRESULT openResult, std::uint32_t openStatus)
        : chip_(std::move(chip))
        , openResult_(openResult)
        , openStatus_(openStatus)
    { }
    HRESULT GetControl(std::uint32_t selector, std::span<std::uint8_t> buffer) override
    {
        return chip_ ? chip_->ExtGetControl(selector, buffer) : E_FAIL;
    }
    HRESULT SetControl(std::uint32_t selector, std::span<const std::uint8_t> buffer) override
    {
        return chip_ ? chip_->ExtSetControl(selector, buffer) : E_FAIL;
    }
    // The configured open result is returned whether or not a chip is present, but the status is
    // set to 0 when there is no chip.
    HRESULT Open(std::uint32_t& status) override
    {
        status = chip_ ? openStatus_ : 0;
        return openResult_;
    }
    void Close() override { }

private:
    std::shared_ptr<SimulatedBridgeChip> chip_;
    HRESULT openResult_;
    std::uint32_t openStatus_;
};

class SimulatedKsControl : public KsControl
{
public:
    SimulatedKsControl(std::shared_ptr<SimulatedBridgeChip> chip, BridgeRoute route)
        : chip_(std::move(chip))
        , route_(route)
    { }
    HRESULT KsProperty(std::span<std::uint8_t> buffer) override
    {
        return chip_ ? chip_->KsProperty(route_, buffer) : E_FAIL;
    }

private:
    std::shared_ptr<SimulatedBridgeChip> chip_;
    BridgeRoute route_;
};

class SimulatedKsFilter : public KsFilter
{
public:
    // The filter keeps its own copy of the device record, because BindByPath passes a registry
    // entry by lvalue, so later changes to the registry do not reach it; the chip is shared, not
    // copied.
    explicit SimulatedKsFilter(SimulatedVideoDevice device)
        : device_(std::move(device))
    { }
    std::optional<std::vector<Guid>> TopologyNodeTypes() override { return device_.topology; }
    bool CreateNodeInstance(std::uint32_t node) override
    {
        // Succeeds only when the device has a topology, the node index is inside it, and
        // nodeInstanceFails is not set.
        return !device_.nodeInstanceFails && device_.topology && node < device_.topology->size();
    }
    std::unique_ptr<ExtensionUnit> CreateExtensionUnit(std::uint32_t node) override
    {
        // A unit exists only at a node of kDevSpecificNodeType; for a camera filed by
        // AddBridgeCamera with the extension route on, node 2 yields a unit and nodes 0, 1 and 3
        // yield null.
        if (device_.extensionUnitMissing || !device_.topology || node >= device_.topology->size()
            || (*device_.topology)[node] != kDevSpecificNodeType)
            return nullptr;
        return std::make_unique<SimulatedExtensionUnit>(
            device_.chip, device_.extensionUnitOpenResult, device_.extensionUnitOpenStatus);
    }
    std::unique_ptr<KsControl> QueryKsControl() override
    {
        if (!device_.offersKsControl)
            return nullptr;
        // The route follows the device's category: devices in kPropertySetBCategory talk over
        // route B, and every other category uses route A.
        const auto route = device_.category == kPropertySetBCategory ? BridgeRoute::KsRouteB
                                                                     : BridgeRoute::KsRouteA;
        return std::make_unique<SimulatedKsControl>(device_.chip, route);
    }

private:
    SimulatedVideoDevice device_;
};

// True for the path itself or for anything under it; with path "cam1", "cam1/hid" matches, but
// "cam10" does not, because the character after the prefix is '0' rather than '/'.
bool UnderPath(const std::string& candidate, const std::string& path)
{
    return candidate == path
        || (candidate.size() > path.size() && candidate.compare(0, path.size(), path) == 0
            && candidate[path.size()] == '/');
}

// A device with no path is bound by its friendly name; the returned reference is valid only as
// long as `device` is.
const std::string& BindingKey(const SimulatedVideoDevice& device)
{
    return device.devicePath.empty() ? device.friendlyName : device.devicePath;
}

} // namespace

SimulatedDeviceRegistry& SimulatedDeviceRegistry::System()
{
    // A function-local static, so it is built on first use and its initialisation is thread-safe.
    static SimulatedDeviceRegistry registry;
    return registry;
}

// Both ports are the same process-wide registry, seen through its two base interfaces.
HidPort& SystemHidPort()
{
    return SimulatedDeviceRegistry::System();
}
VideoDevicePort& SystemVideoDevicePort()
{
    return SimulatedDeviceRegistry::System();
}

void SimulatedDeviceRegistry::AddHidInterface(SimulatedHidInterface device)
{
    std::lock_guard lock(mutex_);
    hid_.push_back(std::move(device));
}

void SimulatedDeviceRegistry::AddVideoDevice(SimulatedVideoDevice device)
{
    std::lock_guard lock(mutex_);
    video_.push_back(std::move(device));
}

void SimulatedDeviceRegistry::AddBridgeCamera(const std::string& devicePath,
    const std::string& friendlyName, std::shared_ptr<SimulatedBridgeChip> chip, BridgeRoutes routes)
{
    // Each Add call takes the lock by itself, so this method must not hold mutex_ (std::mutex is
    // not recursive) and files the camera's entries one after another.
    if (routes.hid) {
        SimulatedHidInterface hid;
        hid.path = devicePath + "/hid";
        hid.description.vendorId = 0xEB1A;
        hid.description.featureValueReportIds
            = {SimulatedBridgeChip::kCommandReportId, SimulatedBridgeChip::kDataReportId};
        hid.chip = chip;
        AddHidInterface(std::move(hid));
    }
    SimulatedVideoDevice video;
    video.friendlyName = friendlyName;
    video.devicePath = devicePath;
    // All four nodes start as camera terminals; only node 2 is swapped for the extension-unit
    // type.
    video.topology = std::vector<Guid>(4, kCameraTerminalNodeType);
    if (routes.extensionUnit)
        (*video.topology)[2] = kDevSpecificNodeType;
    // Route A is offered only by the main video-input device.
    video.offersKsControl = routes.ksRouteA;
    video.chip = chip;
    AddVideoDevice(video);
    // Route B is a separate device entry with no topology, so binding it gives no extension unit,
    // while offersKsControl is left on its default and QueryKsControl returns a route-B control.
    if (routes.ksRouteB) {
        SimulatedVideoDevice bridge;
        bridge.category = kPropertySetBCategory;
        bridge.friendlyName = friendlyName;
        bridge.devicePath = devicePath + "/ks";
        bridge.chip = chip;
        AddVideoDevice(std::move(bridge));
    }
}

void SimulatedDeviceRegistry::RemoveDevice(const std::string& path)
{
    std::lock_guard lock(mutex_);
    // With path "cam", this removes "cam", "cam/hid" and "cam/ks" from both lists.
    std::erase_if(hid_, [&](const auto& d) { return UnderPath(d.path, path); });
    std::erase_if(video_, [&](const auto& d) { return UnderPath(d.devicePath, path); });
}

void SimulatedDeviceRegistry::Clear()
{
    std::lock_guard lock(mutex_);
    hid_.clear();
    video_.clear();
}

// Matches the exact path only, checks the video devices before the HID interfaces, and skips
// entries that carry no chip.
std::shared_ptr<SimulatedBridgeChip> SimulatedDeviceRegistry::FindBridgeChip(
    const std::string& path) const
{
    std::lock_guard lock(mutex_);
    for (const auto& d : video_)
        if (d.devicePath == path && d.chip)
            return d.chip;
    for (const auto& d : hid_)
        if (d.path == path && d.chip)
            return d.chip;
    return nullptr;
}

std::vector<std::string> SimulatedDeviceRegistry::EnumerateDevicePaths()
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> paths;
    // Only HID interface paths are listed; the copies are taken while the lock is held.
    for (const auto& d : hid_)
        paths.push_back(d.path);
    return paths;
}

std::optional<HidDeviceDescription> SimulatedDeviceRegistry::DescribeDevice(const std::string& path)
{
    std::lock_guard lock(mutex_);
    // The first interface with the path decides the result; when describeFails is set, the answer
    // is nullopt even though the interface exists.
    for (const auto& d : hid_)
        if (d.path == path)
            return d.describeFails ? std::nullopt : std::optional(d.description);
    return std::nullopt;
}

std::unique_ptr<HidDevice> SimulatedDeviceRegistry::OpenDevice(const std::string& path)
{
    std::lock_guard lock(mutex_);
    for (const auto& d : hid_)
        if (d.path == path)
            return d.openFails ? nullptr : std::make_unique<SimulatedHidDevice>(d.chip);
    return nullptr;
}

std::vector<VideoDeviceEntry> SimulatedDeviceRegistry::ListDevices(const Guid& category)
{
    std::lock_guard lock(mutex_);
    std::vector<VideoDeviceEntry> list;
    // Matches the category exactly and returns the devices in the order they were filed.
    for (const auto& d : video_)
        if (d.category == category)
            list.push_back({d.friendlyName, d.devicePath});
    return list;
}

std::unique_ptr<KsFilter> SimulatedDeviceRegistry::BindByPath(
    const Guid& category, const std::string& path)
{
    std::lock_guard lock(mutex_);
    // Matched by category and binding key, so a device with an empty path binds only by its
    // friendly name.
    for (const auto& d : video_)
        if (d.category == category && BindingKey(d) == path)
            return std::make_unique<SimulatedKsFilter>(d);
    return nullptr;
}

} // namespace ostrelin::platform
