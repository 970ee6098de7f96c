// A short list of folders noted in a small file of the program's, so that after a crash the
// next start finds what the killed run left wherever it wrote: the folders recordings were
// started in, the folders any file was written in. Qt-free; the calls on one list are made
// one at a time (the UI thread, or under the lock of whoever shares it).
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <vector>

namespace files {

class NotedFolders
{
public:
    // Far more folders than one run writes in; past it the oldest is forgotten.
    static constexpr std::size_t kMaxFolders = 32;

    // An empty path notes nothing; a file in a folder that is not the user's own (one that
    // another user owns or that every user may write) is left alone: nothing is noted in it
    // and nothing it lists is given out.
    explicit NotedFolders(std::filesystem::path file = {});

    // Notes `folder` (made absolute) as the newest, before anything is written in it.
    // The file is replaced whole, so a crash leaves the record before or after the change.
    // False when it could not be noted (a folder whose name holds a line break cannot be).
    bool Add(const std::filesystem::path& folder);
    // The folders noted, newest first. A damaged file gives what can be read of it: lines
    // that are no absolute path are passed over.
    std::vector<std::filesystem::path> Folders() const;
    // Forgets every noted folder for which `keep` says no.
    bool Keep(const std::function<bool(const std::filesystem::path&)>& keep);

private:
    // The record is kept only in a folder of the user's own (IsOwnFolder): one found
    // anywhere else is neither read nor written.
    bool InOwnFolder() const;
    bool Write(const std::vector<std::filesystem::path>& folders) const;

    std::filesystem::path file_;
};

// The start's clean-up of what killed writers left: removes the stale temporary files in
// every folder `noted` holds (RemoveStaleTemporaries), and forgets a folder once no
// temporary file of ours is left in it, or when it no longer exists. A folder that keeps
// one (too young yet to be taken for stale, or held by a live writer) stays noted for a
// later start. Returns what was removed.
std::vector<std::filesystem::path> RemoveStaleTemporaries(NotedFolders& noted);

} // namespace files
