// Listing and binding the video devices of one category, shared by the non-HID routes.
#pragma once

#include "driver/platform/KsPort.h"

#include <memory>
#include <string>
#include <vector>

namespace ostrelin {

// The named devices of the category in enumeration order: at most 24, each name and
// path at most 511 characters (a longer one could not be bound back by its key).
std::vector<platform::VideoDeviceEntry> ListVideoDevices(
    platform::VideoDevicePort& devices, const platform::Guid& category);

// The key a listed device is bound by: its path, or its friendly name when it has none.
const std::string& VideoDeviceKey(const platform::VideoDeviceEntry& entry);

std::unique_ptr<platform::KsFilter> BindVideoDeviceByPath(
    platform::VideoDevicePort& devices, const platform::Guid& category, const std::string& path);

} // namespace ostrelin
