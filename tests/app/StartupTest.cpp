// The start-up: the title comes before "No Camera!", a camera is started with exactly one
// Play, the capture folder is listed, the instance lock is taken over from whatever no live
// instance holds, and a restart request arrives over the runtime folder's socket only as the
// one request it is, however many clients sit on the socket.
#include "ShellFakes.h"

#include "app/HarrowbyApp.h"
#include "app/InstanceGuard.h"
#include "app/RestartListener.h"
#include "app/SettingsFileGuard.h"
#include "picture/ImageManager.h"
#include "platform/cameramgr/AviWriter.h"
#include "platform/cameramgr/RecordingFolders.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/cameramgr/VlxManager.h"
#include "platform/cameramgr/VlxSimulation.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/NotedFolders.h"
#include "platform/imagekit/CxImage.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceFiles.h"
#include "resources/MessageIds.h"
#include "resources/ResourceIds.h"
#include "support/FifoTrap.h"
#include "support/WidgetTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class StartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime_.isValid());
        organisation_ = QCoreApplication::organizationName();
    }
    void TearDown() override
    {
        QCoreApplication::setOrganizationName(organisation_);
        VlxSimReset({"", false, true, {}});
    }

    CHarrowbyApp::Options Options()
    {
        CHarrowbyApp::Options options;
        options.frame.watchSystemDevices = false;
        options.frame.startAdjustWorker = false;
        options.frame.browsePanels = false;
        options.runtimeFolder = runtime_.path();
        options.engine = &engine_;
        return options;
    }

    // The hidden file of a recording of two frames in `folder`, as a crash leaves it: named
    // after `name`, the file it was to become.
    static void PlantCutRecording(const std::filesystem::path& folder, const std::string& name)
    {
        AviWriter writer;
        ASSERT_TRUE(writer.Open(folder, 16, 8, video::FrameRate {30, 1}, FOURCC_DIB, name));
        CxImage frame;
        frame.Create(16, 8, 24);
        ASSERT_TRUE(writer.AddFrame(frame));
        ASSERT_TRUE(writer.AddFrame(frame));
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            std::filesystem::copy_file(
                entry.path(), folder / ("." + name + ".quillmoor-00000000000000aa.tmp"));
        writer.Abandon();
    }

    PrivateHome home_;
    QTemporaryDir runtime_;
    QString organisation_;
    CImageManager engine_;
    CallLog log_;
    FakeBrowsePanels browse_ {log_};
};

