// The parameter groups panel's look-ups.
#include "camera/ParamGroupRules.h"

#include <algorithm>

namespace camera {

int FindGroup(const std::vector<std::string>& names, int count, const std::string& name)
{
    // Clamping keeps the loop inside the vector: a negative count searches nothing and returns -1,
    // and a count of 9 over 3 names searches 3.
    const int usable = std::clamp(count, 0, int(names.size()));
    for (int i = 0; i < usable; ++i)
        if (names[std::size_t(i)] == name)
            return i;
    return -1;
}

int GroupLimit(int modelCode)
{
    // Model code 16 keeps 20 groups; every other code, including unknown ones, keeps 4.
    return modelCode == 16 ? 20 : 4;
}

int SelectedGroup(const std::vector<std::uint8_t>& ids, int count, std::uint8_t currentId)
{
    // Clamped as in FindGroup, so an id past the vector's end is never read; if ids repeat, the
    // first one wins.
    const int usable = std::clamp(count, 0, int(ids.size()));
    for (int i = 0; i < usable; ++i)
        if (ids[std::size_t(i)] == currentId)
            return i;
    return -1;
}

} // namespace camera
