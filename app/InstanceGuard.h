// Keeps the program to one running instance per user: a lock file in the user's private
// runtime folder, held for the life of the process and freed by the system when it ends.
#pragma once

#include <QString>

class InstanceGuard
{
public:
    enum class State
    {
        Acquired, // this process is the one instance
        HeldElsewhere, // another live instance holds the lock
        Unguarded, // no lock could be made; the program runs without the guard
    };

    static constexpr const char* kLockName = "Quillmoor.lock";

    // The lock file goes into `folder` (the user's runtime folder by default), and only when
    // that folder is private to the user.
    explicit InstanceGuard(QString folder = RuntimeFolder());
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;

    State Acquire();
    const QString& Folder() const { return folder_; }

    // The user's private runtime folder ($XDG_RUNTIME_DIR when it is private, else one of our
    // own under the user's cache folder); empty when there is none.
    static QString RuntimeFolder();

private:
    QString folder_;
    int fd_ = -1; // the lock file, kept open (and locked) while this process is the instance
};
