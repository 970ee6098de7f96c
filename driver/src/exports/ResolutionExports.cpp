// Resolution and raw-format exports.
#include "Ostrelin.h"

// No device is registered until the device manager arrives, so every export answers
// as for a name that no device bears: its unregistered-name result, out-parameters
// untouched, setters without a result doing nothing.

int HdSetResolution(int, const char*)
{
    return -1;
}

int HdGetResolution(const char*)
{
    return -1;
}

int HdGetResolutionCount(const char*)
{
    return -1;
}

const char* HdGetResItemName(int, const char*)
{
    return nullptr;
}

int HdGetResWidth(int, const char*)
{
    return -2;
}

int HdGetResHeight(int, const char*)
{
    return -2;
}

int HdGetRawSize(int*, int*, const char*)
{
    return -1;
}

int HdGetRawDepth(const char*)
{
    return -1;
}

int HdGetRawDepthState(char*, const char*)
{
    return -1;
}

int HdSetRawDepth(int, const char*)
{
    return -1;
}
