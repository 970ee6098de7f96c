// Device identity, state and capture exports.
#include "Ostrelin.h"

#include "exports/ExportCall.h"

using namespace ostrelin;

int HdRecvMemSize(const char* name)
{
    // For an unregistered name this export answers 0, so a host cannot tell a missing device from
    // a real 0. The five getters below behave the same way.
    return WithDevice(name, 0, [](ICameraDevice& d) { return d.RecvMemSize(); });
}

int HdDataHeadLen(const char* name)
{
    return WithDevice(name, 0, [](ICameraDevice& d) { return d.DataHeadLen(); });
}

int HdDeviceState(const char* name)
{
    return WithDevice(name, 0, [](ICameraDevice& d) { return d.GetState(); });
}

int HdDeviceProduct(const char* name)
{
    return WithDevice(name, 0, [](ICameraDevice& d) { return d.DeviceProduct(); });
}

int HdDeviceVendor(const char* name)
{
    return WithDevice(name, 0, [](ICameraDevice& d) { return d.DeviceVendor(); });
}

int HdDeviceBcd(const char* name)
{
    return WithDevice(name, 0, [](ICameraDevice& d) { return d.DeviceBcd(); });
}

int HdGetImageChannles(const char* name)
{
    // These two answer -1 for an unregistered name instead of 0.
    return WithDevice(name, -1, [](ICameraDevice& d) { return d.GetImageChannles(); });
}

int HdGetRawBayernPattern(const char* name)
{
    return WithDevice(name, -1, [](ICameraDevice& d) { return d.GetRawBayernPattern(); });
}

int HdSetDisplayHWND(HdWindowHandle owner, const char* name)
{
    return WithDevice(name, 0, [&](ICameraDevice& d) { return d.SetDisplayHWND(owner); });
}

int HdResumeDevice(const char* name)
{
    // Resume and suspend go through the manager's static functions, which receive the device.
    // These calls still run under the device's call lock that WithDevice took.
    return WithDevice(name, -1, [](ICameraDevice& d) { return CDeviceManager::ResumeDevice(d); });
}

int HdSuspendDevice(const char* name)
{
    return WithDevice(name, -1, [](ICameraDevice& d) { return CDeviceManager::SuspendDevice(d); });
}
