// Configuration-slot exports; the manager adds its configuration prefix.
#include "Ostrelin.h"

#include "exports/ExportCall.h"

using namespace ostrelin;

int HdGetCurrentConfiguration(const char* name)
{
    return WithNamedManager(name,
        [&](CDeviceManager& m, const std::string& n) { return m.GetCurrentConfiguration(n); });
}

int HdSaveConfiguration(int slot, const char* name)
{
    return WithNamedManager(name,
        [&](CDeviceManager& m, const std::string& n) { return m.SaveConfiguration(slot, n); });
}

int HdLoadConfiguration(int slot, const char* name)
{
    return WithNamedManager(name,
        [&](CDeviceManager& m, const std::string& n) { return m.LoadConfiguration(slot, n); });
}