TEST_F(StartupTest, WithoutACameraTheTitleComesFirstThenNoCameraAndNoPlay)
{
    VlxSimReset({"none", false, true, {}});
    CHarrowbyApp app(Options());
    browse_.BindTo(app.GetServices());
    std::vector<QString> messages;
    QString titleWhenTold;
    bool shownWhenTold = false;
    ScopedMessageBoxSink sink([&](const QString& text, UINT) {
        messages.push_back(text);
        titleWhenTold = app.GetMainFrame()->windowTitle();
        shownWhenTold = app.GetMainFrame()->isVisible();
        return IDOK;
    });
    ASSERT_EQ(app.InitInstance({QStringLiteral("quillmoor")}), 1);
    EXPECT_EQ(messages, std::vector<QString> {QStringLiteral("No Camera!")});
    EXPECT_EQ(titleWhenTold, QStringLiteral("Quillmoor"));
    EXPECT_TRUE(shownWhenTold);
    CameraMgrParameter record;
    VlxCameraGetMgrParameter(&record);
    EXPECT_NE(record.stopped, 0);
    EXPECT_EQ(CountOf(log_, "Browse.LoadFolder(" + record.captureConfig.folder + ")"), 1);
    EXPECT_EQ(QCoreApplication::organizationName(), QStringLiteral("Varrek"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Quillmoor"));
}

TEST_F(StartupTest, WithACameraPlayIsPressedExactlyOnce)
{
    VlxSimReset({"colour", false, true, {}});
    CHarrowbyApp app(Options());
    browse_.BindTo(app.GetServices());
    int messages = 0;
    ScopedMessageBoxSink sink([&](const QString&, UINT) {
        ++messages;
        return IDOK;
    });
    ASSERT_EQ(app.InitInstance({QStringLiteral("quillmoor")}), 1);
    EXPECT_EQ(messages, 0);
    // One press starts the camera; a second would have stopped it again.
    CameraMgrParameter record;
    VlxCameraGetMgrParameter(&record);
    EXPECT_EQ(record.stopped, 0);
    EXPECT_EQ(CountOf(log_, "Browse.LoadFolder(" + record.captureConfig.folder + ")"), 1);
    // The live picture goes to the live-video window the frame made.
    CameraFrameSink* target = nullptr;
    VlxCameraGetDrawHDC(&target);
    EXPECT_NE(target, nullptr);
    EXPECT_EQ(target, app.GetServices().LiveVideo().GetDrawTarget());
    app.ExitInstance();
}

TEST_F(StartupTest, RecordingsACrashLeftAreRecoveredToldAndThenListed)
{
    VlxSimReset({"none", false, true, {}});
    QTemporaryDir captures;
    const std::filesystem::path folder = captures.path().toStdString();
    CameraMgrParameter record;
    VlxCameraGetMgrParameter(&record);
    record.captureConfig.folder = folder.string();
    VlxCameraSetCameraCaptureConfig(&record.captureConfig);
    PlantCutRecording(folder, "Clip.avi");

    CHarrowbyApp app(Options());
    browse_.BindTo(app.GetServices());
    std::vector<QString> messages;
    std::vector<std::size_t> loggedWhenTold;
    ScopedMessageBoxSink sink([&](const QString& text, UINT) {
        messages.push_back(text);
        loggedWhenTold.push_back(log_.size());
        return IDOK;
    });
    ASSERT_EQ(app.InitInstance({QStringLiteral("quillmoor")}), 1);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[0].endsWith(QStringLiteral(":\nClip.avi"))) << messages[0].toStdString();
    EXPECT_EQ(messages[1], QStringLiteral("No Camera!"));
    EXPECT_TRUE(std::filesystem::exists(folder / "Clip.avi"));
    EXPECT_FALSE(std::filesystem::exists(folder / ".Clip.avi.quillmoor-00000000000000aa.tmp"));
    EXPECT_EQ(CountOf(log_, "Browse.LoadFolder(" + folder.string() + ")"), 1);
    // Listed after the recovery, so the strip shows the recovered file.
    const auto listed
        = std::find(log_.begin(), log_.end(), "Browse.LoadFolder(" + folder.string() + ")");
    ASSERT_NE(listed, log_.end());
    EXPECT_GE(std::size_t(listed - log_.begin()), loggedWhenTold[0]);
    app.ExitInstance();
}

// A recording cut in a folder other than the capture folder of this start is recovered too:
// the manager noted that folder when the recording started.
TEST_F(StartupTest, RecordingsCutInAnotherFolderAreRecoveredFromTheNotedFolders)
{
    QTemporaryDir config, captures, elsewhere;
    const std::filesystem::path noted
        = std::filesystem::path(config.path().toStdString()) / "recording-folders.txt";
    const std::filesystem::path folder = elsewhere.path().toStdString();
    CameraManager::Options options;
    options.deterministic = true;
    options.recordingFoldersFile = noted;
    options.captureConfig.folder = captures.path().toStdString();
    VlxReplaceManager(options);
    ASSERT_TRUE(RecordingFolders(noted).Add(folder));
    PlantCutRecording(folder, "Far.avi");

    CHarrowbyApp app(Options());
    browse_.BindTo(app.GetServices());
    std::vector<QString> messages;
    ScopedMessageBoxSink sink([&](const QString& text, UINT) {
        messages.push_back(text);
        return IDOK;
    });
    ASSERT_EQ(app.InitInstance({QStringLiteral("quillmoor")}), 1);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[0].endsWith(QString::fromStdString(":\n" + (folder / "Far.avi").string())))
        << messages[0].toStdString();
    EXPECT_TRUE(std::filesystem::exists(folder / "Far.avi"));
    EXPECT_FALSE(std::filesystem::exists(folder / ".Far.avi.quillmoor-00000000000000aa.tmp"));
    EXPECT_TRUE(RecordingFolders(noted).Folders().empty());
    app.ExitInstance();
}

