// The program driver.
#include "Program.h"

#include "WindowsOnScreen.h"

#include "app/HarrowbyApp.h"
#include "app/MainFrame.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/cameramgr/VlxSimulation.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace scenario {

namespace {

std::filesystem::path& Folder()
{
    static std::filesystem::path folder;
    return folder;
}

QStringList CommandLine(const QStringList& arguments)
{
    // The program's name as main() gets it: this executable's.
    QStringList line {QCoreApplication::arguments().value(0, QStringLiteral("quillmoor"))};
    return line + arguments;
}

// The program's windows a user still sees: class, object name and title of each.
QString ShownWindows()
{
    QStringList shown;
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            shown << QStringLiteral("%1 \"%2\" (%3)")
                         .arg(QString::fromLatin1(window->metaObject()->className()),
                             window->objectName(), window->windowTitle());
    return shown.isEmpty() ? QStringLiteral("none") : shown.join(QStringLiteral(", "));
}

} // namespace

bool Program::PrepareEnvironment()
{
    const char* temporary = std::getenv("TMPDIR");
    const std::filesystem::path base
        = temporary != nullptr && *temporary != '\0' ? temporary : "/tmp";
    std::string pattern = (base / "quillmoor-scenario-XXXXXX").string();
    // Made with mode 0700, so the runtime folder inside it is private as well.
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror(("cannot make " + pattern).c_str());
        return false;
    }
    Folder() = pattern;
    const std::filesystem::path home = Folder() / "home";
    const std::pair<const char*, std::filesystem::path> variables[] = {
        {"HOME", home},
        {"XDG_CONFIG_HOME", home / ".config"},
        {"XDG_DATA_HOME", home / ".local/share"},
        {"XDG_CACHE_HOME", home / ".cache"},
        {"XDG_RUNTIME_DIR", Folder() / "runtime"},
    };
    for (const auto& [name, folder] : variables) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) {
            std::fprintf(stderr, "cannot make %s: %s\n", folder.c_str(), error.message().c_str());
            return false;
        }
        ::setenv(name, folder.c_str(), 1);
    }
    // Qt refuses a runtime folder that others may enter.
    std::filesystem::permissions(Folder() / "runtime", std::filesystem::perms::owner_all,
        std::filesystem::perm_options::replace);
    return true;
}

void Program::RemoveEnvironment()
{
    std::error_code error;
    if (!Folder().empty())
        std::filesystem::remove_all(Folder(), error);
}

std::filesystem::path Program::EnvironmentFolder()
{
    return Folder();
}

Program::Program(Options options)
    : options_(std::move(options))
{
    WindowsOnScreen::Watch();
    VlxSimResetToProgram({options_.cameras, false, true, {}});
    if (options_.answersAtStart)
        options_.answersAtStart(modals_);
    app_ = StartQuillmoor(CommandLine(options_.arguments));
    if (!app_)
        return;
    CMainFrame* frame = app_->GetMainFrame();
    // A desktop's window manager gives a new main window the keyboard; a bare X server or
    // the offscreen platform waits to be asked.
    frame->activateWindow();
    (void)WaitUntil(
        [frame] {
            return frame->isVisible() && frame->windowHandle() != nullptr
                && frame->windowHandle()->isExposed() && frame->isActiveWindow();
        },
        QStringLiteral("the main window to show and take the keyboard"),
        [frame] {
            return QStringLiteral("visible %1, active %2")
                .arg(frame->isVisible())
                .arg(frame->isActiveWindow());
        });
}

Program::~Program()
{
    if (!app_)
        return;
    CMainFrame* frame = app_->GetMainFrame();
    if (frame != nullptr && frame->isVisible()) {
        frame->close();
        (void)WaitUntil([frame] { return frame->IsCloseComplete() && !frame->isVisible(); },
            QStringLiteral("the main window to close"));
    }
    app_->ExitInstance();
    app_.reset();
}

bool Program::RunToItsEnd(const std::function<void()>& act, std::chrono::milliseconds deadline)
{
    if (!app_)
        return false;
    // What ends the loop when the program does not: a code no exit of the program gives.
    constexpr int kEndedByHarness = -4711;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [] { QCoreApplication::exit(kEndedByHarness); });
    // The input goes in once the loop runs, as a user's does: the program decides to end
    // only from within its loop. Input that failed has said so, and ends the loop at once.
    bool acted = false;
    QTimer::singleShot(0, &limit, [&] {
        act();
        acted = !::testing::Test::HasFatalFailure();
        limit.start(acted ? deadline : std::chrono::milliseconds(0));
    });
    const bool ended = QApplication::exec() != kEndedByHarness;
    if (!ended && acted)
        ADD_FAILURE() << "Step \"" << CurrentStep().toStdString() << "\": the program's loop still "
                      << "ran " << deadline.count()
                      << " ms later; windows shown: " << ShownWindows().toStdString();
    app_->ExitInstance();
    app_.reset();
    return ended;
}

CMainFrame& Program::Frame()
{
    return *app_->GetMainFrame();
}

Services& Program::GetServices()
{
    return app_->GetServices();
}

std::filesystem::path Program::CaptureFolder() const
{
    CameraMgrParameter record;
    VlxCameraGetMgrParameter(&record);
    return record.captureConfig.folder;
}

std::unique_ptr<CHarrowbyApp> Program::StartAnother()
{
    return StartQuillmoor(CommandLine({}));
}

} // namespace scenario
