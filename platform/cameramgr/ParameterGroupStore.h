// Keeps each camera's parameter groups in a settings file between runs. A camera is known
// by its device path; group names are values in the file, never keys or file names, so
// whatever the operator types is stored exactly as typed.
#pragma once

#include "platform/cameramgr/SimulatedCamera.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

// What went wrong with the groups' file, for the program to tell the user: the store runs
// under the manager's lock and on its threads, and shows nothing itself.
struct GroupFileNotice
{
    enum class Kind
    {
        // Damaged, unreadable or no regular file: its groups are missing, and it is kept
        // aside before groups are saved again (told once per store).
        Unreadable,
        // A save could not be written: the groups last only as long as the program.
        NotSaved,
    };
    Kind kind = Kind::Unreadable;
    std::filesystem::path file;
    friend bool operator==(const GroupFileNotice&, const GroupFileNotice&) = default;
};

// Thread-safe: loads come under the manager's lock, saves outside it.
class ParameterGroupStore
{
public:
    // More entries than any camera can hold; a larger count in the file is damage.
    static constexpr int kMaxStoredGroups = 64;
    // Far more than the groups of many cameras take; a larger file is not ours.
    static constexpr std::size_t kMaxFileBytes = 4u << 20;

    // An empty path keeps nothing: loads find no groups and saves succeed.
    explicit ParameterGroupStore(std::filesystem::path file = {});
    ParameterGroupStore(const ParameterGroupStore&) = delete;
    ParameterGroupStore& operator=(const ParameterGroupStore&) = delete;

    // "camera-groups.ini" in the program's configuration folder.
    static std::filesystem::path DefaultFile();

    // The groups kept for the camera, as stored (what can be read of a damaged file); the
    // camera checks them on restore. A file in a folder that is not the user's own
    // (files::IsOwnFolder) holds none, and a save there is not written.
    std::vector<ParameterGroup> Load(const std::string& devicePath) const;
    // Replaces what is kept for the camera; false when the file could not be written. A
    // damaged or unreadable file is first kept aside as "<file>.bak" (or .bak2, ...), never
    // written over; a folder in its place is left alone and nothing is saved.
    bool Save(const std::string& devicePath, const std::vector<ParameterGroup>& groups) const;

    // The notices since the last call, oldest first.
    std::vector<GroupFileNotice> TakeNotices();

private:
    // Called with the lock held.
    void MarkUnreadable() const;
    bool NotSaved() const;

    const std::filesystem::path file_;
    // What loads and saves report, not what the store keeps: changed by const calls too.
    mutable std::mutex mutex_;
    mutable bool told_ = false;
    mutable std::vector<GroupFileNotice> notices_;
};
