// The white-balance wizard's course apart from its window: six states, what OK, Cancel
// and the close box ask for in each, and what the wizard shows.
//
// The camera calls are the caller's: OK in state 0 asks for Initialize, in states 2 and 5
// for Balance; the caller makes the calls and reports back (Initialized, Balanced), so a
// step the caller could not make (the camera stopped) leaves the state as it was. Once
// the wizard asked to close it is closed: every further press asks for nothing, since
// its owner deletes it exactly once.
#pragma once

namespace camera {

class WhiteBalanceMachine
{
public:
    enum class Action
    {
        None,
        Initialize, // defaults, automatic exposure on and unlocked, then the panels reload
        Balance, // the manager's one-shot white balance
        Close, // tell the owner the wizard ended
    };
    enum class Text
    {
        Intro,
        Light,
        Blank,
        Done,
        Overexposed,
        Manual,
    };
    enum class Caption
    {
        Cancel,
        Initialize,
        Next,
        GetWhiteBalance,
        Finish,
        Retry,
        SetExposureManually,
    };
    struct View
    {
        Text text = Text::Intro;
        Caption ok = Caption::Initialize;
        Caption cancel = Caption::Cancel;
        bool cancelShown = true;
        friend bool operator==(const View&, const View&) = default;
    };

    Action Ok();
    // Cancel, Retry and Escape.
    Action Cancel();
    // The caption's close box: closes from every state.
    Action CloseBox();
    // The Initialize calls were made: on to the illumination step.
    void Initialized();
    // The white balance's outcome: success finishes, anything else is overexposure.
    void Balanced(bool success);

    int State() const { return state_; }
    bool Closed() const { return closed_; }
    View GetView() const { return view_; }

private:
    Action CloseOnce();

    int state_ = 0;
    bool closed_ = false;
    View view_;
};

} // namespace camera
