// Opening web pages and files through the desktop.
#include "platform/ui/ShellOpen.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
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

void WaitForChild(pid_t pid)
{
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) { }
}

// Runs `program argument` two processes away: a watcher in a session of its own starts the
// opener, waits for it and writes its exit code (one byte) to the pipe it returns. The
// watcher is this program's child only, so the opener and the viewer it may start are never
// ended with the program, and the program reaps the watcher once it has written.
struct Watched
{
    pid_t watcher = -1;
    int codes = -1; // read end
};

bool StartWatched(const std::string& program, const std::string& argument, Watched& started)
{
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return false;
    std::string programCopy = program, argumentCopy = argument;
    char* const argv[] = {programCopy.data(), argumentCopy.data(), nullptr};
    const pid_t watcher = ::fork();
    if (watcher < 0) {
        ::close(pipe[0]);
        ::close(pipe[1]);
        return false;
    }
    if (watcher == 0) {
        // Other threads of the program may hold locks: only async-signal-safe calls here.
        ::setsid();
        const pid_t opener = ::fork();
        if (opener == 0) {
            ::execv(argv[0], argv);
            ::_exit(127);
        }
        unsigned char code = 127;
        int status = 0;
        if (opener > 0) {
            while (::waitpid(opener, &status, 0) < 0 && errno == EINTR) { }
            code = WIFEXITED(status) ? static_cast<unsigned char>(WEXITSTATUS(status)) : 128;
        }
        [[maybe_unused]] const ssize_t written = ::write(pipe[1], &code, 1);
        ::_exit(0);
    }
    ::close(pipe[1]);
    started = {watcher, pipe[0]};
    return true;
}

// Reads the opener's exit code when the watcher writes it, and tells a failure.
class OpenerWatch : public QObject
{
public:
    OpenerWatch(Watched watched, QObject* context, std::function<void()> failed)
        : QObject(context)
        , watched_(watched)
        , failed_(std::move(failed))
        , notifier_(watched.codes, QSocketNotifier::Read, this)
    {
        connect(&notifier_, &QSocketNotifier::activated, this, &OpenerWatch::OnCode);
    }

    ~OpenerWatch() override
    {
        if (watched_.codes >= 0)
            ::close(watched_.codes);
        // A watcher still waiting is left to finish; it is reaped with the program.
        if (watched_.watcher > 0)
            ::waitpid(watched_.watcher, nullptr, WNOHANG);
    }

private:
    void OnCode()
    {
        notifier_.setEnabled(false);
        unsigned char code = 0;
        ssize_t read = 0;
        do
            read = ::read(watched_.codes, &code, 1);
        while (read < 0 && errno == EINTR);
        ::close(std::exchange(watched_.codes, -1));
        // The watcher ends right after writing (or has died without a word: no failure is
        // claimed then).
        WaitForChild(std::exchange(watched_.watcher, -1));
        if (read == 1 && code != 0 && failed_)
            failed_();
        deleteLater();
    }

    Watched watched_;
    std::function<void()> failed_;
    QSocketNotifier notifier_;
};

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

bool ShellOpenFile(const QString& path, QObject* context, std::function<void()> failed)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return false;
    if (CurrentOpener())
        return CurrentOpener()(QUrl::fromLocalFile(info.absoluteFilePath()));
    // The desktop's own opener, found as the desktop finds it; the file goes to it as one
    // argument, never through a shell.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return false;
    Watched watched;
    if (!StartWatched(QFile::encodeName(opener).toStdString(),
            QFile::encodeName(info.absoluteFilePath()).toStdString(), watched))
        return false;
    new OpenerWatch(watched, context, std::move(failed));
    return true;
}

ScopedDesktopOpener::ScopedDesktopOpener(Opener opener)
    : previous_(std::exchange(CurrentOpener(), std::move(opener)))
{ }

ScopedDesktopOpener::~ScopedDesktopOpener()
{
    CurrentOpener() = std::move(previous_);
}
