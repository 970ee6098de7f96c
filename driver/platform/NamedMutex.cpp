// The named mutex stand-in: shared in-process state per name plus a per-user flock file.
#include "driver/platform/NamedMutex.h"

#include "driver/platform/LockClock.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace ostrelin::platform {

using std::chrono::milliseconds;

// One State is shared by every NamedMutex and NamedMutexHold of the same name in this process.
// owner and depth track recursive ownership by one thread, heldElsewhere stands for a holder
// outside this process, and fd is the flock file, or -1 when there is none.
struct NamedMutex::State
{
    std::mutex mutex;
    std::condition_variable released;
    std::thread::id owner;
    unsigned depth = 0;
    bool heldElsewhere = false;
    // Unset while heldElsewhere is true means the hold lasts until its NamedMutexHold is
    // destroyed.
    std::optional<milliseconds> heldElsewhereUntil;
    int fd = -1;

    ~State()
    {
        if (fd >= 0)
            ::close(fd);
    }

    // Caller holds `mutex`.
    bool Free(LockClock& clock)
    {
        // An expired hold is cleared only when checked. For example, a hold until 500 ms is
        // dropped by the first Free call at Now() 500 or later.
        if (heldElsewhere && heldElsewhereUntil && *heldElsewhereUntil <= clock.Now()) {
            heldElsewhere = false;
            heldElsewhereUntil.reset();
        }
        return !heldElsewhere && depth == 0;
    }
};

namespace {

std::mutex registryMutex;
// Weak pointers let a State, and its lock file descriptor, die with its last handle. A stale entry
// is replaced by insert_or_assign in OpenState.
std::map<std::string, std::weak_ptr<NamedMutex::State>, std::less<>> registry;
std::filesystem::path folderOverride;

// A folder only this user can write to, or nothing.
bool IsPrivateFolder(const std::filesystem::path& folder)
{
    struct stat info
    { };
    if (::lstat(folder.c_str(), &info) != 0)
        return false;
    // lstat makes a symlink fail the directory test. Mask 022 rejects group and other write bits.
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 022) == 0;
}

std::filesystem::path LockFolder()
{
    if (!folderOverride.empty())
        return folderOverride;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
        std::filesystem::path folder(runtime);
        if (folder.is_absolute() && IsPrivateFolder(folder))
            return folder;
    }
    std::error_code error;
    auto folder = std::filesystem::temp_directory_path(error);
    if (error)
        return {};
    folder /= "ostrelin-" + std::to_string(::geteuid());
    ::mkdir(folder.c_str(), 0700);
    // The mkdir result is ignored because the folder may already exist; the check decides. An
    // empty result means no lock file, so only threads of this process are excluded.
    return IsPrivateFolder(folder) ? folder : std::filesystem::path {};
}

// Caller holds registryMutex.
std::filesystem::path PathFor(std::string_view name)
{
    auto folder = LockFolder();
    if (folder.empty())
        return {};
    std::string file;
    for (char c : name)
        file += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return folder / (file + ".lock");
}

