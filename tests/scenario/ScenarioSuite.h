// The gtest fixture of a group of scenarios: one started program for the whole suite (its
// state carries from scenario to scenario, so each leaves the program as it found it), or
// a fresh one where a scenario needs a clean start (StartProgram from SetUp).
#pragma once

#include "Program.h"

#include <gtest/gtest.h>

#include <memory>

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

    // Fails every scenario of a suite whose program did not start.
    void SetUp() override;
    // Armed answers no window took fail the scenario; a failed scenario leaves a picture of
    // the main window next to the home folder (kept when anything failed).
    void TearDown() override;

private:
    static inline std::unique_ptr<Program> program_;
};

} // namespace scenario
