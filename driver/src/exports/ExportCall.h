// How a device export reaches its device: copy the name, look it up under the manager's
// lock, then work under the device's own lock; answer the export's unregistered-name
// result when no device bears the name (a null name included), leaving every out-parameter
// untouched. No lock is held across a device's waits (see DeviceLock), and the manager's
// lock only for the look-up.
#pragma once

#include "device/DeviceManager.h"

#include <mutex>
#include <string>

namespace ostrelin {

// Runs `call` on the device under its lock; the result of `call`, or `unregistered`.
// A device the manager let go of between the look-up and the lock counts as unregistered.
template <typename Result, typename Call>
Result WithDevice(const char* name, Result unregistered, Call&& call)
{
    const CDeviceManager::DevicePointer device = CDeviceManager::FindDevice(name);
    if (!device)
        return unregistered;
    std::lock_guard hold(device->CallLock());
    if (device->CallLock().Retired())
        return unregistered;
    return static_cast<Result>(call(*device));
}

// For the setters without a result: an unregistered name is ignored.
template <typename Call>
void WithDevice(const char* name, Call&& call)
{
    WithDevice(name, 0, [&](ICameraDevice& device) {
        call(device);
        return 0;
    });
}

// For the configuration slots: `call` gets the device and the manager's prefix; -1 for an
// unregistered name.
template <typename Call>
int WithDeviceAndPrefix(const char* name, Call&& call)
{
    std::string prefix;
    const CDeviceManager::DevicePointer device = CDeviceManager::FindDevice(name, &prefix);
    if (!device)
        return HD_NO_DEVICE;
    std::lock_guard hold(device->CallLock());
    if (device->CallLock().Retired())
        return HD_NO_DEVICE;
    return call(*device, prefix);
}

// For the exports on the library or the device set that only read it: the manager exists
// afterwards, and nothing waits for a device.
template <typename Call>
auto WithManager(Call&& call)
{
    std::lock_guard lock(CDeviceManager::Lock());
    return call(CDeviceManager::GetInstance());
}

} // namespace ostrelin
