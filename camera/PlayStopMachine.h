// The program's one Play/Stop decision, with the retry of a stop the camera manager
// refuses while it is busy and the restart a resolution change asks for.
//
// The manager's `stopped` flag alone says whether a press starts or stops. What the
// manager cannot know is kept here: a stop still being retried, and whether the camera is
// to start again once that stop went through. Every stop that goes through, whoever made
// it, ends the retry, so a retry timer left from an earlier busy stop never fires into a
// camera that is already stopped and starts it again.
#pragma once

namespace camera {

enum class PlayState
{
    Idle, // no stop outstanding
    Stopping, // a stop was refused; retried by the timer
    Restarting, // as Stopping, and the camera starts again once the stop goes through
};

struct PlayActions
{
    bool start = false; // initialise the camera
    bool tryStop = false; // ask the manager to let the camera go; report with OnStopResult
    bool armRetry = false; // (re)start the retry timer
    bool killRetry = false; // stop the retry timer
    friend bool operator==(const PlayActions&, const PlayActions&) = default;
};

class PlayStopMachine
{
public:
    PlayState State() const { return state_; }

    // Play/Stop pressed (by the user or any caller of the panel's toggle). A stop asked for
    // now replaces a restart that was waiting.
    PlayActions OnPress(bool cameraStopped);
    // A resolution change that needs the camera started again; nothing while stopped.
    PlayActions OnRestart(bool cameraStopped);
    // The outcome of the last tryStop: released, or refused as busy.
    PlayActions OnStopResult(bool released);
    // The retry timer fired.
    PlayActions OnRetryTimer(bool cameraStopped);
    // The camera was let go by another path (unplug, deselection).
    PlayActions OnStoppedElsewhere();

private:
    PlayState state_ = PlayState::Idle;
};

} // namespace camera
