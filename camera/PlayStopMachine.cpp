// The Play/Stop state machine.
#include "camera/PlayStopMachine.h"

namespace camera {

PlayActions PlayStopMachine::OnPress(bool cameraStopped)
{
    PlayActions actions;
    // A stopped camera makes the press a start, whatever stop was pending; a timer armed by an
    // earlier refused stop is killed so it cannot fire later.
    if (cameraStopped) {
        // Whatever was outstanding is over: the camera is already stopped.
        actions.killRetry = state_ != PlayState::Idle;
        state_ = PlayState::Idle;
        actions.start = true;
        return actions;
    }
    // Overwrites Restarting too, so a restart waiting on a busy stop turns into a plain stop.
    state_ = PlayState::Stopping;
    actions.tryStop = true;
    return actions;
}

PlayActions PlayStopMachine::OnRestart(bool cameraStopped)
{
    PlayActions actions;
    // Nothing to restart: the next Play starts the camera with the new resolution anyway.
    if (cameraStopped)
        return actions;
    state_ = PlayState::Restarting;
    actions.tryStop = true;
    return actions;
}

PlayActions PlayStopMachine::OnStopResult(bool released)
{
    PlayActions actions;
    if (!released) {
        // A refused stop from Idle becomes Stopping so the timer retries it; Stopping and
        // Restarting stay as they are.
        if (state_ == PlayState::Idle)
            state_ = PlayState::Stopping;
        actions.armRetry = true;
        return actions;
    }
    actions.killRetry = true;
    // Start only if a restart was waiting; a plain stop ends here.
    actions.start = state_ == PlayState::Restarting;
    state_ = PlayState::Idle;
    return actions;
}

PlayActions PlayStopMachine::OnRetryTimer(bool cameraStopped)
{
    PlayActions actions;
    // Killed on every fire; a stop refused again re-arms the timer through OnStopResult.
    actions.killRetry = true;
    if (state_ == PlayState::Idle)
        return actions;
    // The stop went through by another path before the timer fired, so only the pending restart,
    // if any, is carried out.
    if (cameraStopped) {
        actions.start = state_ == PlayState::Restarting;
        state_ = PlayState::Idle;
        return actions;
    }
    actions.tryStop = true;
    return actions;
}

PlayActions PlayStopMachine::OnStoppedElsewhere()
{
    PlayActions actions;
    actions.killRetry = true;
    state_ = PlayState::Idle;
    return actions;
}

} // namespace camera
