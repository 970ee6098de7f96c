// Real write failures without privileges: a file size limit, past which the kernel refuses
// writes (EFBIG) as a full disk refuses them (ENOSPC), a folder in which no file can be
// created, and an existing folder made read-only even for root.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace test_support {

// While alive, no file of the process grows past `bytes`: a write that would is cut short at
// the limit, and the next one fails with EFBIG. The limit is the whole process's, so other
// threads' writes meet it too; nothing that starts meanwhile (a child process) should write.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit(std::uint64_t bytes)
        // Past the limit the kernel would otherwise end the process with SIGXFSZ.
        : previousHandler_(std::signal(SIGXFSZ, SIG_IGN))
    {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = rlim_t(bytes);
        active_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~ScopedFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

    bool Active() const { return active_; }

private:
    void (*previousHandler_)(int);
    rlimit previous_ {};
    bool active_ = false;
};

// A folder inside `parent` in which no file can be created, and the error number a creation
// there meets. A user gets a folder without write permission, as "chmod a-w" leaves it; root
// ignores permissions, so root gets a folder path under a regular file.
class UnwritableFolder
{
public:
    explicit UnwritableFolder(const std::filesystem::path& parent)
    {
        if (::geteuid() == 0) {
            std::ofstream(parent / "plain") << "a file, not a folder";
            path_ = parent / "plain" / "folder";
            error_ = ENOTDIR;
        } else {
            path_ = parent / "locked";
            std::filesystem::create_directory(path_);
            std::filesystem::permissions(path_,
                std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec
                    | std::filesystem::perms::group_read | std::filesystem::perms::group_exec
                    | std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
            locked_ = true;
            error_ = EACCES;
        }
    }
    ~UnwritableFolder()
    {
        std::error_code ignored;
        if (locked_)
            std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    }
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    int Error() const { return error_; }

private:
    std::filesystem::path path_;
    int error_ = 0;
    bool locked_ = false;
};

// While alive, the existing folder `folder` takes no new name and gives none up (EACCES) for
// the calling thread: its write permission is taken away, and root's power to pass over
// permissions is dropped from the thread's effective capabilities (kept in its permitted
// ones, so it comes back). Other threads keep root's power; act on the folder from this one.
class ScopedReadOnlyFolder
{
public:
    explicit ScopedReadOnlyFolder(std::filesystem::path folder)
        : folder_(std::move(folder))
    {
        std::error_code error;
        mode_ = std::filesystem::status(folder_, error).permissions();
        std::filesystem::permissions(folder_,
            std::filesystem::perms::owner_write | std::filesystem::perms::group_write
                | std::filesystem::perms::others_write,
            std::filesystem::perm_options::remove, error);
        active_ = !error;
        if (active_ && ::geteuid() == 0) {
            header_ = {_LINUX_CAPABILITY_VERSION_3, 0};
            active_ = ::syscall(SYS_capget, &header_, saved_) == 0;
            __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
            lowered[0].effective
                &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
            lowered_ = active_ && ::syscall(SYS_capset, &header_, lowered) == 0;
            active_ = lowered_;
        }
    }
    ~ScopedReadOnlyFolder()
    {
        if (lowered_)
            ::syscall(SYS_capset, &header_, saved_);
        std::error_code ignored;
        std::filesystem::permissions(folder_, mode_, ignored);
    }
    ScopedReadOnlyFolder(const ScopedReadOnlyFolder&) = delete;
    ScopedReadOnlyFolder& operator=(const ScopedReadOnlyFolder&) = delete;

    // False when the folder could not be made read-only for this thread.
    bool Active() const { return active_; }

private:
    std::filesystem::path folder_;
    std::filesystem::perms mode_ = std::filesystem::perms::none;
    __user_cap_header_struct header_ {};
    __user_cap_data_struct saved_[2] {};
    bool lowered_ = false;
    bool active_ = false;
};

} // namespace test_support
