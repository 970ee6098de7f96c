// The abstract video-device, kernel-streaming and extension-unit interfaces of the bridge routes.
#pragma once

#include "driver/platform/ComStatus.h"
#include "driver/platform/Guid.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ostrelin::platform {

// The bridge maker's extension-unit object on one topology node.
class ExtensionUnit
{
public:
    virtual ~ExtensionUnit() = default;
    virtual HRESULT GetControl(std::uint32_t selector, std::span<std::uint8_t> buffer) = 0;
    virtual HRESULT SetControl(std::uint32_t selector, std::span<const std::uint8_t> buffer) = 0;
    virtual HRESULT Open(std::uint32_t& status) = 0;
    virtual void Close() = 0;
};

// Property calls on a filter. The buffer starts with the property header (set GUID at 0,
// id at 16, flags at 20: 1 get, 2 set) and also serves as the data, as the bridge's
// video driver expects.
class KsControl
{
public:
    static constexpr std::uint32_t kGet = 1;
    static constexpr std::uint32_t kSet = 2;
    virtual ~KsControl() = default;
    virtual HRESULT KsProperty(std::span<std::uint8_t> buffer) = 0;
};

// A bound capture filter.
class KsFilter
{
public:
    virtual ~KsFilter() = default;
    // Node types of the kernel-streaming topology; nullopt when the filter has none.
    virtual std::optional<std::vector<Guid>> TopologyNodeTypes() = 0;
    // Proves that the node can be instantiated; the instance itself is not kept.
    virtual bool CreateNodeInstance(std::uint32_t node) = 0;
    // Creates the extension-unit object for a node; null when the component is missing.
    virtual std::unique_ptr<ExtensionUnit> CreateExtensionUnit(std::uint32_t node) = 0;
    // The filter's property interface; it outlives the filter. Null when not offered.
    virtual std::unique_ptr<KsControl> QueryKsControl() = 0;
};

struct VideoDeviceEntry
{
    std::string friendlyName;
    std::string devicePath; // empty when the device has none
};

class VideoDevicePort
{
public:
    virtual ~VideoDevicePort() = default;
    // The devices of a category, in enumeration order.
    virtual std::vector<VideoDeviceEntry> ListDevices(const Guid& category) = 0;
    // Binds the device whose path (or, lacking one, friendly name) equals `path`.
    virtual std::unique_ptr<KsFilter> BindByPath(const Guid& category, const std::string& path) = 0;
};

} // namespace ostrelin::platform