// A tool writes its result beside its pictures, outside the capture folder; the run that
// noted that folder was killed while it wrote. The start clears the temporary file left
// there (only the program's own, and only a stale one), and notes where this run writes
// until it ends.
TEST_F(StartupTest, TemporariesAKilledRunLeftInAnyNotedFolderAreClearedAtStart)
{
    VlxSimReset({"none", false, true, {}});
    QTemporaryDir settings, tiles, stack, after;
    ASSERT_TRUE(settings.isValid() && tiles.isValid() && stack.isValid() && after.isValid());
    const std::filesystem::path noted
        = std::filesystem::path(settings.path().toStdString()) / CHarrowbyApp::kWrittenFoldersName;
    const std::filesystem::path folder = tiles.path().toStdString();
    ASSERT_TRUE(files::NotedFolders(noted).Add(folder));
    const std::filesystem::path stale = folder / ".StitchImage.jpg.quillmoor-0123456789abcdef.tmp";
    const std::filesystem::path lookalike = folder / ".StitchImage.jpg.0123456789abcdef.tmp";
    for (const std::filesystem::path& file : {stale, lookalike}) {
        std::ofstream(file) << "half a stitch";
        std::filesystem::last_write_time(
            file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    }

    CHarrowbyApp::Options options = Options();
    options.settingsFolder = settings.path();
    CHarrowbyApp app(options);
    browse_.BindTo(app.GetServices());
    ScopedMessageBoxSink sink([](const QString&, UINT) { return IDOK; });
    ASSERT_EQ(app.InitInstance({QStringLiteral("quillmoor")}), 1);
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(lookalike)) << "another program's file was removed";
    const auto isNoted = [&noted](const std::filesystem::path& folder) {
        const std::vector<std::filesystem::path> folders = files::NotedFolders(noted).Folders();
        return std::ranges::find(folders, folder) != folders.end();
    };
    EXPECT_FALSE(isNoted(folder)) << "nothing of ours is left there to look for";

    const std::filesystem::path written = stack.path().toStdString();
    ASSERT_TRUE(files::WriteFileAtomically(written / "Fused.jpg", std::string_view("fused")));
    EXPECT_TRUE(isNoted(written));
    app.ExitInstance();
    const std::filesystem::path later = after.path().toStdString();
    ASSERT_TRUE(files::WriteFileAtomically(later / "x.jpg", std::string_view("x")));
    EXPECT_FALSE(isNoted(later)) << "noted after the program ended";
}

