// Software image-pipeline setting exports.
#include "Ostrelin.h"

#include "exports/ExportCall.h"

using namespace ostrelin;

// This goes through the void overload, so an unregistered name is dropped without a result. The
// same holds for the gamma, histogram and flat-field setters in this file.
void HdSetFlip(int flags, const char* name)
{
    WithDevice(name, [&](ICameraDevice& d) { d.SetFlip(flags); });
}

int HdGetFlip(const char* name)
{
    return WithDevice(name, -1, [](ICameraDevice& d) { return d.GetFlip(); });
}

// `channel` is passed through unchecked, so the device decides what an out-of-range channel does.
void HdSetGammaEx(int gamma, int channel, const char* name)
{
    WithDevice(name, [&](ICameraDevice& d) { d.SetGammaEx(gamma, channel); });
}

// The export answers -1 for an unregistered name, which a host may not be able to tell apart from
// a gamma value if -1 is in range.
int HdGetGammaEx(int channel, const char* name)
{
    return WithDevice(name, -1, [&](ICameraDevice& d) { return d.GetGammaEx(channel); });
}

int HdGetGammaRangeEx(int* min, int* max, int* step, int channel, const char* name)
{
    return WithDevice(
        name, -1, [&](ICameraDevice& d) { return d.GetGammaRangeEx(min, max, step, channel); });
}

// Unlike the other pipeline setters, stretch returns the device's result, so a rejected setting
// reaches the host.
int HdSetStretchEx(int low, int high, bool automatic, int channel, const char* name)
{
    return WithDevice(
        name, -1, [&](ICameraDevice& d) { return d.SetStretchEx(low, high, automatic, channel); });
}

int HdGetStretchEx(int* low, int* high, char* automatic, int channel, const char* name)
{
    // `automatic` is a char pointer because the host interface passes flags that way.
    return WithDevice(
        name, -1, [&](ICameraDevice& d) { return d.GetStretchEx(low, high, automatic, channel); });
}

int HdGetStretchRangeEx(int* min, int* max, int* step, int channel, const char* name)
{
    return WithDevice(
        name, -1, [&](ICameraDevice& d) { return d.GetStretchRangeEx(min, max, step, channel); });
}

void HdSetHistogramState(bool on, const char* name)
{
    WithDevice(name, [&](ICameraDevice& d) { d.SetHistogramState(on); });
}

int HdGetHistogramState(char* on, const char* name)
{
    return WithDevice(name, -1, [&](ICameraDevice& d) { return d.GetHistogramState(on); });
}

void HdSetFlatfieldState(bool on, const char* name)
{
    WithDevice(name, [&](ICameraDevice& d) { d.SetFlatfieldState(on); });
}

int HdGetFlatfieldState(char* on, const char* name)
{
    return WithDevice(name, -1, [&](ICameraDevice& d) { return d.GetFlatfieldState(on); });
}

// `image` and `flag` go to the device unchanged, under the same lock that serialises it with
// decoding.
int HdCalcFlatfield(HdImageHeader* image, bool flag, const char* name)
{
    return WithDevice(name, -1, [&](ICameraDevice& d) { return d.CalcFlatfield(image, flag); });
}
