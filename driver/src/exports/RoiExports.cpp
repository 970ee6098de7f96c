// Region-of-interest exports.
#include "Ostrelin.h"

#include "exports/ExportCall.h"

using namespace ostrelin;

int HdSetRoi(int x, int y, int width, int height, const char* name)
{
    // The region goes to the device as given, and any clamping to the resolution happens there.
    return WithDevice(name, -1, [&](ICameraDevice& d) { return d.SetRoi(x, y, width, height); });
}

int HdGetRoi(int* x, int* y, int* width, int* height, const char* name)
{
    // All four out-parameters stay unwritten for an unregistered name, which answers -1.
    return WithDevice(name, -1, [&](ICameraDevice& d) { return d.GetRoi(x, y, width, height); });
}

int HdSetRoiState(bool on, const char* name)
{
    return WithDevice(name, -1, [&](ICameraDevice& d) { return d.SetRoiState(on); });
}

int HdGetRoiState(char* on, const char* name)
{
    return WithDevice(name, -1, [&](ICameraDevice& d) { return d.GetRoiState(on); });
}
