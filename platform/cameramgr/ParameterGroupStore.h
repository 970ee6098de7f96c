// Keeps each camera's parameter groups in a settings file between runs. A camera is known
// by its device path; group names are values in the file, never keys or file names, so
// whatever the operator types is stored exactly as typed.
#pragma once

#include "platform/cameramgr/SimulatedCamera.h"

#include <filesystem>
#include <string>
#include <vector>

class ParameterGroupStore
{
public:
    // More entries than any camera can hold; a larger count in the file is damage.
    static constexpr int kMaxStoredGroups = 64;

    // An empty path keeps nothing: loads find no groups and saves succeed.
    explicit ParameterGroupStore(std::filesystem::path file = {});

    // "camera-groups.ini" in the program's configuration folder.
    static std::filesystem::path DefaultFile();

    // The groups kept for the camera, as stored; the camera checks them on restore.
    std::vector<ParameterGroup> Load(const std::string& devicePath) const;
    // Replaces what is kept for the camera; false when the file could not be written.
    bool Save(const std::string& devicePath, const std::vector<ParameterGroup>& groups) const;

private:
    std::filesystem::path file_;
};
