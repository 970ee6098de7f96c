// Keeps the program to one running instance per user: a lock file in the user's runtime
// folder, held for the life of the process and freed by the system when it ends.
#pragma once

#include <QString>

#include <memory>

class QLockFile;

class InstanceGuard
{
public:
    enum class State
    {
        Acquired, // this process is the one instance
        HeldElsewhere, // another live instance holds the lock
        Unguarded, // no lock could be made; the program runs without the guard
    };

    // The lock file goes into `folder` (the user's runtime folder by default).
    explicit InstanceGuard(QString folder = RuntimeFolder());
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;

    State Acquire();
    const QString& Folder() const { return folder_; }

    // The per-user runtime folder ($XDG_RUNTIME_DIR, or a private folder Qt makes in the
    // temp folder); only its owner can reach what lies in it.
    static QString RuntimeFolder();

private:
    QString folder_;
    std::unique_ptr<QLockFile> lock_;
};
