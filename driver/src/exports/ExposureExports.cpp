// Exposure and gain exports.
#include "Ostrelin.h"

#include "exports/ExportCall.h"

using namespace ostrelin;

int HdGetAnaloggainRange(int* min, int* max, int* step, const char* name)
{
    // For an unregistered name the export answers -1 and leaves min, max and step as the host left
    // them.
    return WithDevice(
        name, -1, [&](ICameraDevice& d) { return d.GetAnaloggainRange(min, max, step); });
}

int HdGetAnaloggain(const char* name)
{
    return WithDevice(name, -1, [](ICameraDevice& d) { return d.GetAnaloggain(); });
}

int HdSetAnaloggain(int gain, const char* name)
{
    return WithDevice(name, -1, [&](ICameraDevice& d) { return d.SetAnaloggain(gain); });
}

int HdGetExposureRange(float* min, float* max, float* step, const char* name)
{
    return WithDevice(
        name, -1, [&](ICameraDevice& d) { return d.GetExposureRange(min, max, step); });
}

float HdGetExposure(const char* name)
{
    // Because the unregistered value is -1.0f, Result is deduced as float, so the exposure is
    // returned without rounding to int.
    return WithDevice(name, -1.0f, [](ICameraDevice& d) { return d.GetExposure(); });
}

int HdSetExposure(float exposure, const char* name)
{
    return WithDevice(name, -1, [&](ICameraDevice& d) { return d.SetExposure(exposure); });
}

void HdSetAutoExposure(bool on, const char* name)
{
    // The void overload ignores an unregistered name, so the host gets no sign that the setting
    // went nowhere. HdSetAETarget below does the same.
    WithDevice(name, [&](ICameraDevice& d) { d.SetAutoExposure(on); });
}

int HdGetAutoExposure(char* on, const char* name)
{
    // `on` is written only when a device handles the call.
    return WithDevice(name, -1, [&](ICameraDevice& d) { return d.GetAutoExposure(on); });
}

void HdSetAETarget(int target, const char* name)
{
    WithDevice(name, [&](ICameraDevice& d) { d.SetAETarget(target); });
}

int HdGetAETarget(const char* name)
{
    return WithDevice(name, -1, [](ICameraDevice& d) { return d.GetAETarget(); });
}

int HdGetAETargetRange(int* min, int* max, int* step, const char* name)
{
    return WithDevice(
        name, -1, [&](ICameraDevice& d) { return d.GetAETargetRange(min, max, step); });
}
