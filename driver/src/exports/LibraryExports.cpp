// Exports that act on the library or the device set as a whole.
#include "Ostrelin.h"

namespace {

// The device-interface class of video capture devices; hosts may keep the pointer.
constexpr HdGuid kVideoInterfaceClass {
    0x00873FDF, 0x61A8, 0x11D1, {0xAA, 0x5E, 0x00, 0xC0, 0x4F, 0xB1, 0x72, 0x8B}};

} // namespace

const HdGuid* HdDeviceGUID(void)
{
    return &kVideoInterfaceClass;
}

// Until the device manager arrives the device set stays empty: nothing is found,
// nothing arrives or leaves, and there is nothing to save on exit.
const char* HdDeviceChange(const char*, bool)
{
    return nullptr;
}

int HdInitDevice(const char*)
{
    return 0;
}

void HdExitDevice(void) { }

int HdDeviceCount(void)
{
    return 0;
}

const char* HdDeviceName(int)
{
    return "";
}

const char* HdVersionInf(int which)
{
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
