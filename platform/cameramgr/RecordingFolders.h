// The folders recordings were started in, noted in a small file of the manager's, so that
// after a crash the next start finishes a cut recording wherever it was made, not only in
// the capture folder that start begins with. Qt-free; UI thread.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <vector>

class RecordingFolders
{
public:
    // Far more folders than one run records in; past it the oldest is forgotten.
    static constexpr std::size_t kMaxFolders = 32;

    // An empty path notes nothing.
    explicit RecordingFolders(std::filesystem::path file = {});

    // Notes `folder` (made absolute) as the newest, before a recording starts writing in it.
    // The file is replaced whole, so a crash leaves the record before or after the change.
    // False when it could not be noted (a folder whose name holds a line break cannot be).
    bool Add(const std::filesystem::path& folder);
    // The folders noted, newest first. A damaged file gives what can be read of it: lines
    // that are no absolute path are passed over.
    std::vector<std::filesystem::path> Folders() const;
    // Forgets every noted folder for which `keep` says no.
    bool Keep(const std::function<bool(const std::filesystem::path&)>& keep);

private:
    bool Write(const std::vector<std::filesystem::path>& folders) const;

    std::filesystem::path file_;
};
