// The program driver of the scenarios: a throwaway environment for the process, and the
// program started in it exactly as main() starts it (StartQuillmoor), with the simulated
// camera manager in its deterministic mode.
//
// The environment (PrepareEnvironment, from the scenario main before the QApplication
// exists): HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and XDG_RUNTIME_DIR (mode
// 0700) point into a fresh temporary folder, and QStandardPaths' test mode stays off, so the
// program finds its settings, data folder, capture folder ($HOME/Pictures/Quillmoor),
// instance lock and restart socket where a user's copy would.
//
// UI thread only.
#pragma once

#include "Modals.h"
#include "Waits.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class CHarrowbyApp;
class CMainFrame;
class Services;

namespace scenario {

class Program
{
public:
    struct Options
    {
        // The simulated cameras plugged in at start, in list order: "colour", "mono",
        // "colour,mono", "none" (the keys of the camera profiles).
        std::string cameras = "colour";
        // The command line after the program's name.
        QStringList arguments {};
        // Arms the answers to what the start-up itself asks or tells, before it runs.
        std::function<void(Modals&)> answersAtStart {};
    };

    // Makes the throwaway folder and points the environment at it; false, with the reason
    // on stderr, when it cannot.
    static bool PrepareEnvironment();
    // Removes the throwaway folder (the scenario main does when every scenario passed, and
    // keeps it, with the screenshots of failures, otherwise).
    static void RemoveEnvironment();
    static std::filesystem::path EnvironmentFolder();

    // Puts a fresh simulated camera manager in deterministic mode with the cameras asked
    // for, starts the program as main() does and waits until its main window shows and is
    // active. A start the program refuses leaves Started() false.
    explicit Program(Options options);
    // Closes the main window as its close button does, waits until the close has run, and
    // ends the application as main() does after its loop (nothing, once RunToItsEnd ran).
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool Started() const { return app_ != nullptr; }
    CHarrowbyApp& App() { return *app_; }
    CMainFrame& Frame();
    Services& GetServices();
    Modals& Answers() { return modals_; }
    // The camera manager's capture folder as the program has it now.
    std::filesystem::path CaptureFolder() const;

    // Runs the program's message loop as main() does (QApplication::exec), with `act` (the
    // user's input that is to end the program) done inside it, then ends the application
    // as main() does after its loop. True when the program ended its loop by itself, at
    // most `deadline` after `act`; otherwise the test fails, naming the windows still
    // shown, and the harness ends the loop. Either way the program has ended: Started() is
    // false, and a new start needs a new Program (the same home and runtime folder).
    [[nodiscard]] bool RunToItsEnd(
        const std::function<void()>& act, std::chrono::milliseconds deadline = kDeadline);

    // Another start of the program in this process, as a second copy started by the same
    // user would run it (same runtime folder); null when the start-up refused to run.
    std::unique_ptr<CHarrowbyApp> StartAnother();

private:
    Options options_;
    // First: it must be watching before the start-up can ask anything.
    Modals modals_;
    std::unique_ptr<CHarrowbyApp> app_;
};

} // namespace scenario
