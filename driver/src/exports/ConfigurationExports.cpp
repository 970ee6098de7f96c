// Configuration-slot exports.
#include "Ostrelin.h"

// No device is registered until the device manager arrives, so every export answers
// as for a name that no device bears: its unregistered-name result, out-parameters
// untouched, setters without a result doing nothing.

int HdGetCurrentConfiguration(const char*)
{
    return -1;
}

int HdSaveConfiguration(int, const char*)
{
    return -1;
}

int HdLoadConfiguration(int, const char*)
{
    return -1;
}
