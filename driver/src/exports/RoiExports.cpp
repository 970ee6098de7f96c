// Region-of-interest exports.
#include "Ostrelin.h"

// No device is registered until the device manager arrives, so every export answers
// as for a name that no device bears: its unregistered-name result, out-parameters
// untouched, setters without a result doing nothing.

int HdSetRoi(int, int, int, int, const char*)
{
    return -1;
}

int HdGetRoi(int*, int*, int*, int*, const char*)
{
    return -1;
}

int HdSetRoiState(bool, const char*)
{
    return -1;
}

int HdGetRoiState(char*, const char*)
{
    return -1;
}