// The settings folder is a link into a folder every user may write (another user's, where
// the tests run as root), holding a list of written folders and one of recording folders that
// somebody planted there. The start acts on neither, and the run writes nothing there: no
// lock, no record of where it writes, no groups.
TEST_F(StartupTest, ASettingsFolderThatIsNotTheUsersOwnIsNeitherWrittenNorBelieved)
{
    QTemporaryDir config, shared, captures, work, clips, saved;
    ASSERT_TRUE(config.isValid() && shared.isValid() && captures.isValid() && work.isValid()
        && clips.isValid() && saved.isValid());
    const std::filesystem::path sharedFolder = shared.path().toStdString();
    ASSERT_EQ(::chmod(sharedFolder.c_str(), 0777), 0);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(sharedFolder.c_str(), 65534, 65534), 0);
    }
    const std::filesystem::path settings
        = std::filesystem::path(config.path().toStdString()) / "Quillmoor";
    std::filesystem::create_directory_symlink(sharedFolder, settings);

    const std::filesystem::path workFolder = work.path().toStdString();
    const std::filesystem::path stale
        = workFolder / ".StitchImage.jpg.quillmoor-0123456789abcdef.tmp";
    std::ofstream(stale) << "half a stitch";
    std::filesystem::last_write_time(
        stale, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    const std::filesystem::path clipsFolder = clips.path().toStdString();
    PlantCutRecording(clipsFolder, "Far.avi");
    const auto plant = [&](const char* name, const std::filesystem::path& folder) {
        std::ofstream(sharedFolder / name) << folder.string() << "\n";
    };
    plant(CHarrowbyApp::kWrittenFoldersName, workFolder);
    plant("recording-folders.txt", clipsFolder);
    const auto contents = [&sharedFolder] {
        std::vector<std::string> entries;
        for (const auto& entry : std::filesystem::directory_iterator(sharedFolder)) {
            std::ifstream in(entry.path());
            entries.push_back(entry.path().filename().string() + ": "
                + std::string(std::istreambuf_iterator<char>(in), {}));
        }
        std::ranges::sort(entries);
        return entries;
    };
    const std::vector<std::string> planted = contents();

    CameraManager::Options manager;
    manager.deterministic = true;
    manager.groupsFile = settings / "camera-groups.ini";
    manager.recordingFoldersFile = settings / "recording-folders.txt";
    manager.captureConfig.folder = captures.path().toStdString();
    VlxReplaceManager(manager);
    CHarrowbyApp::Options options = Options();
    options.settingsFolder = QString::fromStdString(settings.string());
    CHarrowbyApp app(options);
    browse_.BindTo(app.GetServices());
    std::vector<QString> messages;
    ScopedMessageBoxSink sink([&](const QString& text, UINT) {
        messages.push_back(text);
        return IDOK;
    });
    ASSERT_EQ(app.InitInstance({QStringLiteral("quillmoor")}), 1);
    EXPECT_EQ(
        QStringList(messages.begin(), messages.end()).join(QStringLiteral(" | ")).toStdString(),
        "No Camera!")
        << "nothing recovered";
    EXPECT_TRUE(std::filesystem::exists(stale)) << "the planted list of written folders was swept";
    EXPECT_TRUE(std::filesystem::exists(clipsFolder / ".Far.avi.quillmoor-00000000000000aa.tmp"))
        << "the planted list of recording folders was recovered from";

    ASSERT_TRUE(files::WriteFileAtomically(
        std::filesystem::path(saved.path().toStdString()) / "Fused.jpg", std::string_view("f")));
    app.ExitInstance();
    EXPECT_EQ(contents(), planted);
}

TEST_F(StartupTest, AFileOnTheCommandLineThatCannotBeOpenedEndsTheStart)
{
    VlxSimReset({"none", false, true, {}});
    CHarrowbyApp app(Options());
    std::vector<QString> messages;
    ScopedMessageBoxSink sink([&](const QString& text, UINT) {
        messages.push_back(text);
        return IDOK;
    });
    EXPECT_EQ(app.InitInstance({QStringLiteral("quillmoor"), runtime_.filePath("none.png")}), 0);
    EXPECT_EQ(messages, std::vector<QString> {QStringLiteral("This file not exists!")});
}

