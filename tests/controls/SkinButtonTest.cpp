// The skinned button and the repeat button: the check and radio state machine under
// synthetic mouse input, and the repeat on a manual clock.
#include "controls/SkinButton.h"
#include "controls/SpinRepeatButton.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TickClock.h"
#include "support/WidgetTestSupport.h"

#include <QFocusEvent>

#include <algorithm>
#include <functional>

namespace {

// Screenshot takes this group name together with an image name; the button and spin screenshots
// both use it.
const QString kScreens = QStringLiteral("control_screens");

// Each test gets a fresh RecordingParent, whose records every button's notices land in, plus two
// cursor points measured against the 69x19 geometry that Make gives each button.
class SkinButtonTest : public ::testing::Test
{
protected:
    RecordingParent parent;
    QPoint inside {10, 8};
    // x 200 lies past the 69-pixel width, so a release here is not a click.
    QPoint outside {200, 8};

    template <typename Button = CSkinButton>
    Button* Make(ButtonBehaviour behaviour, int id)
    {
        Button* button = nullptr;
        // The spin button's constructor takes only the parent, so its behaviour argument is
        // dropped; if constexpr keeps the two-argument call from being compiled for it.
        if constexpr (std::is_same_v<Button, CSpinRepeatButton>)
            button = new Button(&parent);
        else
            button = new Button(&parent, behaviour);
        // This id is what the click notices carry in the low word of wParam and what
        // ChecksAtClickNotice compares against.
        button->SetDlgCtrlID(id);
        button->setGeometry(0, 0, 69, 19);
        return button;
    }

