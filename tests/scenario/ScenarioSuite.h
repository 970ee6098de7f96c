// The gtest fixture of a group of scenarios: one started program for the whole suite (its
// state carries from scenario to scenario, so each leaves the program as it found it), or
// a fresh one where a scenario needs a clean start (StartProgram from SetUp).
#pragma once

#include "Program.h"

#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace scenario {

class ScenarioSuite : public ::testing::Test
{
public:
    // A suite starts its program from its own SetUpTestSuite with StartProgram.
    static void TearDownTestSuite() { program_.reset(); }

protected:
    // Ends the program running, if any, and starts one with `options`.
    static void StartProgram(Program::Options options);
    static Program& TheProgram() { return *program_; }
    // Ends the program as a user does, with the main window's close button, running its
    // loop to the end (Program::RunToItsEnd), then starts it again with `options` in the same
    // home; fails when the loop did not end by itself or the new start was refused.
    static void CloseAndStartAgain(Program::Options options);

    // Fails every scenario of a suite whose program did not start; notes the windows that
    // show as the scenario begins.
    void SetUp() override;
    // Armed answers no window took fail the scenario. A failed scenario leaves a picture of
    // the main window next to the home folder (kept when anything failed), and nothing open
    // for the next one: every window that shows now and did not as it began (the print
    // layout, a list, a dialog) is closed with its close box. A suite's own TearDown calls
    // this first, so that its way back (a tab, a tool bar) has nothing in its way.
    void TearDown() override;

private:
    static inline std::unique_ptr<Program> program_;
    std::vector<QPointer<QWidget>> windowsAtStart_;
};

} // namespace scenario