// A pipe in place of the settings file and one named on the command line: neither is
// waited on; the settings are left alone for a run on the defaults, and the file named is
// refused as what it is.
TEST_F(StartupTest, PipesAsTheSettingsFileOrOnTheCommandLineAreRefusedWithoutWaiting)
{
    VlxSimReset({"none", false, true, {}});
    QCoreApplication::setOrganizationName(LoadString(IDS_REGISTRY_KEY));
    const QString settingsFile = SettingsFileGuard::Files().front();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settingsFile).path()));
    const QString picture = runtime_.filePath("pipe.jpg");
    std::vector<QString> messages;
    ScopedMessageBoxSink sink([&](const QString& text, UINT) {
        messages.push_back(text);
        return IDOK;
    });
    {
        test_support::FifoTrap settingsPipe(QFile::encodeName(settingsFile).toStdString());
        test_support::FifoTrap picturePipe(QFile::encodeName(picture).toStdString());
        ASSERT_TRUE(settingsPipe.Made() && picturePipe.Made());
        {
            CHarrowbyApp app(Options());
            EXPECT_EQ(app.InitInstance({QStringLiteral("quillmoor"), picture}), 0);
        }
        EXPECT_FALSE(settingsPipe.Tripped()) << "the settings file was waited on";
        EXPECT_FALSE(picturePipe.Tripped()) << "the picture was waited on";
    }
    EXPECT_EQ(messages,
        (std::vector<QString> {LoadString(IDS_SETTINGS_NOT_REGULAR).arg(settingsFile),
            LoadString(IDS_NOT_REGULAR_FILE).arg(picture)}));
    EXPECT_TRUE(std::filesystem::is_fifo(QFile::encodeName(settingsFile).toStdString()))
        << "left as it was";
    // Once the application is gone, settings are the user's file again, the one checked.
    ASSERT_TRUE(QFile::remove(settingsFile));
    EXPECT_EQ(QSettings().fileName(), settingsFile);
}

TEST_F(StartupTest, ASecondGuardFindsTheLockHeldAndAFolderWithoutOneLeavesTheProgramUnguarded)
{
    InstanceGuard first(runtime_.path());
    ASSERT_EQ(first.Acquire(), InstanceGuard::State::Acquired);
    InstanceGuard second(runtime_.path());
    EXPECT_EQ(second.Acquire(), InstanceGuard::State::HeldElsewhere);
    // A folder that cannot hold the lock does not keep the program from starting.
    InstanceGuard nowhere(runtime_.filePath("missing/folder"));
    EXPECT_EQ(nowhere.Acquire(), InstanceGuard::State::Unguarded);
    // Nor does one where other users could plant or take the lock; nothing goes into it.
    ASSERT_TRUE(QDir(runtime_.path()).mkdir(QStringLiteral("shared")));
    ASSERT_EQ(::chmod(runtime_.filePath("shared").toLocal8Bit().constData(), 01777), 0);
    InstanceGuard shared(runtime_.filePath("shared"));
    EXPECT_EQ(shared.Acquire(), InstanceGuard::State::Unguarded);
    EXPECT_TRUE(QDir(runtime_.filePath("shared")).isEmpty());
}

// The lock beside the settings refuses a copy of another session (another runtime folder, or
// none) that shares them; a guard refused by either lock holds neither; one folder may be
// both the runtime and the settings folder.
TEST_F(StartupTest, TheSettingsLockRefusesCopiesOfOtherSessionsThatShareTheSettings)
{
    QTemporaryDir settings, otherSettings, otherRuntime, third;
    ASSERT_TRUE(
        settings.isValid() && otherSettings.isValid() && otherRuntime.isValid() && third.isValid());
    ::chmod(otherRuntime.path().toLocal8Bit().constData(), 0700);
    ::chmod(third.path().toLocal8Bit().constData(), 0700);
    InstanceGuard first(runtime_.path(), settings.path());
    ASSERT_EQ(first.Acquire(), InstanceGuard::State::Acquired);
    EXPECT_TRUE(first.HoldsRuntimeFolder());

    const struct
    {
        const char* what;
        QString runtime;
        QString settings;
        InstanceGuard::State state;
    } seconds[] = {
        {"another session, the same settings", otherRuntime.path(), settings.path(),
            InstanceGuard::State::HeldElsewhere},
        {"no runtime folder, the same settings", QString(), settings.path(),
            InstanceGuard::State::HeldElsewhere},
        {"the same session, other settings", runtime_.path(), otherSettings.path(),
            InstanceGuard::State::HeldElsewhere},
        {"another session and other settings", otherRuntime.path(), otherSettings.path(),
            InstanceGuard::State::Acquired},
    };
    for (const auto& c : seconds) {
        SCOPED_TRACE(c.what);
        InstanceGuard second(c.runtime, c.settings);
        EXPECT_EQ(second.Acquire(), c.state);
    }
    // The refused guard let go of the other settings' lock it had taken.
    InstanceGuard again(third.path(), otherSettings.path());
    EXPECT_EQ(again.Acquire(), InstanceGuard::State::Acquired);

    InstanceGuard both(otherRuntime.path(), otherRuntime.path());
    EXPECT_EQ(both.Acquire(), InstanceGuard::State::Acquired);
    EXPECT_TRUE(both.HoldsRuntimeFolder());
}

