// Whole-file writes through a temporary file beside the target.
#include "platform/files/AtomicFile.h"

#include "platform/files/NotedFolders.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {
namespace {

// Links followed from a target before giving up, as the kernel does for a path.
constexpr int kMaxLinkHops = 40;
// Room left in a file name for the temporary name's dot, mark, random part and suffix.
constexpr std::size_t kMaxStem = 200;
// A temporary file's name: "." + stem + kMark + kRandomDigits hex digits + kSuffix. The mark
// is the program's own: other programs leave hidden ".<name>.<hex>.tmp" files too, and only
// ours may be swept or recovered.
constexpr std::string_view kMark = ".quillmoor-";
constexpr std::size_t kRandomDigits = 16;
constexpr std::string_view kSuffix = ".tmp";

using Clock = std::chrono::system_clock;

// The temporary files this process is writing now, by device and inode: the lock that
// tells another process so does not tell this one (a network file system may emulate it
// per process).
std::mutex g_liveMutex;
std::set<std::pair<std::uint64_t, std::uint64_t>> g_live; // guarded by g_liveMutex

// Folders swept by a save, with when another sweep there may find more (max: never).
std::mutex g_sweptMutex;
std::map<std::filesystem::path, Clock::time_point> g_swept; // guarded by g_sweptMutex

// The record of the folders files are written in, and the folders this process has noted in
// it. The lock is held while a folder is noted: the record is read, changed and written
// whole, and files are started on any thread.
std::mutex g_notesMutex;
NotedFolders* g_notes = nullptr; // guarded by g_notesMutex
std::set<std::filesystem::path> g_noted; // guarded by g_notesMutex
// Set while this thread notes a folder: the record's own file is written through here too,
// and noting its folder would wait on the lock this thread holds.
thread_local bool t_noting = false;

std::filesystem::path FolderOf(const std::filesystem::path& path)
{
    const std::filesystem::path folder = path.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// The file a save to `target` replaces. A link there is followed (a relative one from the
// link's own folder), so that the link survives and still leads to the saved file. 0, or
// the error: a folder or a special file is not replaced by a regular one, and a link that
// may have been planted is not followed (EACCES, as the kernel answers for a link it does
// not follow in a shared folder).
int Resolve(const std::filesystem::path& target, std::filesystem::path& out)
{
    std::filesystem::path path = target;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st
        { };
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno != ENOENT)
                return errno;
            out = path; // a new file, or the missing file a dangling link names
            return 0;
        }
        if (S_ISREG(st.st_mode)) {
            out = path;
            return 0;
        }
        if (!S_ISLNK(st.st_mode))
            return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        struct stat folder
        { };
        if (::stat(FolderOf(path).c_str(), &folder) != 0)
            return errno;
        if (!MayFollowLink(st, folder, ::geteuid()))
            return EACCES;
        std::error_code ec;
        const std::filesystem::path link = std::filesystem::read_symlink(path, ec);
        if (ec)
            return ec.value();
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    return ELOOP;
}

std::uint64_t RandomBits()
{
    std::uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, 0) == ssize_t(sizeof bits))
        return bits;
    // No entropy to be had: still distinct per call and per process, and O_EXCL keeps a
    // guessed name from doing harm; it can only make the attempt fail.
    static std::uint64_t counter = 0;
    return (std::uint64_t(::getpid()) << 32) ^ (++counter * 0x9E3779B97F4A7C15ull)
        ^ std::uint64_t(reinterpret_cast<std::uintptr_t>(&bits));
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size, off_t offset, bool positioned)
{
    while (size > 0) {
        const ssize_t n = positioned ? ::pwrite(fd, data, size, offset) : ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= std::size_t(n);
        offset += n;
    }
    return true;
}

// Makes a rename or link in the folder durable. Best effort: the file is in place by now,
// and some file systems cannot sync a folder at all.
void SyncFolder(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Moves `from` to `to` unless `to` exists (errno EEXIST then).
bool PlaceWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    // File systems without the no-replace rename (network ones) mostly still refuse to link
    // over an existing name.
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    ::unlink(from.c_str());
    return true;
}

