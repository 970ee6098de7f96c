// A desktop opener of the test's own: an xdg-open in a folder of its own (which the test puts
// first on PATH) that notes the file it is handed, its session and its process id, then ends
// with the code asked for, or stays running, as a viewer in the foreground does, until the
// test ends it by that process id.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace test_support {

class FakeDesktopOpener
{
public:
    // The code of an opener that stays running until End.
    static constexpr int kStaysRunning = -1;

    FakeDesktopOpener(std::filesystem::path folder, int code)
        : folder_(std::move(folder))
        , staysRunning_(code == kStaysRunning)
    {
        std::filesystem::create_directories(folder_);
        for (const char* note : {"handed", "session", "pid"})
            std::filesystem::remove(folder_ / note);
        const std::filesystem::path script = folder_ / "xdg-open";
        {
            // Each note is whole once its name shows; the process id comes last. The
            // opener is run by its full path, so its folder is its own name's.
            std::ofstream out(script, std::ios::trunc);
            out << "#!/bin/sh\n"
                   "note() { printf '%s' \"$2\" > \"${0%/*}/$1.part\" && "
                   "mv \"${0%/*}/$1.part\" \"${0%/*}/$1\"; }\n"
                   "note handed \"$1\"\n"
                   "note session \"$(cut -d' ' -f6 /proc/$$/stat)\"\n"
                   "note pid \"$$\"\n"
                << (staysRunning_ ? "exec sleep 600\n" : "exit " + std::to_string(code) + "\n");
        }
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }
    ~FakeDesktopOpener() { End(); }
    FakeDesktopOpener(const FakeDesktopOpener&) = delete;
    FakeDesktopOpener& operator=(const FakeDesktopOpener&) = delete;

    const std::filesystem::path& Folder() const { return folder_; }

    // What the opener noted ("handed", "session" or "pid"); empty until it has.
    std::string Noted(const char* what) const
    {
        std::ifstream in(folder_ / what);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The opener's process id once it runs; 0 before.
    pid_t Pid() const { return pid_t(std::atoi(Noted("pid").c_str())); }

    // Ends an opener that stays running, by its process id, and waits until it has ended;
    // false when it did not end. Whatever is its parent reaps it.
    bool End()
    {
        const pid_t pid = Pid();
        if (!staysRunning_ || pid <= 0)
            return true;
        // Through a process descriptor, so the signal cannot reach another process that took
        // the id. (The C library's declarations of these calls lack C linkage.)
        const int process = int(::syscall(SYS_pidfd_open, pid, 0));
        if (process < 0)
            return errno == ESRCH;
        ::syscall(SYS_pidfd_send_signal, process, SIGKILL, nullptr, 0);
        pollfd ended {process, POLLIN, 0};
        const bool done = ::poll(&ended, 1, 30'000) == 1;
        ::close(process);
        return done;
    }

private:
    std::filesystem::path folder_;
    bool staysRunning_;
};

// Puts a folder first on this process's PATH for the life of the object.
class ScopedFirstOnPath
{
public:
    explicit ScopedFirstOnPath(const std::filesystem::path& folder)
    {
        const char* path = std::getenv("PATH");
        had_ = path != nullptr;
        previous_ = had_ ? path : "";
        ::setenv("PATH", (folder.string() + ':' + previous_).c_str(), 1);
    }
    ~ScopedFirstOnPath()
    {
        if (had_)
            ::setenv("PATH", previous_.c_str(), 1);
        else
            ::unsetenv("PATH");
    }
    ScopedFirstOnPath(const ScopedFirstOnPath&) = delete;
    ScopedFirstOnPath& operator=(const ScopedFirstOnPath&) = delete;

private:
    bool had_ = false;
    std::string previous_;
};

} // namespace test_support