    // The check state each click notice found, in order.
    std::vector<BOOL> ChecksAtClickNotice(const CSkinButton& button)
    {
        // Pairs the n-th WM_COMMAND with the n-th value the test's onMessage hook recorded, after
        // checking that each one is BN_CLICKED (high word) for this id (low word) with the
        // button's handle in lParam; the hook must therefore push one value per notice.
        std::vector<BOOL> seen;
        for (const auto& m : parent.Only(WM_COMMAND)) {
            EXPECT_EQ(m.wParam, (WPARAM(BN_CLICKED) << 16) | WPARAM(button.GetDlgCtrlID()));
            EXPECT_EQ(m.lParam, LPARAM(button.GetSafeHwnd()));
            seen.push_back(checksAtNotice[seen.size()]);
        }
        return seen;
    }
    // Filled by a test's onMessage hook at the moment each notice arrives.
    std::vector<BOOL> checksAtNotice;
};

TEST_F(SkinButtonTest, CheckBoxTogglesBeforeTheClickNoticeAndNotWhenReleasedOutside)
{
    auto* box = Make(ButtonBehaviour::CheckBox, 1001);
    // The hook runs while the notice is being delivered, so it sees the check state as it was
    // then; a 1 here proves the toggle came first.
    parent.onMessage = [&](const RecordedMessage& m) {
        if (m.message == WM_COMMAND)
            checksAtNotice.push_back(box->GetCheck());
    };
    // Stays -1 if clicked never fires.
    BOOL checkAtSignal = -1;
    QObject::connect(box, &QAbstractButton::clicked, [&] { checkAtSignal = box->GetCheck(); });

    Press(box, inside);
    Release(box, inside);
    EXPECT_EQ(box->GetCheck(), 1);
    EXPECT_EQ(checkAtSignal, 1);
    EXPECT_EQ(ChecksAtClickNotice(*box), (std::vector<BOOL> {1}));

    // Pressed, dragged out and released outside: no change and no notice.
    Press(box, inside);
    // Dragging out while held makes the release not count as a click.
    Move(box, outside);
    Release(box, outside);
    EXPECT_EQ(box->GetCheck(), 1);
    // Still only the notice from the first click.
    EXPECT_EQ(parent.Only(WM_COMMAND).size(), 1u);

    // The space bar flips it like a click.
    box->setFocus();
    // The space bar turns the check from 1 to 0 and sends a second notice, so the recorded list
    // becomes {1, 0}.
    SendKey(box, Qt::Key_Space);
    EXPECT_EQ(box->GetCheck(), 0);
    EXPECT_EQ(ChecksAtClickNotice(*box), (std::vector<BOOL> {1, 0}));
}

TEST_F(SkinButtonTest, PushedLookFollowsTheCursorWhileHeld)
{
    auto* button = Make(ButtonBehaviour::PushButton, 1060);
    Move(button, inside);
    EXPECT_TRUE(button->IsHover());
    Press(button, inside);
    EXPECT_FALSE(button->IsHover()); // the press ends the hover look
    EXPECT_TRUE(button->isDown());
    // The down look drops while the cursor is outside and comes back on re-entry, without any
    // release in between.
    Move(button, outside);
    EXPECT_FALSE(button->isDown());
    Move(button, inside);
    EXPECT_TRUE(button->isDown());
    Release(button, inside);
    EXPECT_FALSE(button->isDown());
    // The button's own held flag clears too, not just the Qt down state.
    EXPECT_FALSE(button->IsButtonDown());
    EXPECT_EQ(parent.Only(WM_COMMAND).size(), 1u);
    // A push button never becomes checked, by message or by click.
    EXPECT_EQ(SendMessage(button->GetSafeHwnd(), BM_SETCHECK, 1, 0), 0);
    EXPECT_EQ(SendMessage(button->GetSafeHwnd(), BM_GETCHECK, 0, 0), 0);
}

TEST_F(SkinButtonTest, CheckedRadioUnchecksTheRestOfItsGroupOnly)
{
    auto* first = Make(ButtonBehaviour::RadioButton, 1);
    auto* second = Make(ButtonBehaviour::RadioButton, 2);
    auto* third = Make(ButtonBehaviour::RadioButton, 3);
    auto* otherGroup = Make(ButtonBehaviour::RadioButton, 4);
    // A group start splits the siblings, so first, second and third form one group and otherGroup
    // opens another, as the start flags do in OtherGroupMembers.
    otherGroup->SetGroupStart(true);
    first->SetCheck(1);
    otherGroup->SetCheck(1);
    // Lets the posted unchecks from these SetCheck calls land before the click.
    Pump();

    // A click checks the second; the others learn it only through the posted uncheck.
    Press(second, inside);
    Release(second, inside);
    EXPECT_EQ(second->GetCheck(), 1);
    EXPECT_EQ(first->GetCheck(), 1);
    // Only after the posted uncheck is delivered does the first radio drop its check.
    Pump();
    EXPECT_EQ(first->GetCheck(), 0);
    EXPECT_EQ(third->GetCheck(), 0);
    EXPECT_EQ(otherGroup->GetCheck(), 1);

    // Clicking the checked radio again keeps it checked.
    Press(second, inside);
    Release(second, inside);
    Pump();
    EXPECT_EQ(second->GetCheck(), 1);

    // Checking from code through the message does the same.
    SendMessage(third->GetSafeHwnd(), BM_SETCHECK, 1, 0);
    // Checking the third through BM_SETCHECK unchecks the second but leaves the other group's
    // check alone.
    Pump();
    EXPECT_EQ(SendMessage(second->GetSafeHwnd(), BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(SendMessage(third->GetSafeHwnd(), BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(otherGroup->GetCheck(), 1);
}

// The group follows the order the controls were made in; restacking them (which
// reorders Qt's list of children) must not move a button into another group.
TEST(SkinButtonGroup, RestackingDoesNotChangeWhichSiblingsAreUnchecked)
{
    struct Case
    {
        const char* name;
        std::function<void(CSkinButton* first, CSkinButton* third, CSkinButton* other)> restack;
    };
    const std::vector<Case> cases = {
        {"the first raised",
            [](CSkinButton* first, CSkinButton*, CSkinButton*) { first->raise(); }},
        {"the other group lowered",
            [](CSkinButton*, CSkinButton*, CSkinButton* other) { other->lower(); }},
        {"the third under the first",
            [](CSkinButton* first, CSkinButton* third, CSkinButton*) { third->stackUnder(first); }},
    };
    // Each case builds its own parent and four radios, so one restacking cannot carry over into
    // the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingParent parent;
        auto make = [&](int id) {
            auto* button = new CSkinButton(&parent, ButtonBehaviour::RadioButton);
            button->SetDlgCtrlID(id);
            button->setGeometry(0, 20 * id, 69, 19);
            return button;
        };
        CSkinButton* first = make(1);
        CSkinButton* second = make(2);
        CSkinButton* third = make(3);
        CSkinButton* other = make(4);
        other->SetGroupStart(true);
        // The restacking happens before any check, so every uncheck below runs on the reordered
        // child list.
        c.restack(first, third, other);
        first->SetCheck(1);
        other->SetCheck(1);
        Pump();

        // Checking from code posts the same unchecks as a click does.
        second->SetCheck(1);
        Pump();
        EXPECT_EQ(first->GetCheck(), 0);
        EXPECT_EQ(third->GetCheck(), 0);
        EXPECT_EQ(other->GetCheck(), 1);

        third->SetCheck(1);
        Pump();
        EXPECT_EQ(second->GetCheck(), 0);
        EXPECT_EQ(other->GetCheck(), 1);
    }
}

// A skin whose mask does not load has no shape: the previous skin's must not stay.
TEST_F(SkinButtonTest, MaskThatDoesNotLoadDropsTheEarlierShape)
{
    constexpr UINT kLoadableMask = 320; // any bitmap of the skin serves as a mask
    constexpr UINT kMissingMask = 9999;
    auto* button = Make(ButtonBehaviour::PushButton, 1);
    // Both calls pass the same first five values, so only the sixth, the mask, differs between the
    // two skins.
    button->SetBitmaps(194, 196, 195, 197, 0, kLoadableMask);
    // Without the loadable mask the rest of this test would check nothing, so it stops here.
    ASSERT_TRUE(button->HasMaskRegion()) << "the skin bitmaps are generated into the build";
    ASSERT_FALSE(button->mask().isEmpty());

    button->SetBitmaps(194, 196, 195, 197, 0, kMissingMask);
    EXPECT_FALSE(button->HasMaskRegion());
    EXPECT_TRUE(button->mask().isEmpty());
}

TEST_F(SkinButtonTest, SkinWithoutBitmapsStillShowsEveryState)
{
    auto* button = Make(ButtonBehaviour::PushButton, 1);
    button->setText(QStringLiteral("Capture"));
    button->SetBitmaps(194, 196, 195, 197, 0, 0, 0, 0, 4);
    auto* box = Make(ButtonBehaviour::CheckBox, 2);
    box->setGeometry(80, 0, 16, 16);
    box->SetBitmaps(180, 179, 0, 181, 0, 0, 0, 0, 4);
    parent.show();

    const QImage normal = Screenshot(button, kScreens, QStringLiteral("button_normal"));
    button->setDown(true);
    const QImage pressed = Screenshot(button, kScreens, QStringLiteral("button_pressed"));
    button->setDown(false);
    Move(button, inside);
    const QImage hover = Screenshot(button, kScreens, QStringLiteral("button_hover"));
    // The cursor is still over the button, so the disabled look must win over hover.
    button->setEnabled(false);
    const QImage disabled = Screenshot(button, kScreens, QStringLiteral("button_disabled"));
    const QImage unchecked = Screenshot(box, kScreens, QStringLiteral("checkbox_unchecked"));
    box->SetCheck(1);
    const QImage checked = Screenshot(box, kScreens, QStringLiteral("checkbox_checked"));

    EXPECT_EQ(normal.size(), QSize(69, 19));
    EXPECT_TRUE(HasContent(normal));
    EXPECT_NE(normal, pressed);
    EXPECT_NE(normal, hover);
    EXPECT_NE(normal, disabled);
    EXPECT_NE(unchecked, checked);
    // A pixel of the face, clear of the caption and the edges, takes the state's colour,
    // skinned or flat: pressed and checked darker, hover bluer, disabled greyer.
    const QPoint face {3, 9};
    const QPoint boxFace {5, 5};
    auto blueness = [](QRgb c) { return qBlue(c) - qRed(c); };
    // The gap between a colour's highest and lowest channel: 0 for a pure grey, 10 for (120, 120,
    // 130); a smaller value means greyer.
    auto greyness = [](QRgb c) {
        return std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)});
    };
    EXPECT_LT(qGray(pressed.pixel(face)), qGray(normal.pixel(face)));
    EXPECT_GT(blueness(hover.pixel(face)), blueness(normal.pixel(face)));
    EXPECT_LT(greyness(disabled.pixel(face)), greyness(normal.pixel(face)));
    EXPECT_LT(qGray(checked.pixel(boxFace)), qGray(unchecked.pixel(boxFace)));
}

class SpinRepeatButtonTest : public SkinButtonTest
{
protected:
    // Declared before spin, so the manual clock starts at 5000 before the button is made.
    ManualClock clock {5000};
    CSpinRepeatButton* spin = Make<CSpinRepeatButton>(ButtonBehaviour::PushButton, 1201);

