// Two processes of the program: the second one says "Quillmoor is running!", opens no
// window and ends, whatever runtime folder its session gives it while it shares the first
// one's settings; once the first is gone, a new one starts normally, even with the manual
// still open in a viewer the first one started. Without a private runtime folder the lock
// goes into one of the user's own, never the shared temp folder.
#include "app/InstanceGuard.h"
#include "platform/ui/ResourceFiles.h"
#include "resources/ResourceIds.h"
#include "support/FakeDesktopOpener.h"
#include "support/HeldDescriptors.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void StartProbe(QProcess& probe, const QString& mode, const QString& folder,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(QM_INSTANCE_PROBE), {mode, folder});
}

// The probe's output; it must end normally, its exit included (the program-wide
// engine and the libraries it releases go down in the statics' teardown).
QString RunProbe(const QString& mode, const QString& folder,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess probe;
    StartProbe(probe, mode, folder, environment);
    EXPECT_TRUE(probe.waitForFinished(60000));
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().right(2000).toStdString();
    return QString::fromUtf8(probe.readAllStandardOutput());
}

// Starts a probe that holds the instance; its output up to its report of the start.
QString StartHolder(QProcess& first, const QString& folder,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    StartProbe(first, QStringLiteral("hold"), folder, environment);
    QString output;
    while (!output.contains(QStringLiteral("windows:")) && first.waitForReadyRead(60000))
        output += QString::fromUtf8(first.readAllStandardOutput());
    return output;
}

// The environment of the probes with a home of their own: the settings, and the lock beside
// them, are no other run's.
QProcessEnvironment WithHome(const QTemporaryDir& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    environment.remove(QStringLiteral("XDG_CACHE_HOME"));
    return environment;
}

TEST(InstanceTest, TheSecondProcessOnlyShowsTheMessageAndEnds)
{
    QTemporaryDir runtime, home;
    ASSERT_TRUE(runtime.isValid() && home.isValid());
    const QProcessEnvironment environment = WithHome(home);
    QProcess first;
    const QString firstOutput = StartHolder(first, runtime.path(), environment);
    ASSERT_TRUE(firstOutput.contains(QStringLiteral("result: 1"))) << firstOutput.toStdString();
    EXPECT_TRUE(firstOutput.contains(QStringLiteral("windows: 1"))) << firstOutput.toStdString();

    const QString second = RunProbe(QStringLiteral("second"), runtime.path(), environment);
    EXPECT_TRUE(second.contains(QStringLiteral("message: Quillmoor is running!\n")))
        << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("result: 0\nwindows: 0\n"))) << second.toStdString();

    // The lock of a process that died is taken over.
    first.kill();
    first.waitForFinished(60000);
    const QString third = RunProbe(QStringLiteral("second"), runtime.path(), environment);
    EXPECT_FALSE(third.contains(QStringLiteral("is running"))) << third.toStdString();
    EXPECT_TRUE(third.contains(QStringLiteral("result: 1\nwindows: 1\n"))) << third.toStdString();
}

// Copies of one user with the same home, so the same settings, but each in a session of its
// own (another runtime folder, or none): the second is refused all the same, as it would
// finish the first one's recordings and write over its settings.
TEST(InstanceTest, CopiesSharingTheSettingsAreRefusedWhateverTheirRuntimeFolders)
{
    QTemporaryDir home, firstRuntime, secondRuntime;
    ASSERT_TRUE(home.isValid() && firstRuntime.isValid() && secondRuntime.isValid());
    const QProcessEnvironment environment = WithHome(home);
    QProcess first;
    const QString firstOutput = StartHolder(first, firstRuntime.path(), environment);
    ASSERT_TRUE(firstOutput.contains(QStringLiteral("result: 1\nwindows: 1\n")))
        << firstOutput.toStdString();

    QProcessEnvironment noRuntime = environment;
    noRuntime.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    const struct
    {
        const char* what;
        QString folder;
        QProcessEnvironment environment;
    } seconds[] = {
        {"another runtime folder", secondRuntime.path(), environment},
        {"no runtime folder in the environment", QString(), noRuntime},
    };
    for (const auto& c : seconds) {
        SCOPED_TRACE(c.what);
        const QString second = RunProbe(QStringLiteral("second"), c.folder, c.environment);
        EXPECT_TRUE(second.contains(QStringLiteral("message: Quillmoor is running!\n")))
            << second.toStdString();
        EXPECT_TRUE(second.contains(QStringLiteral("result: 0\nwindows: 0\n")))
            << second.toStdString();
    }

    first.kill();
    first.waitForFinished(60000);
    const QString third = RunProbe(QStringLiteral("second"), secondRuntime.path(), environment);
    EXPECT_TRUE(third.contains(QStringLiteral("result: 1\nwindows: 1\n"))) << third.toStdString();
}