bool IsLowerHex(std::string_view text)
{
    return std::all_of(text.begin(), text.end(),
        [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A recording's frames stay in its temporary file until the recording recovery finishes it.
bool IsRecordingStem(std::string_view stem)
{
    constexpr std::string_view kVideo = ".avi";
    return stem.size() >= kVideo.size()
        && std::equal(kVideo.begin(), kVideo.end(), stem.end() - kVideo.size(),
            [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? char(b - 'A' + 'a') : b); });
}

Clock::time_point ModifiedAt(const struct stat& st)
{
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(
        std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
}

struct Sweep
{
    std::vector<std::filesystem::path> removed;
    // Temporary files of ours stay that a later sweep may remove.
    bool left = false;
    // When the youngest temporary left for its age becomes stale.
    std::optional<Clock::time_point> retryAt;
};

// Decides on one entry of the open folder `dir`; the entry is opened without following a
// link or waiting for a pipe, and removed only while it is still the file that was judged.
void SweepEntry(int dir, const std::filesystem::path& folder, const char* name,
    Clock::time_point now, Sweep& sweep)
{
    const std::optional<std::string_view> stem = TemporaryStem(name);
    if (!stem || IsRecordingStem(*stem))
        return;
    const int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st
    { };
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
        bool removed = false;
        if (!IsBeingWritten(st)) {
            const Clock::time_point staleAt = ModifiedAt(st) + kStaleTemporaryAge;
            if (now < staleAt) {
                sweep.retryAt = std::min(sweep.retryAt.value_or(staleAt), staleAt);
            } else if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                struct stat named
                { };
                removed = ::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0
                    && named.st_dev == st.st_dev && named.st_ino == st.st_ino
                    && ::unlinkat(dir, name, 0) == 0;
                if (removed)
                    sweep.removed.push_back(folder / name);
            }
        }
        // Young, held by a writer or not removable now: a later sweep may still find it
        // stale.
        sweep.left = sweep.left || !removed;
    }
    ::close(fd);
}

Sweep SweepFolder(const std::filesystem::path& folder)
{
    Sweep sweep;
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return sweep;
    const int listed = ::dup(dir);
    DIR* entries = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!entries) {
        if (listed >= 0)
            ::close(listed);
        ::close(dir);
        return sweep;
    }
    const Clock::time_point now = Clock::now();
    while (const dirent* entry = ::readdir(entries))
        SweepEntry(dir, folder, entry->d_name, now, sweep);
    ::closedir(entries);
    ::close(dir);
    return sweep;
}

// The first save into a folder sweeps it, and a later one again once a temporary that was
// too young to go has aged.
void SweepBeforeFirstSave(const std::filesystem::path& folder)
{
    const std::filesystem::path key = folder.lexically_normal();
    {
        std::lock_guard lock(g_sweptMutex);
        const auto found = g_swept.find(key);
        if (found != g_swept.end() && Clock::now() < found->second)
            return;
        g_swept[key] = Clock::time_point::max();
    }
    const Sweep sweep = SweepFolder(folder);
    if (sweep.retryAt) {
        std::lock_guard lock(g_sweptMutex);
        g_swept[key] = *sweep.retryAt;
    }
}

// Notes `folder` in the record of written folders before the first file of this process
// goes there, so that a kill from the moment its temporary file exists leaves it noted.
void NoteFolder(const std::filesystem::path& folder)
{
    if (t_noting)
        return;
    std::error_code error;
    std::filesystem::path key = std::filesystem::absolute(folder, error).lexically_normal();
    if (error)
        return;
    if (!key.has_filename() && key != key.root_path())
        key = key.parent_path();
    std::lock_guard lock(g_notesMutex);
    // Once per folder and process: a sequence of captures writes the record once.
    if (!g_notes || g_noted.contains(key))
        return;
    t_noting = true;
    const bool noted = g_notes->Add(key);
    t_noting = false;
    // A folder that could not be noted now is tried again at its next file; the file
    // itself is written all the same.
    if (noted)
        g_noted.insert(key);
}

} // namespace

void NoteFoldersBeforeWriting(NotedFolders* notes)
{
    std::lock_guard lock(g_notesMutex);
    g_notes = notes;
    g_noted.clear();
}

