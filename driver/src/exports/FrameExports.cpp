// Frame, decode and saving exports.
#include "Ostrelin.h"

// No device is registered until the device manager arrives, so every export answers
// as for a name that no device bears: its unregistered-name result, out-parameters
// untouched, setters without a result doing nothing.

int HdGetRawData(HdImageHeader*, int, const char*)
{
    return -1;
}

int HdDecodeRaw2Image(HdImageHeader*, HdImageHeader*, const char*)
{
    return -1;
}

void HdSetImageFormat(int, const char*) { }

int HdGetImageFormat(int*, const char*)
{
    return -1;
}

int HdSaveImage(const char*, int, const char*)
{
    return -1;
}

int HdSaveFile(HdImageHeader*, const char*, int, const char*)
{
    return -1;
}
