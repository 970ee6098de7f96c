// Exports that act on the library or the device set as a whole.
#include "Ostrelin.h"

#include "exports/ExportCall.h"

using namespace ostrelin;

namespace {

// The device-interface class of video capture devices; hosts may keep the pointer.
constexpr HdGuid kVideoInterfaceClass {
    0x00873FDF, 0x61A8, 0x11D1, {0xAA, 0x5E, 0x00, 0xC0, 0x4F, 0xB1, 0x72, 0x8B}};

} // namespace

const HdGuid* HdDeviceGUID(void)
{
    CDeviceManager::EnsureInstance();
    return &kVideoInterfaceClass;
}

const char* HdDeviceChange(const char* path, bool arrived)
{
    if (!path) {
        CDeviceManager::EnsureInstance();
        return nullptr;
    }
    return CDeviceManager::DeviceChange(path, arrived);
}

int HdInitDevice(const char* prefix)
{
    return CDeviceManager::InitDevice(prefix ? prefix : "");
}

void HdExitDevice(void)
{
    CDeviceManager::ExitDevice();
}

int HdDeviceCount(void)
{
    return CDeviceManager::PublishedDeviceCount();
}

const char* HdDeviceName(int index)
{
    return WithManager([&](CDeviceManager& m) { return m.DeviceName(index); });
}

const char* HdVersionInf(int which)
{
    CDeviceManager::EnsureInstance();
    switch (which) {
    case 1:
        return "2013/9/25";
    case 2:
        return "1.0";
    case 3:
        return "(CHINA_varrek)";
    default:
        return "";
    }
}
