// How a device export reaches its device: copy the name, take the manager under its
// lock, look the name up, and answer the export's unregistered-name result when no
// device bears it (a null name included), leaving every out-parameter untouched.
#pragma once

#include "device/DeviceManager.h"

#include <mutex>
#include <string>
#include <type_traits>

namespace ostrelin {

template <typename Result, typename Call>
Result WithDevice(const char* name, Result unregistered, Call&& call)
{
    std::lock_guard lock(CDeviceManager::Lock());
    CDeviceManager& manager = CDeviceManager::GetInstance();
    if (!name)
        return unregistered;
    ICameraDevice* device = manager.Find(std::string(name));
    if (!device)
        return unregistered;
    return static_cast<Result>(call(*device));
}

// For the setters without a result: an unregistered name is ignored.
template <typename Call>
void WithDevice(const char* name, Call&& call)
{
    std::lock_guard lock(CDeviceManager::Lock());
    CDeviceManager& manager = CDeviceManager::GetInstance();
    if (!name)
        return;
    if (ICameraDevice* device = manager.Find(std::string(name)))
        call(*device);
}

// For the device operations the manager carries out itself (start and stop, defaults,
// configuration slots): -1 for a null name.
template <typename Call>
int WithNamedManager(const char* name, Call&& call)
{
    std::lock_guard lock(CDeviceManager::Lock());
    CDeviceManager& manager = CDeviceManager::GetInstance();
    if (!name)
        return HD_NO_DEVICE;
    return call(manager, std::string(name));
}

// For the operations on the library or the device set as a whole.
template <typename Call>
auto WithManager(Call&& call)
{
    std::lock_guard lock(CDeviceManager::Lock());
    return call(CDeviceManager::GetInstance());
}

} // namespace ostrelin
