// A pipe planted under a file's name, watched so that a reader that waits on it does not
// hang the test for good: after a patience the watch opens the pipe's writing end (freeing
// any reader stuck in its open, who then reads an empty file) and says it had to.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace test_support {

class FifoTrap
{
public:
    explicit FifoTrap(
        std::filesystem::path path, std::chrono::milliseconds patience = std::chrono::seconds(5))
        : path_(std::move(path))
        , made_(::mkfifo(path_.c_str(), 0600) == 0)
    {
        watch_ = std::thread([this, patience] { Watch(patience); });
    }
    ~FifoTrap()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        watch_.join();
    }
    FifoTrap(const FifoTrap&) = delete;
    FifoTrap& operator=(const FifoTrap&) = delete;

    // False when the pipe could not be made.
    bool Made() const { return made_; }
    // True once a reader was found waiting on the pipe.
    bool Tripped() const { return tripped_; }
    const std::filesystem::path& Path() const { return path_; }

private:
    void Watch(std::chrono::milliseconds patience)
    {
        std::unique_lock lock(mutex_);
        if (wake_.wait_for(lock, patience, [this] { return done_; }))
            return;
        // Until the test ends, every reader that waits is let go; the writing end opens
        // only while a reader has the pipe open, so an unread pipe is left alone.
        do {
            // Only while the name still holds the pipe: a test may have moved it.
            struct stat st
            { };
            if (::lstat(path_.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) {
                const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    if (::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode))
                        tripped_ = true;
                    ::close(fd);
                }
            }
        } while (!wake_.wait_for(lock, std::chrono::milliseconds(20), [this] { return done_; }));
    }

    std::filesystem::path path_;
    bool made_ = false;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::atomic<bool> tripped_ {false};
    std::thread watch_;
};

} // namespace test_support
