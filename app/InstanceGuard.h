// Keeps the program to one running instance per user: lock files held for the life of the
// process and freed by the system when it ends, one in the user's private runtime folder and
// one in the program's settings folder. The runtime folder depends on the session's
// environment (XDG_RUNTIME_DIR), so two copies started with different ones would each find
// their own lock free; the settings folder is what two such copies share, with the capture
// settings and the record of the folders recordings run in, so its lock keeps them apart.
#pragma once

#include <QString>

class InstanceGuard
{
public:
    enum class State
    {
        Acquired, // this process is the one instance
        HeldElsewhere, // another live instance holds a lock
        Unguarded, // no lock could be made; the program runs without the guard
    };

    static constexpr const char* kLockName = "Quillmoor.lock";
    // Another name beside the settings: the two locks stay two files even where the folders
    // are one.
    static constexpr const char* kSettingsLockName = "instance.lock";

    // The runtime lock goes into `runtimeFolder` (the user's runtime folder by default) only
    // when that folder is private to the user; the settings lock into `settingsFolder`,
    // made when missing, when it is the user's own (files::IsOwnFolder). An empty path
    // takes no lock.
    explicit InstanceGuard(
        QString runtimeFolder = RuntimeFolder(), QString settingsFolder = QString());
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;

    // Takes both locks; HeldElsewhere when another instance holds either (and then this
    // one holds none), Acquired when this process holds at least one.
    State Acquire();
    // The runtime folder, where the restart socket goes.
    const QString& Folder() const { return folder_; }
    // Whether the lock in the runtime folder is this process's: the folder is private then,
    // and the socket may go there.
    bool HoldsRuntimeFolder() const { return fd_ >= 0; }
    // Whether the lock beside the settings is this process's: the settings folder is the
    // user's own then, and no other copy shares it.
    bool HoldsSettingsFolder() const { return settingsFd_ >= 0; }

    // The user's private runtime folder ($XDG_RUNTIME_DIR when it is private, else one of our
    // own under the user's cache folder); empty when there is none.
    static QString RuntimeFolder();
    // The program's settings folder (where the camera manager keeps its files), for the
    // application's organisation and name as set now.
    static QString SettingsFolder();

private:
    QString folder_;
    QString settingsFolder_;
    int fd_ = -1; // the runtime lock file, kept open (and locked) while this is the instance
    int settingsFd_ = -1; // the settings lock file, likewise
};
