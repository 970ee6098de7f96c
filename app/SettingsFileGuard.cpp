// The settings file's check before QSettings reads it.
#include "app/SettingsFileGuard.h"

#include "platform/files/RegularFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

QString UserConfigFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

} // namespace

SettingsFileGuard::SettingsFileGuard() = default;

SettingsFileGuard::~SettingsFileGuard()
{
    if (standIn_)
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, UserConfigFolder());
}

QStringList SettingsFileGuard::Files()
{
    const QString folder
        = UserConfigFolder() + QLatin1Char('/') + QCoreApplication::organizationName();
    return {
        folder + QLatin1Char('/') + QCoreApplication::applicationName() + QStringLiteral(".conf"),
        folder + QStringLiteral(".conf")};
}

QString SettingsFileGuard::Check()
{
    QString refused;
    for (const QString& file : Files()) {
        // Opened without waiting and closed again; what QSettings then opens is the file in
        // the user's own folder, which only the user can swap meanwhile.
        const files::RegularFile regular(QFile::encodeName(file).toStdString());
        if (!regular.IsOpen() && files::RegularFile::IsNotRegular(regular.Error())) {
            refused = file;
            break;
        }
    }
    if (!refused.isEmpty() && !standIn_)
        standIn_ = std::make_unique<QTemporaryDir>();
    // QSettings keeps the folder it found at its first use for the whole process; it is told
    // the one that was checked.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
        refused.isEmpty() ? UserConfigFolder() : standIn_->path());
    return refused;
}
