// Sensor picture-setting exports.
#include "Ostrelin.h"

#include "exports/ExportCall.h"

using namespace ostrelin;

// Applies the manager's default configuration to the named device. WithDevice gets -1 beside the
// name, and the lambda yields SetDefaultConfiguration's own result.
int HdSetDefaultConfiguration(const char* name)
{
    return WithDevice(
        name, -1, [](ICameraDevice& d) { return CDeviceManager::SetDefaultConfiguration(d); });
}

// The setters call the WithDevice form that has no fallback value and return nothing, so the
// caller learns nothing back from them.
void HdSetGamma(int mode, const char* name)
{
    WithDevice(name, [&](ICameraDevice& d) { d.SetGamma(mode); });
}

int HdGetGamma(const char* name)
{
    return WithDevice(name, -1, [](ICameraDevice& d) { return d.GetGamma(); });
}

int HdGetGammaRange(int* min, int* max, int* step, const char* name)
{
    // min, max and step go to the device unchanged, with no null check at this level.
    return WithDevice(name, -1, [&](ICameraDevice& d) { return d.GetGammaRange(min, max, step); });
}

void HdSetContrast(int value, const char* name)
{
    WithDevice(name, [&](ICameraDevice& d) { d.SetContrast(value); });
}

int HdGetContrast(const char* name)
{
    return WithDevice(name, -1, [](ICameraDevice& d) { return d.GetContrast(); });
}

int HdGetContrastRange(int* min, int* max, int* step, const char* name)
{
    return WithDevice(
        name, -1, [&](ICameraDevice& d) { return d.GetContrastRange(min, max, step); });
}

void HdSetSaturation(int value, const char* name)
{
    WithDevice(name, [&](ICameraDevice& d) { d.SetSaturation(value); });
}

int HdGetSaturation(const char* name)
{
    return WithDevice(name, -1, [](ICameraDevice& d) { return d.GetSaturation(); });
}

int HdGetSaturationRange(int* min, int* max, int* step, const char* name)
{
    return WithDevice(
        name, -1, [&](ICameraDevice& d) { return d.GetSaturationRange(min, max, step); });
}

void HdSetChannelGain(int a, int b, int c, const char* name)
{
    WithDevice(name, [&](ICameraDevice& d) { d.SetChannelGain(a, b, c); });
}

int HdGetChannelGain(int* a, int* b, int* c, const char* name)
{
    return WithDevice(name, -1, [&](ICameraDevice& d) { return d.GetChannelGain(a, b, c); });
}

int HdGetChannelGainRange(int* min, int* max, int* step, const char* name)
{
    return WithDevice(
        name, -1, [&](ICameraDevice& d) { return d.GetChannelGainRange(min, max, step); });
}

void HdSetMonochrome(bool on, const char* name)
{
    WithDevice(name, [&](ICameraDevice& d) { d.SetMonochrome(on); });
}

// Reports through a char pointer while the setter takes a bool; the pointer is handed to the
// device as it is.
int HdGetMonochrome(char* on, const char* name)
{
    return WithDevice(name, -1, [&](ICameraDevice& d) { return d.GetMonochrome(on); });
}

void HdSetColorEnhancement(int value, const char* name)
{
    WithDevice(name, [&](ICameraDevice& d) { d.SetColorEnhancement(value); });
}

// The setter takes an int, but the getter reports through a char pointer, like HdGetMonochrome.
int HdGetColorEnhancement(char* on, const char* name)
{
    return WithDevice(name, -1, [&](ICameraDevice& d) { return d.GetColorEnhancement(on); });
}

// reserved1 and reserved2 are passed through to the device untouched.
int HdCalcWhiteBalance(int reserved1, int reserved2, const char* name)
{
    return WithDevice(
        name, -1, [&](ICameraDevice& d) { return d.CalcWhiteBalance(reserved1, reserved2); });
}

int HdGetWhiteBalance(char* running, const char* name)
{
    // Returns the device's own result, or whatever WithDevice yields with its -1.
    return WithDevice(name, -1, [&](ICameraDevice& d) { return d.GetWhiteBalance(running); });
}
