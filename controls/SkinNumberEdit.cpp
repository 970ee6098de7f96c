// The skinned whole-number field.
#include "controls/SkinNumberEdit.h"

#include "controls/SkinBitmap.h"
#include "platform/ui/Messages.h"
#include "resources/MessageIds.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The look of a field whose background bitmap is missing: a plain white box.
void PaintFlatField(QPainter& painter, const QRect& rect, bool enabled)
{
    painter.fillRect(rect, enabled ? QColor(255, 255, 255) : QColor(236, 236, 236));
    painter.setPen(enabled ? QColor(150, 160, 185) : QColor(190, 190, 190));
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
}

} // namespace

CSkinNumberEdit::CSkinNumberEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setFrame(false);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Qt::black);
    setPalette(palette);
    connect(this, &QLineEdit::textChanged, this, &CSkinNumberEdit::OnTextChanged);
}

CSkinNumberEdit::~CSkinNumberEdit() = default;

void CSkinNumberEdit::SetBitmaps(UINT enabled, UINT disabled)
{
    enabledBitmap_ = SkinBitmap::Load(enabled);
    disabledBitmap_ = SkinBitmap::Load(disabled != 0 ? disabled : enabled);
}

void CSkinNumberEdit::SetClickFocus(BOOL enable)
{
    clickFocus_ = enable != 0;
}

void CSkinNumberEdit::SetRange(int minimum, int maximum)
{
    validator_.SetRange(minimum, maximum);
}

void CSkinNumberEdit::SetWideBackground(BOOL wide)
{
    wideBackground_ = wide != 0;
}

void CSkinNumberEdit::SetDigitsOnly(bool digitsOnly)
{
    digitsOnly_ = digitsOnly;
}

// Validation runs before the parent hears of the change; a text written back here
// changes the text again, so the parent hears of that text (and its verdict) first.
void CSkinNumberEdit::OnTextChanged(const QString& text)
{
    const HWND parent = HandleOf(parentWidget());
    const WPARAM id = static_cast<WPARAM>(GetDlgCtrlID());
    const NumberEditValidator::Verdict verdict = validator_.Validate(text.toStdString());
    switch (verdict.action) {
    case NumberEditValidator::Action::Accept:
        SendMessage(parent, WM_NUMEDIT_CHANGED, id, 0);
        break;
    case NumberEditValidator::Action::Rewrite: {
        const QString replacement = QString::fromStdString(verdict.text);
        setText(replacement);
        setCursorPosition(
            verdict.caret == NumberEditValidator::Caret::Start ? 0 : replacement.size());
        break;
    }
    case NumberEditValidator::Action::None:
        break;
    }
    update();
    SendMessage(parent, WM_SKINEDIT_CHANGED, id, 0);
}

void CSkinNumberEdit::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        const QImage& bitmap = isEnabled() ? enabledBitmap_ : disabledBitmap_;
        const QRect client = rect();
        if (!bitmap.isNull()) {
            const QRect target = wideBackground_
                ? QRect(
                    client.left() - 3, client.top() - 2, client.width() + 3, client.height() + 3)
                : QRect(client.left() - 2, client.top() - 4, client.width() + 2, client.height());
            painter.drawImage(target, bitmap);
        } else {
            PaintFlatField(painter, client, isEnabled());
        }
    }
    QLineEdit::paintEvent(event);
}

void CSkinNumberEdit::mousePressEvent(QMouseEvent* event)
{
    update();
    QLineEdit::mousePressEvent(event);
    if (clickFocus_ && isEnabled() && parentWidget() && parentWidget()->parentWidget())
        parentWidget()->parentWidget()->setFocus(Qt::OtherFocusReason);
}

void CSkinNumberEdit::mouseReleaseEvent(QMouseEvent* event)
{
    update();
    QLineEdit::mouseReleaseEvent(event);
}

void CSkinNumberEdit::mouseMoveEvent(QMouseEvent* event)
{
    QLineEdit::mouseMoveEvent(event);
    update();
}

void CSkinNumberEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    if (digitsOnly_ && !typed.isEmpty() && typed.at(0).isPrint() && !typed.at(0).isDigit()) {
        event->accept(); // refused, as a digits-only field refuses it
        return;
    }
    QLineEdit::keyPressEvent(event);
    update();
}

void CSkinNumberEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    update();
    SendMessage(HandleOf(parentWidget()), WM_KILLFOCUS, static_cast<WPARAM>(GetDlgCtrlID()), 0);
}