std::optional<std::string_view> TemporaryStem(std::string_view name)
{
    const std::size_t fixed = 1 + kMark.size() + kRandomDigits + kSuffix.size();
    if (name.size() < fixed || name.front() != '.' || !name.ends_with(kSuffix))
        return std::nullopt;
    const std::string_view random
        = name.substr(name.size() - kSuffix.size() - kRandomDigits, kRandomDigits);
    if (!IsLowerHex(random) || name.substr(name.size() - fixed + 1, kMark.size()) != kMark)
        return std::nullopt;
    return name.substr(1, name.size() - fixed);
}

bool IsBeingWritten(const struct stat& file)
{
    std::lock_guard lock(g_liveMutex);
    return g_live.contains({std::uint64_t(file.st_dev), std::uint64_t(file.st_ino)});
}

bool MayFollowLink(const struct stat& link, const struct stat& folder, uid_t user)
{
    if (link.st_uid == user)
        return true;
    const bool othersMayWrite = folder.st_uid != user || (folder.st_mode & (S_IWGRP | S_IWOTH));
    return !othersMayWrite;
}

std::vector<std::filesystem::path> RemoveStaleTemporaries(
    const std::filesystem::path& folder, bool* left)
{
    Sweep sweep = SweepFolder(folder.empty() ? std::filesystem::path(".") : folder);
    if (left)
        *left = sweep.left;
    return std::move(sweep.removed);
}

AtomicFile::~AtomicFile()
{
    Abandon();
}

bool AtomicFile::Fail(int error)
{
    error_ = std::error_code(error, std::generic_category());
    return false;
}

bool AtomicFile::Begin(const std::filesystem::path& target)
{
    Abandon();
    if (target.empty() || !target.has_filename())
        return Fail(EISDIR);
    std::filesystem::path resolved;
    if (const int error = Resolve(target, resolved))
        return Fail(error);
    if (!Create(FolderOf(resolved), resolved.filename().native()))
        return false;
    target_ = std::move(resolved);
    return true;
}

bool AtomicFile::BeginIn(const std::filesystem::path& folder, std::string_view tag)
{
    Abandon();
    return Create(folder.empty() ? std::filesystem::path(".") : folder, tag);
}

bool AtomicFile::Create(const std::filesystem::path& folder, std::string_view stem)
{
    NoteFolder(folder);
    SweepBeforeFirstSave(folder);
    // A hidden name that says whose it is; random, so nobody can set a trap under it
    // beforehand, and created exclusively, so a file or link already there is never opened.
    const std::string base = "." + std::string(stem.substr(0, kMaxStem)) + std::string(kMark);
    for (int attempt = 0; attempt < 16; ++attempt) {
        char random[17];
        std::snprintf(
            random, sizeof random, "%016llx", static_cast<unsigned long long>(RandomBits()));
        const std::filesystem::path temp = folder / (base + random + std::string(kSuffix));
        // 0666: the umask gives the file the permissions of any other new file.
        const int fd
            = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            fd_ = fd;
            temp_ = temp;
            size_ = 0;
            error_.clear();
            // Held until the file is closed, so a sweep of another process leaves it; a
            // file system without locks still has the sweep's age rule.
            ::flock(fd, LOCK_EX | LOCK_NB);
            struct stat st
            { };
            if (::fstat(fd, &st) == 0) {
                device_ = std::uint64_t(st.st_dev);
                inode_ = std::uint64_t(st.st_ino);
                std::lock_guard lock(g_liveMutex);
                g_live.insert({device_, inode_});
            }
            return true;
        }
        if (errno != EEXIST)
            return Fail(errno);
    }
    return Fail(EEXIST);
}

bool AtomicFile::Write(std::span<const std::uint8_t> bytes)
{
    if (fd_ < 0)
        return Fail(EBADF);
    if (!WriteAll(fd_, bytes.data(), bytes.size(), 0, false))
        return Fail(errno);
    size_ += bytes.size();
    return true;
}

bool AtomicFile::Write(std::string_view bytes)
{
    return Write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

bool AtomicFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes)
{
    if (fd_ < 0)
        return Fail(EBADF);
    if (offset > size_ || bytes.size() > size_ - offset)
        return Fail(EINVAL);
    if (!WriteAll(fd_, bytes.data(), bytes.size(), off_t(offset), true))
        return Fail(errno);
    return true;
}

bool AtomicFile::Flush()
{
    if (::fsync(fd_) != 0) {
        const int error = errno;
        Abandon();
        return Fail(error);
    }
    return true;
}

