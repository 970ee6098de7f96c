// Software image-pipeline setting exports.
#include "Ostrelin.h"

// No device is registered until the device manager arrives, so every export answers
// as for a name that no device bears: its unregistered-name result, out-parameters
// untouched, setters without a result doing nothing.

void HdSetFlip(int, const char*) { }

int HdGetFlip(const char*)
{
    return -1;
}

void HdSetGammaEx(int, int, const char*) { }

int HdGetGammaEx(int, const char*)
{
    return -1;
}

int HdGetGammaRangeEx(int*, int*, int*, int, const char*)
{
    return -1;
}

int HdSetStretchEx(int, int, bool, int, const char*)
{
    return -1;
}

int HdGetStretchEx(int*, int*, char*, int, const char*)
{
    return -1;
}

int HdGetStretchRangeEx(int*, int*, int*, int, const char*)
{
    return -1;
}

void HdSetHistogramState(bool, const char*) { }

int HdGetHistogramState(char*, const char*)
{
    return -1;
}

void HdSetFlatfieldState(bool, const char*) { }

int HdGetFlatfieldState(char*, const char*)
{
    return -1;
}

int HdCalcFlatfield(HdImageHeader*, bool, const char*)
{
    return -1;
}