// The manual open in a viewer that runs in the foreground, as many do: neither the desktop's
// opener nor anything waiting for it holds the program's lock files or sockets, so however
// the program ends, a new one starts while the viewer stays open.
TEST(InstanceTest, ANewStartComesUpWhileTheManualStaysOpenHoweverTheProgramEnded)
{
    const struct
    {
        const char* how;
        std::function<void(QProcess&)> end;
        QProcess::ExitStatus status;
    } endings[] = {
        {"its window closed", [](QProcess& program) { program.write("close\n"); },
            QProcess::NormalExit},
        {"killed", [](QProcess& program) { program.kill(); }, QProcess::CrashExit},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.how);
        QTemporaryDir runtime, home, openerFolder;
        ASSERT_TRUE(runtime.isValid() && home.isValid() && openerFolder.isValid());
        test_support::FakeDesktopOpener opener(
            openerFolder.path().toStdString(), test_support::FakeDesktopOpener::kStaysRunning);
        QProcessEnvironment environment = WithHome(home);
        environment.insert(QStringLiteral("PATH"),
            QString::fromStdString(opener.Folder().string()) + QLatin1Char(':')
                + environment.value(QStringLiteral("PATH")));

        QProcess first;
        StartProbe(first, QStringLiteral("help"), runtime.path(), environment);
        QString output;
        while (!output.contains(QStringLiteral("help:")) && first.waitForReadyRead(60000))
            output += QString::fromUtf8(first.readAllStandardOutput());
        ASSERT_TRUE(output.contains(QStringLiteral("result: 1\nwindows: 1\nhelp: asked\n")))
            << output.toStdString();
        QDeadlineTimer deadline(60'000);
        while (opener.Pid() == 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        ASSERT_GT(opener.Pid(), 0) << "the opener never ran";
        EXPECT_EQ(QString::fromStdString(opener.Noted("handed")),
            GetAppDirectory() + LoadString(IDS_HELP_FILE));

        const pid_t program = pid_t(first.processId());
        EXPECT_EQ(test_support::FilesNamedHeldBy(
                      program, {InstanceGuard::kLockName, InstanceGuard::kSettingsLockName}),
            (std::vector<std::string> {"Quillmoor.lock", "instance.lock"}))
            << "the program holds both locks";
        EXPECT_EQ(test_support::ProgramsFilesAndSocketsHeldApart(opener.Pid(), program),
            std::vector<std::string> {});

        ending.end(first);
        ASSERT_TRUE(first.waitForFinished(60000));
        EXPECT_EQ(first.exitStatus(), ending.status);
        const QString again = RunProbe(QStringLiteral("second"), runtime.path(), environment);
        EXPECT_FALSE(again.contains(QStringLiteral("is running"))) << again.toStdString();
        EXPECT_TRUE(again.contains(QStringLiteral("result: 1\nwindows: 1\n")))
            << again.toStdString();
        EXPECT_EQ(::kill(opener.Pid(), 0), 0) << "the viewer was ended with the program";
        EXPECT_TRUE(opener.End());
    }
}

TEST(InstanceTest, WithoutAPrivateRuntimeFolderTheLockStaysOutOfTheSharedTempFolder)
{
    // A temp folder shared with other users, as /tmp is: at the lock's name someone left a
    // FIFO, and the user's usual folder in it is unusable (here a file; another user's
    // folder does the same).
    QTemporaryDir shared;
    QTemporaryDir home;
    ASSERT_TRUE(shared.isValid() && home.isValid());
    ASSERT_EQ(::chmod(shared.path().toLocal8Bit().constData(), 01777), 0);
    const QString fifo = shared.filePath(QStringLiteral("Quillmoor.lock"));
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0666), 0);
    const passwd* user = ::getpwuid(::geteuid());
    ASSERT_NE(user, nullptr);
    QFile usual(
        shared.filePath(QStringLiteral("runtime-") + QString::fromLocal8Bit(user->pw_name)));
    ASSERT_TRUE(usual.open(QIODevice::WriteOnly));
    usual.close();
    const QStringList planted
        = QDir(shared.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.remove(QStringLiteral("XDG_CACHE_HOME"));
    environment.insert(QStringLiteral("TMPDIR"), shared.path());
    environment.insert(QStringLiteral("HOME"), home.path());

    // The default folder: the probe is given none.
    QProcess first;
    const QString firstOutput = StartHolder(first, QString(), environment);
    EXPECT_TRUE(firstOutput.contains(QStringLiteral("result: 1\nwindows: 1\n")))
        << firstOutput.toStdString();
    const QString second = RunProbe(QStringLiteral("second"), QString(), environment);
    EXPECT_TRUE(second.contains(QStringLiteral("message: Quillmoor is running!\n")))
        << second.toStdString();
    first.kill();
    first.waitForFinished(60000);

    EXPECT_EQ(QDir(shared.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
        planted)
        << "nothing of the program's in the shared folder";
    struct stat info
    { };
    ASSERT_EQ(::lstat(fifo.toLocal8Bit().constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));

    // They went into a folder of the user's own that no one else may enter.
    const QDir own(home.filePath(QStringLiteral(".qttest/cache/Quillmoor")));
    const QStringList folders = own.entryList({QStringLiteral("runtime*")}, QDir::Dirs);
    ASSERT_EQ(folders.size(), 1) << own.path().toStdString();
    const QByteArray folder = own.filePath(folders.front()).toLocal8Bit();
    ASSERT_EQ(::lstat(folder.constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_TRUE(
        QFileInfo::exists(QString::fromLocal8Bit(folder) + QStringLiteral("/Quillmoor.lock")));
}

} // namespace
