// The program's settings file, looked at before QSettings reads it: QSettings opens the
// file by name, and would wait for good on a pipe or read a device without end.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QTemporaryDir;

// When a settings file of the user is there but is no regular file, QSettings is pointed at
// an empty folder of this object's for as long as it lives: the program runs on its
// defaults and keeps nothing, and the file is left as it is. UI thread; one at a time.
class SettingsFileGuard
{
public:
    SettingsFileGuard();
    ~SettingsFileGuard();
    SettingsFileGuard(const SettingsFileGuard&) = delete;
    SettingsFileGuard& operator=(const SettingsFileGuard&) = delete;

    // The user's files QSettings reads for the application's organisation and name as set
    // now: the program's own, then the organisation's.
    static QStringList Files();
    // Checks those files and points QSettings at the folder checked, or at the stand-in;
    // returns the first file that is there but no regular file, or an empty string when
    // QSettings may read them.
    QString Check();

private:
    std::unique_ptr<QTemporaryDir> standIn_;
};
