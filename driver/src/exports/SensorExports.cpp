// Sensor picture-setting exports.
#include "Ostrelin.h"

// No device is registered until the device manager arrives, so every export answers
// as for a name that no device bears: its unregistered-name result, out-parameters
// untouched, setters without a result doing nothing.

int HdSetDefaultConfiguration(const char*)
{
    return -1;
}

void HdSetGamma(int, const char*) { }

int HdGetGamma(const char*)
{
    return -1;
}

int HdGetGammaRange(int*, int*, int*, const char*)
{
    return -1;
}

void HdSetContrast(int, const char*) { }

int HdGetContrast(const char*)
{
    return -1;
}

int HdGetContrastRange(int*, int*, int*, const char*)
{
    return -1;
}

void HdSetSaturation(int, const char*) { }

int HdGetSaturation(const char*)
{
    return -1;
}

int HdGetSaturationRange(int*, int*, int*, const char*)
{
    return -1;
}

void HdSetChannelGain(int, int, int, const char*) { }

int HdGetChannelGain(int*, int*, int*, const char*)
{
    return -1;
}

int HdGetChannelGainRange(int*, int*, int*, const char*)
{
    return -1;
}

void HdSetMonochrome(bool, const char*) { }

int HdGetMonochrome(char*, const char*)
{
    return -1;
}

void HdSetColorEnhancement(int, const char*) { }

int HdGetColorEnhancement(char*, const char*)
{
    return -1;
}

int HdCalcWhiteBalance(int, int, const char*)
{
    return -1;
}

int HdGetWhiteBalance(char*, const char*)
{
    return -1;
}
