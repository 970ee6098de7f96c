// Video device listing for the extension-unit and kernel-streaming searches.
#include "bridge/VideoDeviceSearch.h"

namespace ostrelin {
namespace {

constexpr std::size_t kMaxDevices = 24;
constexpr std::size_t kMaxStringLength = 511;

} // namespace

std::vector<platform::VideoDeviceEntry> ListVideoDevices(
    platform::VideoDevicePort& devices, const platform::Guid& category)
{
    std::vector<platform::VideoDeviceEntry> list;
    for (auto& entry : devices.ListDevices(category)) {
        // Checked before filtering, so the cap counts kept entries, not enumerated ones.
        if (list.size() == kMaxDevices)
            break;
        // A device without a friendly name is dropped even when it has a path.
        if (entry.friendlyName.empty() || entry.friendlyName.size() > kMaxStringLength
            || entry.devicePath.size() > kMaxStringLength)
            continue;
        list.push_back(std::move(entry));
    }
    return list;
}

const std::string& VideoDeviceKey(const platform::VideoDeviceEntry& entry)
{
    // Returns a reference into the entry, valid only while that entry lives.
    return entry.devicePath.empty() ? entry.friendlyName : entry.devicePath;
}

std::unique_ptr<platform::KsFilter> BindVideoDeviceByPath(
    platform::VideoDevicePort& devices, const platform::Guid& category, const std::string& path)
{
    // Forwards unchanged, so the path may be a friendly name when that was the device's key.
    return devices.BindByPath(category, path);
}

} // namespace ostrelin
