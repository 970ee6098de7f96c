// Resolution and raw-format exports.
#include "Ostrelin.h"

#include "exports/ExportCall.h"

using namespace ostrelin;

int HdSetResolution(int index, const char* name)
{
    // The second argument of SetResolution is always 0 from this export.
    return WithDevice(name, -1, [&](ICameraDevice& d) { return d.SetResolution(index, 0); });
}

int HdGetResolution(const char* name)
{
    return WithDevice(name, -1, [](ICameraDevice& d) { return d.GetResolution(); });
}

int HdGetResolutionCount(const char* name)
{
    return WithDevice(name, -1, [](ICameraDevice& d) { return d.GetResolutionCount(); });
}

const char* HdGetResItemName(int index, const char* name)
{
    // The cast makes Result a const char*, so an unregistered name answers null rather than an
    // integer converted to a pointer.
    return WithDevice(name, static_cast<const char*>(nullptr),
        [&](ICameraDevice& d) { return d.GetResItemName(index); });
}

int HdGetResWidth(int index, const char* name)
{
    // An unregistered name answers -2 here, unlike the -1 used for the count and the current
    // index.
    return WithDevice(name, -2, [&](ICameraDevice& d) { return d.GetResWidth(index); });
}

int HdGetResHeight(int index, const char* name)
{
    return WithDevice(name, -2, [&](ICameraDevice& d) { return d.GetResHeight(index); });
}

int HdGetRawSize(int* width, int* height, const char* name)
{
    // When the name is unregistered, width and height keep whatever the host put in them.
    return WithDevice(name, -1, [&](ICameraDevice& d) { return d.GetRawSize(width, height); });
}

int HdGetRawDepth(const char* name)
{
    return WithDevice(name, -1, [](ICameraDevice& d) { return d.GetRawDepth(); });
}

int HdGetRawDepthState(char* state, const char* name)
{
    return WithDevice(name, -1, [&](ICameraDevice& d) { return d.GetRawDepthState(state); });
}

int HdSetRawDepth(int depth, const char* name)
{
    // `depth` is passed to the device unchecked, and the device's result is returned as it is.
    return WithDevice(name, -1, [&](ICameraDevice& d) { return d.SetRawDepth(depth); });
}
