// Exposure and gain exports.
#include "Ostrelin.h"

// No device is registered until the device manager arrives, so every export answers
// as for a name that no device bears: its unregistered-name result, out-parameters
// untouched, setters without a result doing nothing.

int HdGetAnaloggainRange(int*, int*, int*, const char*)
{
    return -1;
}

int HdGetAnaloggain(const char*)
{
    return -1;
}

int HdSetAnaloggain(int, const char*)
{
    return -1;
}

int HdGetExposureRange(float*, float*, float*, const char*)
{
    return -1;
}

float HdGetExposure(const char*)
{
    return -1.0f;
}

int HdSetExposure(float, const char*)
{
    return -1;
}

void HdSetAutoExposure(bool, const char*) { }

int HdGetAutoExposure(char*, const char*)
{
    return -1;
}

void HdSetAETarget(int, const char*) { }

int HdGetAETarget(const char*)
{
    return -1;
}

int HdGetAETargetRange(int*, int*, int*, const char*)
{
    return -1;
}
