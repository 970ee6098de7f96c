// Configuration-slot exports; the manager adds its configuration prefix.
#include "Ostrelin.h"

#include "exports/ExportCall.h"

using namespace ostrelin;

int HdGetCurrentConfiguration(const char* name)
{
    // FindDevice also fills in the manager's configuration prefix, and it is passed through
    // unchanged. An unregistered name answers HD_NO_DEVICE rather than the -1 used by most other
    // exports.
    return WithDeviceAndPrefix(name, [](ICameraDevice& d, const std::string& prefix) {
        return d.GetCurrentConfiguration(prefix);
    });
}

int HdSaveConfiguration(int slot, const char* name)
{
    // `slot` reaches the device unchecked, so any range rule on slots belongs to the device.
    return WithDeviceAndPrefix(name, [&](ICameraDevice& d, const std::string& prefix) {
        return d.SaveConfiguration(slot, prefix);
    });
}

int HdLoadConfiguration(int slot, const char* name)
{
    return WithDeviceAndPrefix(name, [&](ICameraDevice& d, const std::string& prefix) {
        return d.LoadConfiguration(slot, prefix);
    });
}
