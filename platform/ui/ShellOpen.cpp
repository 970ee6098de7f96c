// Opening web pages and files through the desktop.
#include "platform/ui/ShellOpen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include <utility>

namespace {

ScopedDesktopOpener::Opener& CurrentOpener()
{
    static ScopedDesktopOpener::Opener opener;
    return opener;
}

bool HandToDesktop(const QUrl& url)
{
    if (const auto& opener = CurrentOpener())
        return opener(url);
    return QDesktopServices::openUrl(url);
}

} // namespace

bool IsWebAddress(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

bool ShellOpenWebPage(const QString& address)
{
    if (!IsWebAddress(address))
        return false;
    return HandToDesktop(QUrl(address.trimmed(), QUrl::StrictMode));
}

bool ShellOpenFile(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return false;
    return HandToDesktop(QUrl::fromLocalFile(info.absoluteFilePath()));
}

ScopedDesktopOpener::ScopedDesktopOpener(Opener opener)
    : previous_(std::exchange(CurrentOpener(), std::move(opener)))
{ }

ScopedDesktopOpener::~ScopedDesktopOpener()
{
    CurrentOpener() = std::move(previous_);
}
