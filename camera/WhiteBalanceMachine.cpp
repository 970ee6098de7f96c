// The white-balance wizard's states.
#include "camera/WhiteBalanceMachine.h"

namespace camera {

using Action = WhiteBalanceMachine::Action;

Action WhiteBalanceMachine::CloseOnce()
{
    // closed_ makes Close come out at most once, so the owner deletes the wizard once.
    if (closed_)
        return Action::None;
    closed_ = true;
    return Action::Close;
}

Action WhiteBalanceMachine::Ok()
{
    if (closed_)
        return Action::None;
    switch (state_) {
    case 0:
        // Only asks; the state moves to 1 when the caller reports back through Initialized.
        return Action::Initialize;
    case 1:
        // The cancel caption is kept but hidden.
        view_ = {Text::Blank, Caption::GetWhiteBalance, view_.cancel, false};
        state_ = 2;
        return Action::None;
    case 2:
    case 5:
        // The state stays until Balanced reports the outcome: 3 on success, 4 otherwise.
        return Action::Balance;
    case 3:
        return CloseOnce();
    case 4:
        // OK in state 4 is "Set exposure manually": state 5 shows the manual text, and its OK
        // balances again.
        view_ = {Text::Manual, Caption::GetWhiteBalance, view_.cancel, false};
        state_ = 5;
        return Action::None;
    default:
        return Action::None;
    }
}

Action WhiteBalanceMachine::Cancel()
{
    if (closed_)
        return Action::None;
    // In state 4 Cancel is captioned Retry.
    if (state_ == 4) {
        // Retry: back to the blank field, without a camera call.
        view_ = {Text::Blank, Caption::GetWhiteBalance, view_.cancel, false};
        state_ = 2;
        return Action::None;
    }
    return CloseOnce();
}

Action WhiteBalanceMachine::CloseBox()
{
    return CloseOnce();
}

void WhiteBalanceMachine::Initialized()
{
    // Reports that arrive late or out of order, after closing or outside state 0, change nothing.
    if (closed_ || state_ != 0)
        return;
    view_ = {Text::Light, Caption::Next, view_.cancel, false};
    state_ = 1;
}

void WhiteBalanceMachine::Balanced(bool success)
{
    // Only a balance asked for in states 2 or 5 is taken; any other report is dropped.
    if (closed_ || (state_ != 2 && state_ != 5))
        return;
    if (success) {
        view_ = {Text::Done, Caption::Finish, view_.cancel, false};
        state_ = 3;
    } else {
        // The one view that shows the cancel button, as Retry.
        view_ = {Text::Overexposed, Caption::SetExposureManually, Caption::Retry, true};
        state_ = 4;
    }
}

} // namespace camera
