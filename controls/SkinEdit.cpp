// The skinned text field.
#include "controls/SkinEdit.h"

#include "controls/SkinBitmap.h"
#include "resources/MessageIds.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace {

// The look of a field whose background bitmap is missing: a plain white box.
void PaintFlatField(QPainter& painter, const QRect& rect, bool enabled)
{
    painter.fillRect(rect, enabled ? QColor(255, 255, 255) : QColor(236, 236, 236));
    painter.setPen(enabled ? QColor(150, 160, 185) : QColor(190, 190, 190));
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
}

// The glyphs are written straight over the background the edit paints itself.
void MakeTransparent(QLineEdit& edit)
{
    edit.setFrame(false);
    QPalette palette = edit.palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Qt::black);
    edit.setPalette(palette);
}

QWidget* Grandparent(const QWidget& widget)
{
    QWidget* parent = widget.parentWidget();
    return parent ? parent->parentWidget() : nullptr;
}

} // namespace

CSkinEdit::CSkinEdit(QWidget* parent)
    : QLineEdit(parent)
{
    MakeTransparent(*this);
    // Dispatched through the virtual so the number edit validates before the parent
    // hears of the change.
    connect(
        this, &QLineEdit::textChanged, this, [this](const QString& text) { OnTextChanged(text); });
}

CSkinEdit::~CSkinEdit() = default;

void CSkinEdit::SetBitmaps(UINT enabled, UINT disabled)
{
    enabledBitmap_ = SkinBitmap::Load(enabled);
    disabledBitmap_ = SkinBitmap::Load(disabled != 0 ? disabled : enabled);
    PlaceTextInBox();
}

void CSkinEdit::SetClickFocus(BOOL enable, QWidget* target)
{
    clickFocus_ = enable != 0;
    focusTarget_ = target;
}

QRect CSkinEdit::BackgroundRect(const QRect& client) const
{
    return QRect(client.left() - 2, client.top() - 4, client.width() + 2, client.height());
}

bool CSkinEdit::AcceptsKey(const QKeyEvent&) const
{
    return true;
}

void CSkinEdit::OnTextChanged(const QString&)
{
    update();
    SendMessage(
        HandleOf(parentWidget()), WM_SKINEDIT_CHANGED, static_cast<WPARAM>(GetDlgCtrlID()), 0);
}

QRect CSkinEdit::BoxInterior() const
{
    const QImage& bitmap = isEnabled() ? enabledBitmap_ : disabledBitmap_;
    const QRect box = bitmap.isNull() ? rect() : BackgroundRect(rect());
    return box.adjusted(1, 1, -1, -1) & rect();
}

QRect CSkinEdit::TextArea() const
{
    // The line edit keeps two pixels on each side of its text.
    return contentsRect().marginsRemoved(textMargins()).adjusted(2, 0, -2, 0);
}

void CSkinEdit::PlaceTextInBox()
{
    // The line edit centres its line in its contents less the text margins; the bitmap's
    // place starts above the control and ends short of its foot, so the margins take
    // what of the control the box leaves, and the line sits inside the box, not over its
    // border.
    const QRect interior = BoxInterior();
    const QRect contents = contentsRect();
    if (interior.isEmpty())
        return;
    setTextMargins(0, std::max(interior.top() - contents.top(), 0), 0,
        std::max(contents.bottom() - interior.bottom(), 0));
}

void CSkinEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    PlaceTextInBox();
}

FittedText CSkinEdit::FitShownText() const
{
    if (hasFocus() || echoMode() != QLineEdit::Normal)
        return {text(), false};
    return FitText(fontMetrics(), text(), TextArea().width(), Qt::ElideMiddle);
}

QString CSkinEdit::ShownText() const
{
    return FitShownText().shown;
}

void CSkinEdit::paintEvent(QPaintEvent* event)
{
    const FittedText fitted = FitShownText();
    ShowWholeTextInTip(*this, text(), fitted.elided);
    {
        QPainter painter(this);
        const QImage& bitmap = isEnabled() ? enabledBitmap_ : disabledBitmap_;
        if (!bitmap.isNull())
            painter.drawImage(BackgroundRect(rect()), bitmap);
        else
            PaintFlatField(painter, rect(), isEnabled());
        if (fitted.elided) {
            // The line edit would show the end it scrolled to, cut mid-glyph at the start.
            painter.setPen(palette().color(
                isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
            painter.drawText(
                TextArea(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, fitted.shown);
            return;
        }
    }
    QLineEdit::paintEvent(event);
}

void CSkinEdit::mousePressEvent(QMouseEvent* event)
{
    update();
    QLineEdit::mousePressEvent(event);
    if (clickFocus_ && isEnabled()) {
        QWidget* target = focusTarget_ ? focusTarget_.data() : Grandparent(*this);
        if (target)
            target->setFocus(Qt::OtherFocusReason);
    }
}

void CSkinEdit::mouseReleaseEvent(QMouseEvent* event)
{
    update();
    QLineEdit::mouseReleaseEvent(event);
}

void CSkinEdit::mouseMoveEvent(QMouseEvent* event)
{
    QLineEdit::mouseMoveEvent(event);
    update();
}

void CSkinEdit::keyPressEvent(QKeyEvent* event)
{
    if (!AcceptsKey(*event)) {
        event->accept(); // swallowed, so no parent sees it either
        return;
    }
    QLineEdit::keyPressEvent(event);
    update();
}

void CSkinEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    update();
}