void AtomicFile::CloseNamed()
{
    // The data reached the disk with the fsync, so a late error of the close costs nothing.
    // Closed only now: the lock goes with the descriptor, and until the file has its name a
    // sweep or a recovery must find its temporary held.
    ::close(fd_);
    fd_ = -1;
}

bool AtomicFile::Commit()
{
    if (fd_ < 0 || target_.empty())
        return Fail(EBADF);
    struct stat st
    { };
    if (::lstat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        // Saving over a file is no reason to show it to more people, or to fewer. The owner
        // first: a change of owner may clear bits that the mode then sets again.
        if (::fchown(fd_, st.st_uid, st.st_gid) != 0 && ::fchown(fd_, uid_t(-1), st.st_gid) != 0) {
            // Neither is ours to give: the file becomes ours, as any file we create.
        }
        if (::fchmod(fd_, st.st_mode & 0777) != 0) {
            const int error = errno;
            Abandon();
            return Fail(error);
        }
    }
    if (!Flush())
        return false;
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        const int error = errno;
        Abandon();
        return Fail(error);
    }
    CloseNamed();
    ForgetTemporary();
    SyncFolder(FolderOf(target_));
    return true;
}

std::optional<std::filesystem::path> AtomicFile::CommitNew(
    const std::function<std::filesystem::path(int)>& candidate)
{
    if (fd_ < 0) {
        Fail(EBADF);
        return std::nullopt;
    }
    if (!Flush())
        return std::nullopt;
    int error = EEXIST;
    for (int i = 0;; ++i) {
        const std::filesystem::path name = candidate(i);
        if (name.empty())
            break;
        if (PlaceWithoutReplacing(temp_, name)) {
            CloseNamed();
            ForgetTemporary();
            SyncFolder(FolderOf(name));
            return name;
        }
        error = errno;
        if (error != EEXIST)
            break;
    }
    Abandon();
    Fail(error);
    return std::nullopt;
}

void AtomicFile::Abandon()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        ForgetTemporary();
    }
    target_.clear();
    size_ = 0;
}

void AtomicFile::ForgetTemporary()
{
    temp_.clear();
    if (inode_ != 0 || device_ != 0) {
        std::lock_guard lock(g_liveMutex);
        g_live.erase({device_, inode_});
    }
    device_ = 0;
    inode_ = 0;
}

std::filesystem::path NumberedName(const std::filesystem::path& wanted, int n)
{
    if (n == 0)
        return wanted;
    const std::filesystem::path name = wanted.filename();
    if (!name.has_extension())
        return {};
    return wanted.parent_path()
        / (name.stem().native() + "_" + std::to_string(n) + name.extension().native());
}

bool WriteFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
    std::error_code* error)
{
    AtomicFile file;
    const bool ok = file.Begin(target) && file.Write(bytes) && file.Commit();
    if (!ok && error)
        *error = file.Error();
    return ok;
}

bool WriteFileAtomically(
    const std::filesystem::path& target, std::string_view bytes, std::error_code* error)
{
    return WriteFileAtomically(target,
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), error);
}

std::optional<std::filesystem::path> WriteNewFile(
    const std::filesystem::path& wanted, std::span<const std::uint8_t> bytes)
{
    AtomicFile file;
    if (!file.BeginIn(wanted.parent_path(), wanted.filename().native()) || !file.Write(bytes))
        return std::nullopt;
    return file.CommitNew([&wanted](int n) { return NumberedName(wanted, n); });
}

std::optional<std::filesystem::path> MoveAside(
    const std::filesystem::path& file, std::string_view suffix, std::error_code* error)
{
    // Bounded: a folder full of earlier copies is no reason to loop for long.
    constexpr int kMaxCopies = 1000;
    int failure = EEXIST;
    for (int copy = 1; copy <= kMaxCopies && failure == EEXIST; ++copy) {
        std::filesystem::path aside = file;
        aside += std::string(suffix) + (copy == 1 ? std::string() : std::to_string(copy));
        if (PlaceWithoutReplacing(file, aside))
            return aside;
        failure = errno;
    }
    if (error)
        *error = std::error_code(failure, std::generic_category());
    return std::nullopt;
}

} // namespace files
