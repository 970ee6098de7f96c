// Opening web pages and files through the desktop.
#include "platform/ui/ShellOpen.h"

#include "platform/files/UniqueFd.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/syscall.h>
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

// Starts `program argument` in a session of its own (the viewer the opener may start is not
// ended with the program), holding nothing of this program's but its standard input and
// outputs: Qt and the libraries open descriptors without close-on-exec, and an instance lock,
// the restart socket or the display connection kept by the opener, or by the viewer that may
// run for hours after it, would outlive the program. -1 when it cannot start.
pid_t StartApart(const std::string& program, const std::string& argument)
{
    struct Actions
    {
        posix_spawn_file_actions_t value;
        Actions() { ::posix_spawn_file_actions_init(&value); }
        ~Actions() { ::posix_spawn_file_actions_destroy(&value); }
    } actions;
    struct Attributes
    {
        posix_spawnattr_t value;
        Attributes() { ::posix_spawnattr_init(&value); }
        ~Attributes() { ::posix_spawnattr_destroy(&value); }
    } attributes;
    if (::posix_spawn_file_actions_addclosefrom_np(&actions.value, STDERR_FILENO + 1) != 0
        || ::posix_spawnattr_setflags(&attributes.value, POSIX_SPAWN_SETSID) != 0)
        return -1;
    std::string programCopy = program, argumentCopy = argument;
    char* const argv[] = {programCopy.data(), argumentCopy.data(), nullptr};
    pid_t started = -1;
    if (::posix_spawn(&started, argv[0], &actions.value, &attributes.value, argv, environ) != 0)
        return -1;
    return started;
}

// Hears the opener end, reaps it and tells a failure. The program itself watches its child,
// through a process descriptor: a process waiting beside the opener would be one more holding
// whatever it was started with.
class OpenerWatch : public QObject
{
public:
    OpenerWatch(pid_t opener, QObject* context, std::function<void()> failed)
        : QObject(context)
        , opener_(opener)
        , failed_(std::move(failed))
        // The C library's declaration of pidfd_open lacks C linkage; the call is made directly.
        , ended_(int(::syscall(SYS_pidfd_open, opener, 0)))
    {
        if (ended_.get() >= 0) {
            notifier_ = std::make_unique<QSocketNotifier>(ended_.get(), QSocketNotifier::Read);
            connect(notifier_.get(), &QSocketNotifier::activated, this, &OpenerWatch::Check);
        } else {
            // A kernel without process descriptors: ask now and then instead.
            poll_.callOnTimeout(this, &OpenerWatch::Check);
            poll_.start(250);
        }
    }

    ~OpenerWatch() override
    {
        // An opener still running is left to finish; it is reaped with the program.
        if (opener_ > 0)
            ::waitpid(opener_, nullptr, WNOHANG);
    }

private:
    void Check()
    {
        int status = 0;
        pid_t ended = 0;
        do
            ended = ::waitpid(opener_, &status, WNOHANG);
        while (ended < 0 && errno == EINTR);
        if (ended == 0)
            return;
        opener_ = -1;
        if (notifier_)
            notifier_->setEnabled(false);
        poll_.stop();
        // Gone without a status (reaped elsewhere): no failure is claimed then.
        const bool failed = ended > 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        if (failed && failed_)
            failed_();
        deleteLater();
    }

    pid_t opener_;
    std::function<void()> failed_;
    files::UniqueFd ended_; // readable once the opener has ended
    // Declared after the descriptor it watches, so it goes first.
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer poll_;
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
    const pid_t started = StartApart(QFile::encodeName(opener).toStdString(),
        QFile::encodeName(info.absoluteFilePath()).toStdString());
    if (started < 0)
        return false;
    new OpenerWatch(started, context, std::move(failed));
    return true;
}

ScopedDesktopOpener::ScopedDesktopOpener(Opener opener)
    : previous_(std::exchange(CurrentOpener(), std::move(opener)))
{ }

ScopedDesktopOpener::~ScopedDesktopOpener()
{
    CurrentOpener() = std::move(previous_);
}
