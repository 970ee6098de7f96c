// The white-balance wizard's course: what each press asks for in each state, what it
// shows, and that it closes once.
#include "camera/WhiteBalanceMachine.h"

#include <gtest/gtest.h>

namespace {

using Machine = camera::WhiteBalanceMachine;
using Action = Machine::Action;
using Text = Machine::Text;
using Caption = Machine::Caption;

// A machine driven to `state` the way the wizard gets there (camera calls succeeding
// as needed).
Machine Reach(int state)
{
    Machine m;
    if (state == 0)
        return m;
    m.Ok();
    m.Initialized();
    if (state >= 2)
        m.Ok();
    if (state == 3)
        m.Balanced(true);
    if (state >= 4) {
        m.Balanced(false);
        if (state == 5)
            m.Ok();
    }
    EXPECT_EQ(m.State(), state);
    return m;
}

TEST(WhiteBalanceMachine, EachStateShowsItsTextAndButtons)
{
    const struct
    {
        int state;
        Machine::View view;
    } cases[] = {
        {0, {Text::Intro, Caption::Initialize, Caption::Cancel, true}},
        {1, {Text::Light, Caption::Next, Caption::Cancel, false}},
        {2, {Text::Blank, Caption::GetWhiteBalance, Caption::Cancel, false}},
        {3, {Text::Done, Caption::Finish, Caption::Cancel, false}},
        {4, {Text::Overexposed, Caption::SetExposureManually, Caption::Retry, true}},
        {5, {Text::Manual, Caption::GetWhiteBalance, Caption::Retry, false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Reach(c.state).GetView(), c.view) << c.state;
}

TEST(WhiteBalanceMachine, PressesAskForTheRightStepInEveryState)
{
    const struct
    {
        int state;
        Action ok, cancel, closeBox;
        int afterOk, afterCancel;
    } cases[] = {
        // OK in 0 asks for the calls and waits for them; 1 and 4 move on by themselves.
        {0, Action::Initialize, Action::Close, Action::Close, 0, 0},
        {1, Action::None, Action::Close, Action::Close, 2, 1},
        {2, Action::Balance, Action::Close, Action::Close, 2, 2},
        {3, Action::Close, Action::Close, Action::Close, 3, 3},
        // Cancel is Retry here: back to the blank field, no camera call.
        {4, Action::None, Action::None, Action::Close, 5, 2},
        {5, Action::Balance, Action::Close, Action::Close, 5, 5},
    };
    for (const auto& c : cases) {
        Machine ok = Reach(c.state);
        EXPECT_EQ(ok.Ok(), c.ok) << c.state;
        EXPECT_EQ(ok.State(), c.afterOk) << c.state;
        Machine cancel = Reach(c.state);
        EXPECT_EQ(cancel.Cancel(), c.cancel) << c.state;
        EXPECT_EQ(cancel.State(), c.afterCancel) << c.state;
        EXPECT_EQ(Reach(c.state).CloseBox(), c.closeBox) << c.state;
    }
}

TEST(WhiteBalanceMachine, FailuresReturnToTheOverexposureStepEachTime)
{
    Machine m = Reach(2);
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(m.Ok(), Action::Balance);
        m.Balanced(false);
        EXPECT_EQ(m.State(), 4) << round;
        EXPECT_EQ(m.Ok(), Action::None); // set exposure manually
        EXPECT_EQ(m.State(), 5);
    }
    EXPECT_EQ(m.Cancel(), Action::Close); // Cancel is hidden in 5: Escape closes
    Machine retry = Reach(4);
    EXPECT_EQ(retry.Cancel(), Action::None);
    ASSERT_EQ(retry.Ok(), Action::Balance);
    retry.Balanced(true);
    EXPECT_EQ(retry.State(), 3);
}

TEST(WhiteBalanceMachine, AStepNotMadeLeavesTheStateAndClosingHappensOnce)
{
    Machine stopped;
    EXPECT_EQ(stopped.Ok(), Action::Initialize);
    EXPECT_EQ(stopped.Ok(), Action::Initialize); // the camera was stopped: asked again
    EXPECT_EQ(stopped.State(), 0);
    stopped.Balanced(true); // a result nobody asked for changes nothing
    EXPECT_EQ(stopped.State(), 0);

    for (int state = 0; state <= 5; ++state) {
        Machine m = Reach(state);
        EXPECT_EQ(m.CloseBox(), Action::Close) << state;
        EXPECT_TRUE(m.Closed());
        const Machine::View shown = m.GetView();
        EXPECT_EQ(m.Ok(), Action::None) << state;
        EXPECT_EQ(m.Cancel(), Action::None) << state;
        EXPECT_EQ(m.CloseBox(), Action::None) << state;
        m.Initialized();
        m.Balanced(false);
        EXPECT_EQ(m.State(), state);
        EXPECT_EQ(m.GetView(), shown);
    }
}

} // namespace