TEST_F(StartupTest, WhateverALockNobodyHoldsLeftBehindIsTakenOverAndOnlyALiveHolderRefuses)
{
    const std::filesystem::path lock
        = std::filesystem::path(runtime_.path().toStdString()) / InstanceGuard::kLockName;
    QTemporaryDir outside;
    const std::filesystem::path kept = outside.filePath("kept").toStdString();
    std::ofstream(kept) << "kept";
    const auto holding
        = [&](const char* text) { return [&, text] { std::ofstream(lock) << text; }; };
    const struct
    {
        const char* what;
        std::function<void()> plant;
    } cases[] = {
        {"an empty file", holding("")},
        {"garbage", holding("\x01\xff not a lock\n")},
        // Process 1 lives, but holds no lock on the file.
        {"the record of a live process", holding("1\nquillmoor\nelsewhere\n")},
        {"a folder", [&] { std::filesystem::create_directories(lock / "inner"); }},
        {"a link to another file", [&] { std::filesystem::create_symlink(kept, lock); }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(lock);
        c.plant();
        InstanceGuard guard(runtime_.path());
        EXPECT_EQ(guard.Acquire(), InstanceGuard::State::Acquired);
        InstanceGuard second(runtime_.path());
        EXPECT_EQ(second.Acquire(), InstanceGuard::State::HeldElsewhere);
        std::ifstream in(kept);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept")
            << "a link is never followed";
    }
}

// Waits (without sleeping) until `done`, handling events meanwhile; gives up after half a
// minute, which only a listener that never answers takes, however busy the machine.
template <class Done>
bool ProcessUntil(Done done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

TEST_F(StartupTest, RestartRequestsComeOnlyAsTheOneWord)
{
    RecordingParent frame;
    RestartListener listener(runtime_.path(), frame.GetSafeHwnd());
    ASSERT_TRUE(listener.Listen());
    EXPECT_EQ(QFileInfo(listener.SocketPath()).permissions()
            & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ReadGroup
                | QFileDevice::WriteGroup),
        QFileDevice::Permissions {})
        << "only the user reaches the socket";

    const struct
    {
        const char* name;
        QByteArray sent;
        std::size_t restarts;
    } cases[] = {
        {"the request", "restart\n", 1},
        {"something else", "reboot\n", 0},
        {"too long", QByteArray(64, 'r'), 0},
        {"the request in two parts", "rest", 1},
    };
    std::size_t expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QLocalSocket client;
        client.connectToServer(listener.SocketPath());
        ASSERT_TRUE(client.waitForConnected(5000));
        client.write(c.sent);
        if (c.sent == "rest")
            client.write("art\n");
        client.flush();
        // The listener hangs up once it has read a request, whatever it was.
        ProcessUntil([&] {
            client.waitForDisconnected(10);
            return client.state() == QLocalSocket::UnconnectedState;
        });
        expected += c.restarts;
        Pump();
        EXPECT_EQ(frame.Only(WM_CAMERA_RESTART).size(), expected);
    }
}

bool Disconnected(QLocalSocket& client)
{
    return ProcessUntil([&] {
        client.waitForDisconnected(10);
        return client.state() == QLocalSocket::UnconnectedState;
    });
}

// Sends the request as a client does; false when the socket took no connection.
bool SendRestart(const QString& socket)
{
    QLocalSocket request;
    request.connectToServer(socket);
    // The listener serves on this thread: waiting blocked, as waitForConnected does, would
    // keep it from taking the connections queued before this one, and a full queue would
    // never make room.
    if (!ProcessUntil([&] { return request.state() == QLocalSocket::ConnectedState; }))
        return false;
    request.write("restart\n");
    request.flush();
    return Disconnected(request);
}

