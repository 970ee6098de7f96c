// The repeat button of the spin arrows.
#include "controls/SpinRepeatButton.h"

#include "platform/ui/Messages.h"
#include "resources/MessageIds.h"

#include <QMouseEvent>

CSpinRepeatButton::CSpinRepeatButton(QWidget* parent)
    : CSkinButton(parent, ButtonBehaviour::PushButton)
{
    OnMessage(WM_TIMER, [this](WPARAM id, LPARAM) -> LRESULT {
        if (id == IDT_SPIN_REPEAT)
            PostMessage(
                HandleOf(parentWidget()), WM_LBUTTONDOWN, static_cast<WPARAM>(GetDlgCtrlID()), 0);
        return 0;
    });
}

CSpinRepeatButton::~CSpinRepeatButton()
{
    StopRepeat();
}

bool CSpinRepeatButton::IsRepeating() const
{
    return HasTimer(IDT_SPIN_REPEAT);
}

void CSpinRepeatButton::mousePressEvent(QMouseEvent* event)
{
    // A double click arrives here too (as a second press) and restarts the period.
    if (event->button() == Qt::LeftButton)
        SetTimer(IDT_SPIN_REPEAT, kRepeatPeriodMs);
    CSkinButton::mousePressEvent(event);
}

void CSpinRepeatButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        StopRepeat();
    CSkinButton::mouseReleaseEvent(event);
}

// A press that ends without a release reaching the button (focus taken away, the
// button hidden) must stop stepping, or the value would run on by itself.
void CSpinRepeatButton::focusOutEvent(QFocusEvent* event)
{
    StopRepeat();
    CSkinButton::focusOutEvent(event);
}

void CSpinRepeatButton::hideEvent(QHideEvent* event)
{
    StopRepeat();
    EndPress();
    CSkinButton::hideEvent(event);
}

void CSpinRepeatButton::StopRepeat()
{
    KillTimer(IDT_SPIN_REPEAT);
}