    std::size_t Steps()
    {
        // Delivers the posted steps first; the count covers everything the parent has received so
        // far, so it never falls between calls.
        Pump();
        std::size_t count = 0;
        // Each repeat step reaches the parent as a WM_LBUTTONDOWN carrying the button id in wParam
        // and 0 in lParam.
        for (const auto& m : parent.Only(WM_LBUTTONDOWN)) {
            EXPECT_EQ(m.wParam, 1201u);
            EXPECT_EQ(m.lParam, 0);
            ++count;
        }
        return count;
    }
};

TEST_F(SpinRepeatButtonTest, StepsEveryFiftyMillisecondsWhileHeld)
{
    Press(spin, inside);
    // One millisecond short of the first period, so no step yet.
    clock.Advance(49);
    EXPECT_EQ(Steps(), 0u);
    clock.Advance(951);
    // 49 + 951 = 1000 ms held gives one step per 50 ms: 20.
    EXPECT_EQ(Steps(), 20u);
    Release(spin, inside);
    // After the release, a further second adds nothing to the 20.
    clock.Advance(1000);
    EXPECT_EQ(Steps(), 20u);
    EXPECT_EQ(parent.Only(WM_COMMAND).size(), 1u); // the ordinary click on release
}

TEST_F(SpinRepeatButtonTest, QuickClickStepsNothingAndDoubleClickRestartsThePeriod)
{
    Press(spin, inside);
    // Released at 40 ms, before the first 50 ms step.
    clock.Advance(40);
    Release(spin, inside);
    clock.Advance(500);
    EXPECT_EQ(Steps(), 0u);

    Press(spin, inside);
    clock.Advance(40);
    Release(spin, inside);
    // The double click leaves the button held, and the period counts from it: nothing at 40 ms,
    // one step at 50.
    DoubleClick(spin, inside);
    clock.Advance(40);
    EXPECT_EQ(Steps(), 0u);
    clock.Advance(10);
    EXPECT_EQ(Steps(), 1u);
    Release(spin, inside);
}

TEST_F(SpinRepeatButtonTest, ScreenshotShowsTheHeldLook)
{
    spin->setGeometry(0, 0, 13, 10);
    spin->SetBitmaps(0, 0);
    parent.show();
    const QImage normal = Screenshot(spin, kScreens, QStringLiteral("spin_normal"));
    // {4, 4} lies inside the 13x10 geometry set above.
    Press(spin, {4, 4});
    const QImage held = Screenshot(spin, kScreens, QStringLiteral("spin_held"));
    Release(spin, {4, 4});
    EXPECT_EQ(normal.size(), QSize(13, 10));
    EXPECT_TRUE(HasContent(normal));
    EXPECT_NE(normal, held);
    // Held, the flat face is sunken: its left edge darker than the face, not lighter.
    const QPoint edge {1, 4}, face {4, 4};
    // Raised when normal: the edge is lighter than the face.
    EXPECT_GT(qGray(normal.pixel(edge)), qGray(normal.pixel(face)));
    EXPECT_LT(qGray(held.pixel(edge)), qGray(held.pixel(face)));
}

TEST_F(SpinRepeatButtonTest, HeldPressEndsWhenFocusGoesOrTheButtonHides)
{
    parent.show();
    Press(spin, inside);
    // A focus-out delivered straight to the button while it is held.
    QFocusEvent focusOut(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(spin, &focusOut);
    EXPECT_FALSE(spin->IsRepeating());
    EXPECT_FALSE(spin->IsButtonDown());
    clock.Advance(500);
    EXPECT_EQ(Steps(), 0u);

    Press(spin, inside);
    // Hiding also has to stop the repeat, checked below by no steps over 500 ms.
    spin->hide();
    EXPECT_FALSE(spin->IsRepeating());
    EXPECT_FALSE(spin->IsButtonDown());
    clock.Advance(500);
    EXPECT_EQ(Steps(), 0u);
}

} // namespace
