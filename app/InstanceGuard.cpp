// The single-instance lock.
#include "app/InstanceGuard.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

InstanceGuard::InstanceGuard(QString folder)
    : folder_(std::move(folder))
{ }

InstanceGuard::~InstanceGuard() = default;

QString InstanceGuard::RuntimeFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder;
}

InstanceGuard::State InstanceGuard::Acquire()
{
    if (lock_ && lock_->isLocked())
        return State::Acquired;
    lock_ = std::make_unique<QLockFile>(folder_ + QStringLiteral("/Quillmoor.lock"));
    // A lock left by a process that died is taken over (Qt checks the holder's process);
    // no age limit, so a long-running instance is never taken for a dead one.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0))
        return State::Acquired;
    const QLockFile::LockError error = lock_->error();
    lock_.reset();
    return error == QLockFile::LockFailedError ? State::HeldElsewhere : State::Unguarded;
}
