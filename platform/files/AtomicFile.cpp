// Whole-file writes through a temporary file beside the target.
#include "platform/files/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {
namespace {

// Links followed from a target before giving up, as the kernel does for a path.
constexpr int kMaxLinkHops = 40;
// Room left in a file name for the temporary name's dot, random part and suffix.
constexpr std::size_t kMaxStem = 200;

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

} // namespace

bool MayFollowLink(const struct stat& link, const struct stat& folder, uid_t user)
{
    if (link.st_uid == user)
        return true;
    const bool othersMayWrite = folder.st_uid != user || (folder.st_mode & (S_IWGRP | S_IWOTH));
    return !othersMayWrite;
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
    // A hidden name that says whose it is; random, so nobody can set a trap under it
    // beforehand, and created exclusively, so a file or link already there is never opened.
    const std::string base = "." + std::string(stem.substr(0, kMaxStem)) + ".";
    for (int attempt = 0; attempt < 16; ++attempt) {
        char random[17];
        std::snprintf(
            random, sizeof random, "%016llx", static_cast<unsigned long long>(RandomBits()));
        const std::filesystem::path temp = folder / (base + random + ".tmp");
        // 0666: the umask gives the file the permissions of any other new file.
        const int fd
            = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            fd_ = fd;
            temp_ = temp;
            size_ = 0;
            error_.clear();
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
    const bool synced = ::fsync(fd_) == 0;
    const int syncError = errno;
    const bool closed = ::close(fd_) == 0;
    const int closeError = errno;
    fd_ = -1;
    if (!synced || !closed) {
        const int error = !synced ? syncError : closeError;
        Abandon();
        return Fail(error);
    }
    return true;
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
    temp_.clear();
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
            temp_.clear();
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
        temp_.clear();
    }
    target_.clear();
    size_ = 0;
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

} // namespace files