int OpenLockFile(const std::filesystem::path& path)
{
    if (path.empty())
        return -1;
    // O_NOFOLLOW refuses a symlink as the last component. The fstat check then requires a regular
    // file owned by this user; any failure yields -1.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    struct stat info
    { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::shared_ptr<NamedMutex::State> OpenState(std::string_view name)
{
    std::lock_guard lock(registryMutex);
    // std::less<> lets the string_view find a key without building a string.
    auto found = registry.find(name);
    if (found != registry.end()) {
        if (auto state = found->second.lock())
            return state;
    }
    auto state = std::make_shared<NamedMutex::State>();
    state->fd = OpenLockFile(PathFor(name));
    registry.insert_or_assign(std::string(name), state);
    return state;
}

} // namespace

std::filesystem::path NamedMutex::LockFilePath(std::string_view name)
{
    std::lock_guard lock(registryMutex);
    return PathFor(name);
}

std::unique_ptr<NamedMutex> NamedMutex::Create(std::string_view name)
{
    return std::unique_ptr<NamedMutex>(new NamedMutex(OpenState(name)));
}

NamedMutex::NamedMutex(std::shared_ptr<State> state)
    : state_(std::move(state))
{ }

NamedMutex::~NamedMutex()
{
    // Closing a handle its thread still owns abandons the mutex; the next waiter gets it.
    std::unique_lock lock(state_->mutex);
    // Only the owning thread abandons the mutex, and all its nested acquisitions are dropped at
    // once.
    if (state_->depth > 0 && state_->owner == std::this_thread::get_id()) {
        state_->depth = 0;
        state_->owner = {};
        if (state_->fd >= 0)
            ::flock(state_->fd, LOCK_UN);
        state_->released.notify_all();
    }
}

NamedMutex::WaitResult NamedMutex::Wait(milliseconds timeout)
{
    LockClock& clock = LockClock::Current();
    // The deadline is fixed before the state mutex is taken, so time spent blocked on it counts
    // against the timeout.
    const milliseconds deadline = clock.Now() + timeout;
    std::unique_lock lock(state_->mutex);
    // Re-entry bumps the depth without touching the file lock, so each Wait needs its own Release.
    if (state_->depth > 0 && state_->owner == std::this_thread::get_id()) {
        ++state_->depth;
        return WaitResult::Acquired;
    }
    while (!state_->Free(clock)) {
        if (clock.Now() >= deadline)
            return WaitResult::TimedOut;
        milliseconds wake = deadline;
        // Waking at an earlier hold expiry notices it without a notify: with a timeout of 1000 at
        // 0 and a hold until 300, the thread wakes at 300, Free clears the hold, and the mutex is
        // acquired.
        if (state_->heldElsewhere && state_->heldElsewhereUntil)
            wake = std::min(wake, *state_->heldElsewhereUntil);
        clock.WaitUntil(lock, state_->released, wake);
    }
    // Claiming in-process ownership first makes the other threads wait on the State while this one
    // polls the file.
    state_->owner = std::this_thread::get_id();
    state_->depth = 1;

    // Other processes: flock has no timed form, so poll it in short steps until the
    // deadline. The threads of this process already wait on the in-process state.
    if (state_->fd >= 0) {
        while (::flock(state_->fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK)
                break; // a broken lock file must not stop the camera; threads stay excluded
            const milliseconds now = clock.Now();
            // On timeout the in-process claim is undone and the waiters are woken, so none stays
            // blocked behind it.
            if (now >= deadline) {
                state_->owner = {};
                state_->depth = 0;
                state_->released.notify_all();
                return WaitResult::TimedOut;
            }
            // The state mutex is dropped while sleeping so that others can take it; they still see
            // this thread as owner.
            lock.unlock();
            // The sleep is at most 10 ms and never passes the deadline: with 4 ms left it sleeps
            // 4.
            clock.SleepFor(std::min(milliseconds(10), deadline - now));
            lock.lock();
        }
    }
    return WaitResult::Acquired;
}

void NamedMutex::Release()
{
    std::lock_guard lock(state_->mutex);
    // A call from a thread that does not own the mutex does nothing.
    if (state_->depth == 0 || state_->owner != std::this_thread::get_id())
        return;
    if (--state_->depth > 0)
        return;
    if (state_->fd >= 0)
        ::flock(state_->fd, LOCK_UN);
    state_->owner = {};
    state_->released.notify_all();
}

NamedMutexHold::NamedMutexHold(std::string_view name, std::optional<milliseconds> duration)
    : state_(OpenState(name))
{
    std::lock_guard lock(state_->mutex);
    state_->heldElsewhere = true;
    if (duration)
        state_->heldElsewhereUntil = LockClock::Current().Now() + *duration;
    else
        state_->heldElsewhereUntil.reset();
}

NamedMutexHold::~NamedMutexHold()
{
    std::lock_guard lock(state_->mutex);
    state_->heldElsewhere = false;
    // Destroying the hold clears it whatever its expiry and wakes every waiter.
    state_->heldElsewhereUntil.reset();
    state_->released.notify_all();
}

void SetNamedMutexFolder(const std::filesystem::path& folder)
{
    std::lock_guard lock(registryMutex);
    // Only States opened after this call use the new folder; existing ones keep their descriptor.
    folderOverride = folder;
}

} // namespace ostrelin::platform
