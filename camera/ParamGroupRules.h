// How the parameter groups panel finds a group by the name the operator typed, how many
// groups a camera may hold, and which group the combo box shows as the camera's own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace camera {

// The index of the first of the record's `count` names equal to `name` byte for byte
// (so letter case counts), or -1. A count beyond the names the record holds is damage,
// not more groups.
int FindGroup(const std::vector<std::string>& names, int count, const std::string& name);

// How many groups the camera of this model keeps.
int GroupLimit(int modelCode);

// The index of the first group whose id is `currentId`, or -1 for no selection.
int SelectedGroup(const std::vector<std::uint8_t>& ids, int count, std::uint8_t currentId);

} // namespace camera
