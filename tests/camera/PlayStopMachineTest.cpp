// The Play/Stop state machine: presses, busy stops and their retries, restarts, and the
// stale retry that must never start a stopped camera.
#include "camera/PlayStopMachine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using camera::PlayActions;
using camera::PlayState;
using camera::PlayStopMachine;

// The five inputs a sequence can feed the machine; Fire maps each one to exactly one machine
// method.
enum class Event
{
    Press,
    Restart,
    StopResult,
    RetryTimer,
    StoppedElsewhere,
};

// One step of a sequence: the event with its flag, then the actions and the state expected right
// after the machine handles it.
struct MachineStep
{
    Event event;
    bool flag; // camera stopped (Press, Restart, RetryTimer) or released (StopResult)
    PlayActions actions;
    PlayState state;
};

// Named action sets; with designated initializers every field left out stays at its default, so
// each constant sets only the flags it names.
constexpr PlayActions kNothing {};
constexpr PlayActions kStart {.start = true};
constexpr PlayActions kTryStop {.tryStop = true};
constexpr PlayActions kArm {.armRetry = true};
constexpr PlayActions kKill {.killRetry = true};
constexpr PlayActions kKillAndStart {.start = true, .killRetry = true};
constexpr PlayActions kKillAndRetry {.tryStop = true, .killRetry = true};

// Dispatches one event to its handler and returns that handler's actions; StoppedElsewhere takes
// no flag, so the step's flag is ignored for it.
PlayActions Fire(PlayStopMachine& machine, Event event, bool flag)
{
    switch (event) {
    case Event::Press:
        return machine.OnPress(flag);
    case Event::Restart:
        return machine.OnRestart(flag);
    case Event::StopResult:
        return machine.OnStopResult(flag);
    case Event::RetryTimer:
        return machine.OnRetryTimer(flag);
    case Event::StoppedElsewhere:
        return machine.OnStoppedElsewhere();
    }
    // Reached only for a value outside the enumerators; keeps every path returning an action set.
    return {};
}

// Each sequence runs on a fresh machine, so it starts from the initial state; EXPECT keeps later
// steps running after a mismatch, and every failure names the sequence and step index.
void Replay(const std::string& name, const std::vector<MachineStep>& steps)
{
    PlayStopMachine machine;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const MachineStep& s = steps[i];
        EXPECT_EQ(Fire(machine, s.event, s.flag), s.actions) << name << ", step " << i;
        EXPECT_EQ(machine.State(), s.state) << name << ", step " << i;
    }
}

TEST(PlayStopMachine, Sequences)
{
    using E = Event;
    using S = PlayState;
    Replay("start", {{E::Press, true, kStart, S::Idle}});
    Replay(
        "stop", {{E::Press, false, kTryStop, S::Stopping}, {E::StopResult, true, kKill, S::Idle}});
    // A busy stop (StopResult false) arms a retry; the timer kills that retry and tries the stop
    // again, and this repeats until a result reports the camera released.
    Replay("busy twice, then released",
        {{E::Press, false, kTryStop, S::Stopping}, {E::StopResult, false, kArm, S::Stopping},
            {E::RetryTimer, false, kKillAndRetry, S::Stopping},
            {E::StopResult, false, kArm, S::Stopping},
            {E::RetryTimer, false, kKillAndRetry, S::Stopping},
            {E::StopResult, true, kKill, S::Idle}});
    // The first retry is still armed when the second press's stop succeeds; its timer then fires
    // with the camera stopped and must yield only kKill in Idle, never a start.
    Replay("a second press stops the camera; the old retry starts nothing",
        {{E::Press, false, kTryStop, S::Stopping}, {E::StopResult, false, kArm, S::Stopping},
            {E::Press, false, kTryStop, S::Stopping}, {E::StopResult, true, kKill, S::Idle},
            {E::RetryTimer, true, kKill, S::Idle}});
    Replay("restart released at once",
        {{E::Restart, false, kTryStop, S::Restarting},
            {E::StopResult, true, kKillAndStart, S::Idle}});
    // A restart keeps its Restarting state through the busy rounds, so only the final release adds
    // the start.
    Replay("restart waits for a busy stop",
        {{E::Restart, false, kTryStop, S::Restarting}, {E::StopResult, false, kArm, S::Restarting},
            {E::RetryTimer, false, kKillAndRetry, S::Restarting},
            {E::StopResult, true, kKillAndStart, S::Idle}});
    Replay("restart of a stopped camera", {{E::Restart, true, kNothing, S::Idle}});
    // The press turns the waiting restart into a plain stop, so the release brings kKill without a
    // start.
    Replay("a press while a restart waits asks for a plain stop",
        {{E::Restart, false, kTryStop, S::Restarting}, {E::StopResult, false, kArm, S::Restarting},
            {E::Press, false, kTryStop, S::Stopping}, {E::StopResult, true, kKill, S::Idle}});
    // An outside stop clears the retry and returns to Idle; the timer that fires afterwards only
    // kills.
    Replay("stopped by an unplug while retrying",
        {{E::Press, false, kTryStop, S::Stopping}, {E::StopResult, false, kArm, S::Stopping},
            {E::StoppedElsewhere, false, kKill, S::Idle}, {E::RetryTimer, true, kKill, S::Idle}});
    // A press that finds the camera already stopped while Stopping kills the retry and starts the
    // camera.
    Replay("a press finds the camera gone while retrying",
        {{E::Press, false, kTryStop, S::Stopping}, {E::StopResult, false, kArm, S::Stopping},
            {E::Press, true, kKillAndStart, S::Idle}});
    Replay("the camera went while a restart waited",
        {{E::Restart, false, kTryStop, S::Restarting}, {E::StopResult, false, kArm, S::Restarting},
            {E::RetryTimer, true, kKillAndStart, S::Idle}});
}

} // namespace