TEST_F(StartupTest, SilentClientsAreHungUpOnAndHalfARequestDoesNothing)
{
    // Something left at the socket's name does not keep the socket from being made.
    ASSERT_TRUE(
        QDir(runtime_.path())
            .mkpath(QLatin1String(RestartListener::kSocketName) + QStringLiteral("/inner")));
    RecordingParent frame;
    RestartListener listener(
        runtime_.path(), frame.GetSafeHwnd(), {8, std::chrono::milliseconds(20)});
    ASSERT_TRUE(listener.Listen());
    for (const QByteArray& sent : {QByteArray(), QByteArray("rest")}) {
        SCOPED_TRACE(sent.toStdString());
        QLocalSocket client;
        client.connectToServer(listener.SocketPath());
        ASSERT_TRUE(client.waitForConnected(5000));
        client.write(sent);
        client.flush();
        EXPECT_TRUE(Disconnected(client));
    }
    Pump();
    EXPECT_TRUE(frame.Only(WM_CAMERA_RESTART).empty());
}

TEST_F(StartupTest, BeyondTheLimitTheOldestConnectionMakesRoom)
{
    RecordingParent frame;
    RestartListener listener(runtime_.path(), frame.GetSafeHwnd(), {2, std::chrono::hours(1)});
    ASSERT_TRUE(listener.Listen());
    std::array<QLocalSocket, 3> idle;
    for (QLocalSocket& client : idle) {
        client.connectToServer(listener.SocketPath());
        ASSERT_TRUE(client.waitForConnected(5000));
        // Accepted in the order they came.
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(Disconnected(idle[0]));
    EXPECT_EQ(idle[1].state(), QLocalSocket::ConnectedState);
    EXPECT_EQ(idle[2].state(), QLocalSocket::ConnectedState);

    EXPECT_TRUE(SendRestart(listener.SocketPath()));
    Pump();
    EXPECT_EQ(frame.Only(WM_CAMERA_RESTART).size(), 1u);
}

// A forked process that runs `work` (plain system calls only) and then waits to be killed,
// which it is when this goes.
class ChildProcess
{
public:
    template <class Work>
    explicit ChildProcess(Work work)
        : pid_(::fork())
    {
        if (pid_ != 0)
            return;
        work();
        for (;;)
            ::pause();
    }
    ~ChildProcess()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

private:
    pid_t pid_;
};

// The descriptors this process has open.
int OpenDescriptors()
{
    return int(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

TEST_F(StartupTest, HundredsOfClientsThatStayConnectedLeaveTheSocketListening)
{
    RecordingParent frame;
    RestartListener listener(runtime_.path(), frame.GetSafeHwnd());
    ASSERT_TRUE(listener.Listen());
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray path = listener.SocketPath().toLocal8Bit();
    ASSERT_LT(std::size_t(path.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));

    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit lowered = saved;
    lowered.rlim_cur = rlim_t(OpenDescriptors() + 40);

    // The clients live in a child process, so that only the listener's descriptors count
    // against this process's limit. The child says when all have connected (or failed to).
    int done[2];
    ASSERT_EQ(::pipe2(done, O_CLOEXEC), 0);
    const ChildProcess clients([&] {
        for (int i = 0; i < 200; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (fd >= 0)
                ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        }
        const char byte = 1;
        if (::write(done[1], &byte, 1) != 1)
            ::_exit(1);
    });
    ::close(done[1]);

    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    pollfd ready {done[0], POLLIN, 0};
    QElapsedTimer timer;
    timer.start();
    while (::poll(&ready, 1, 0) == 0 && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    ::close(done[0]);
    EXPECT_NE(ready.revents, 0) << "the clients never all got through";

    EXPECT_TRUE(SendRestart(listener.SocketPath()));
    Pump();
    EXPECT_EQ(frame.Only(WM_CAMERA_RESTART).size(), 1u);
}

} // namespace
