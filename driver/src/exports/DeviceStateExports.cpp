// Device identity, state and capture exports.
#include "Ostrelin.h"

// No device is registered until the device manager arrives, so every export answers
// as for a name that no device bears: its unregistered-name result, out-parameters
// untouched, setters without a result doing nothing.

int HdRecvMemSize(const char*)
{
    return 0;
}

int HdDataHeadLen(const char*)
{
    return 0;
}

int HdDeviceState(const char*)
{
    return 0;
}

int HdDeviceProduct(const char*)
{
    return 0;
}

int HdDeviceVendor(const char*)
{
    return 0;
}

int HdDeviceBcd(const char*)
{
    return 0;
}

int HdGetImageChannles(const char*)
{
    return -1;
}

int HdGetRawBayernPattern(const char*)
{
    return -1;
}

int HdSetDisplayHWND(HdWindowHandle, const char*)
{
    return 0;
}

int HdResumeDevice(const char*)
{
    return -1;
}

int HdSuspendDevice(const char*)
{
    return -1;
}
