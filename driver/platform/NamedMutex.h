// Stand-in for a system-wide named mutex: an in-process timed lock plus a per-user lock file.
//
// Handles opened with the same name share one in-process state, so threads exclude
// each other without touching the file; the owner also holds an exclusive flock on a
// file in the user's runtime folder, so other processes of the same user are excluded
// too. The folder is private to the user: no other local user can take the name over.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ostrelin::platform {

class NamedMutex
{
public:
    enum class WaitResult
    {
        Acquired,
        TimedOut
    };

    // Opens (creating on first use in the process) the mutex of that name; never owned yet.
    static std::unique_ptr<NamedMutex> Create(std::string_view name);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Recursive for the owning thread, like the mutex it stands in for. The timeout runs
    // on LockClock::Current().
    WaitResult Wait(std::chrono::milliseconds timeout);
    void Release();

    // Where the lock file of a name lives; empty when no private folder is available,
    // in which case the lock only excludes threads of this process.
    static std::filesystem::path LockFilePath(std::string_view name);

    struct State;

private:
    explicit NamedMutex(std::shared_ptr<State> state);
    std::shared_ptr<State> state_;
};

// Test control: the named mutex held by someone else (another process, as far as the
// holders in this process can tell), for ever or until `duration` has passed on the
// lock clock. Released when the hold is destroyed.
class NamedMutexHold
{
public:
    explicit NamedMutexHold(
        std::string_view name, std::optional<std::chrono::milliseconds> duration = std::nullopt);
    ~NamedMutexHold();
    NamedMutexHold(const NamedMutexHold&) = delete;
    NamedMutexHold& operator=(const NamedMutexHold&) = delete;

private:
    std::shared_ptr<NamedMutex::State> state_;
};

// Test control: puts the lock files of mutexes created from now on into `folder`
// (empty restores the default), so parallel test processes do not share them.
void SetNamedMutexFolder(const std::filesystem::path& folder);

} // namespace ostrelin::platform
