// Files written under a fresh temporary name beside where they go and put in place whole,
// so a reader never sees half a file and a failed write leaves nothing behind (Qt-free).
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>
#include <vector>

namespace files {

// One file being written. The temporary file is created with O_EXCL and never through a
// link, under a name nobody can guess that carries the program's mark, with mode 0666 so the umask
// decides, as for any new file, and is locked (flock) while it is written. Until Commit the target
// is untouched; an object destroyed uncommitted removes its temporary file. The first file started
// in a folder removes the stale temporary files there (RemoveStaleTemporaries), after noting the
// folder where NoteFoldersBeforeWriting says. Not for sharing between threads; objects in
// different threads are independent.
class AtomicFile
{
public:
    AtomicFile() = default;
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Starts a file that Commit puts at `target`, replacing what is there. A symbolic link
    // at `target` stays: the file it leads to is the one replaced. False when the target is
    // a folder or another kind of special file, or its folder takes no new file, and
    // (EACCES) when the way there passes a link that MayFollowLink refuses.
    bool Begin(const std::filesystem::path& target);
    // Starts a file that gets its name only at CommitNew, in `folder`; `tag` goes into the
    // temporary name, so a leftover of a crash can be told by it.
    bool BeginIn(const std::filesystem::path& folder, std::string_view tag = "new");

    bool Write(std::span<const std::uint8_t> bytes);
    bool Write(std::string_view bytes);
    // Overwrites bytes already written (headers patched at the end).
    bool WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    // Bytes written by Write so far.
    std::uint64_t Size() const { return size_; }
    // The open temporary file, for a library that writes through a descriptor (give it a
    // dup: the descriptor stays this object's). -1 when nothing is open.
    int Descriptor() const { return fd_; }
    const std::filesystem::path& TemporaryPath() const { return temp_; }

    // Puts the file at the target given to Begin. A file replaced there keeps its
    // permissions (and its owner and group where the process may set them). The data reach
    // the disk before the name changes, and the folder is synced after.
    bool Commit();
    // Gives the file the first name candidate(0), candidate(1), ... that does not exist
    // yet (an empty path gives up); an existing file is never replaced. Returns the name.
    std::optional<std::filesystem::path> CommitNew(
        const std::function<std::filesystem::path(int)>& candidate);
    // Removes the temporary file; the target is left as it was.
    void Abandon();

    // Why the last call failed.
    std::error_code Error() const { return error_; }

private:
    bool Create(const std::filesystem::path& folder, std::string_view stem);
    bool Fail(int error);
    // Syncs the data; a failure abandons the file.
    bool Flush();
    // Closes the file once it has its name.
    void CloseNamed();
    // The temporary file is gone or has become the target.
    void ForgetTemporary();

    int fd_ = -1;
    std::filesystem::path temp_;
    std::filesystem::path target_; // links resolved; empty for BeginIn
    std::uint64_t size_ = 0;
    std::error_code error_;
    std::uint64_t device_ = 0; // the temporary file's, while it is ours
    std::uint64_t inode_ = 0;
};

// Whether a save follows a symbolic link on its way to the file it replaces, given the
// link's and its folder's status and the saving user: always a link of the user's own and
// any link in a folder only the user may write in; never someone else's link in a folder
// that others may write in (group or world writable, or owned by someone else, sticky or
// not): that link may have been planted to make the save replace a file of the user's.
bool MayFollowLink(const struct stat& link, const struct stat& folder, uid_t user);

// The stem (the target's name, or BeginIn's tag) of a temporary file's name as AtomicFile
// names them, ".<stem>.quillmoor-<16 hex digits>.tmp"; nothing for any other name, among
// them the ".<name>.<hex>.tmp" that other programs (and this one's earlier versions) leave.
std::optional<std::string_view> TemporaryStem(std::string_view name);

// Whether `file` (by device and inode) is a temporary file that an AtomicFile of this
// process is writing now. Another process's writer is told by its lock instead: a lock
// taken by this process through another descriptor may not conflict with it on every file
// system.
bool IsBeingWritten(const struct stat& file);

// A temporary file left in a folder is stale once nothing has been written to it for this
// long and no writer holds it.
inline constexpr std::chrono::seconds kStaleTemporaryAge {60};

// Removes the temporary files that writers killed before they finished left in `folder`:
// regular files that TemporaryStem takes for ours, owned by this user, unchanged for
// kStaleTemporaryAge and held by no live writer (of this process or, through the lock, of
// another). A recording's temporary (".<name>.avi.quillmoor-<hex>.tmp") stays whatever its
// age: the recording recovery finishes it. Files of the same shape without the program's
// mark are never removed: nothing tells one of another program from a leftover of this
// program's earlier naming. Returns what was removed; `left`, when given, says whether
// temporary files of ours stay that a later sweep may remove (too young, held by a writer,
// or not removable now).
std::vector<std::filesystem::path> RemoveStaleTemporaries(
    const std::filesystem::path& folder, bool* left = nullptr);

class NotedFolders;

// While `notes` is set, the first file this process starts in a folder first notes the folder
// there, durably, before its temporary file exists: a run killed at any point after leaves
// the folder noted, and the next start sweeps it (RemoveStaleTemporaries(NotedFolders&)),
// wherever it wrote. Each folder is noted once per process and list, and one that could not
// be noted is tried again at its next file; the list's own file is not noted. Null (the
// default) notes nothing. Borrowed: set null before the list goes. Any thread.
void NoteFoldersBeforeWriting(NotedFolders* notes);

// The names a new file takes in turn while they are taken: `wanted` for n = 0, then its
// file name's part before the last '.' followed by "_1", "_2", ... and the extension
// ("%s_%d%s"). Empty for n > 0 when the file name has no extension to number before (a '.'
// of a folder is none).
std::filesystem::path NumberedName(const std::filesystem::path& wanted, int n);

// Writes `bytes` as the whole content of `target` through an AtomicFile.
bool WriteFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
    std::error_code* error = nullptr);
bool WriteFileAtomically(
    const std::filesystem::path& target, std::string_view bytes, std::error_code* error = nullptr);

// Writes `bytes` as a new file: whole under a temporary name beside `wanted`, then given
// `wanted`, or the first of its NumberedName names free at that moment, so that no file is
// replaced and no name ever holds part of the bytes. Returns the name given; none on
// failure, which leaves nothing behind.
std::optional<std::filesystem::path> WriteNewFile(
    const std::filesystem::path& wanted, std::span<const std::uint8_t> bytes);

// Keeps a file that is about to be written over as it is: renames it to the first free
// name of `file` + suffix, then + suffix + "2", "3", ..., never replacing anything. Returns
// the name it got; none when it could not be moved (the reason in `error`).
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& file,
    std::string_view suffix = ".bak", std::error_code* error = nullptr);

} // namespace files
