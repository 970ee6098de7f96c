// The skinned whole-number field.
#include "controls/SkinNumberEdit.h"

#include "platform/ui/Messages.h"
#include "resources/MessageIds.h"

#include <QFocusEvent>
#include <QKeyEvent>

CSkinNumberEdit::CSkinNumberEdit(QWidget* parent)
    : CSkinEdit(parent)
{ }

CSkinNumberEdit::~CSkinNumberEdit() = default;

void CSkinNumberEdit::SetRange(int minimum, int maximum)
{
    validator_.SetRange(minimum, maximum);
}

void CSkinNumberEdit::SetWideBackground(BOOL wide)
{
    // Any nonzero BOOL turns the wide placement on.
    wideBackground_ = wide != 0;
    PlaceTextInBox();
}

void CSkinNumberEdit::SetDigitsOnly(bool digitsOnly)
{
    digitsOnly_ = digitsOnly;
}

QRect CSkinNumberEdit::BackgroundRect(const QRect& client) const
{
    if (!wideBackground_)
        return CSkinEdit::BackgroundRect(client);
    // The background grows 3 pixels left and 2 up, its right edge stays put and its bottom moves 1
    // down: a client of (0, 0, 40, 20) gives (-3, -2, 43, 23).
    return QRect(client.left() - 3, client.top() - 2, client.width() + 3, client.height() + 3);
}

bool CSkinNumberEdit::AcceptsKey(const QKeyEvent& event) const
{
    const QString typed = event.text();
    // Only a printable character other than a digit is refused, so keys with no text or a control
    // character, such as Backspace, still edit the field.
    return !digitsOnly_ || typed.isEmpty() || !typed.at(0).isPrint() || typed.at(0).isDigit();
}

// Validation runs before the parent hears of the change; a text written back here
// changes the text again, so the parent hears of that text (and its verdict) first.
void CSkinNumberEdit::OnTextChanged(const QString& text)
{
    const NumberEditValidator::Verdict verdict = validator_.Validate(text.toStdString());
    switch (verdict.action) {
    case NumberEditValidator::Action::Accept:
        SendMessage(
            HandleOf(parentWidget()), WM_NUMEDIT_CHANGED, static_cast<WPARAM>(GetDlgCtrlID()), 0);
        break;
    case NumberEditValidator::Action::Rewrite: {
        const QString replacement = QString::fromStdString(verdict.text);
        setText(replacement);
        // Caret::Start puts the caret before the first character; any other caret goes after the
        // last.
        setCursorPosition(
            verdict.caret == NumberEditValidator::Caret::Start ? 0 : replacement.size());
        break;
    }
    case NumberEditValidator::Action::None:
        break;
    }
    // The base handler runs last and gets the text this call began with, even after a rewrite.
    CSkinEdit::OnTextChanged(text);
}

void CSkinNumberEdit::focusOutEvent(QFocusEvent* event)
{
    CSkinEdit::focusOutEvent(event);
    // The parent hears after the base has handled the loss; wParam is this field's control id,
    // which TimeSpanEntryWidget maps back to its field.
    SendMessage(HandleOf(parentWidget()), WM_KILLFOCUS, static_cast<WPARAM>(GetDlgCtrlID()), 0);
}
