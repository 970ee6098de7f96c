// Handing a web page or a local file to the desktop, never through a command line: web
// pages only with an http or https address, files only when they exist.
#pragma once

#include <QString>

#include <functional>

class QObject;
class QUrl;

// Whether `address` is an absolute http or https address with a host.
bool IsWebAddress(const QString& address);
// Opens the page in the desktop's browser; false when refused or when the desktop failed.
bool ShellOpenWebPage(const QString& address);
// Opens an existing local file with the desktop's viewer for its type, through the
// desktop's opener (xdg-open) run apart from this program, so that a failure only the
// opener can tell (no viewer for the type) is told too: `failed` runs later on this
// thread, unless `context` is gone by then. The viewer outlives the program, and neither it
// nor the opener holds any of the program's descriptors (its locks, sockets, display
// connection) beyond the standard input and outputs. False at once when the file is missing
// or no opener can start.
bool ShellOpenFile(const QString& path, QObject* context, std::function<void()> failed);

// While alive, what the two functions above would hand to the desktop goes to `opener`
// instead, whose result they return; so no test starts a browser or a viewer.
class ScopedDesktopOpener
{
public:
    using Opener = std::function<bool(const QUrl& url)>;
    explicit ScopedDesktopOpener(Opener opener);
    ~ScopedDesktopOpener();
    ScopedDesktopOpener(const ScopedDesktopOpener&) = delete;
    ScopedDesktopOpener& operator=(const ScopedDesktopOpener&) = delete;

private:
    Opener previous_;
};
