// The note field.
#include "browse/NoteEdit.h"

#include "controls/SkinBitmap.h"

#include <QPainter>

CNoteEdit::CNoteEdit(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab and Shift+Tab move on through the page, as in a dialog's multi-line edit; a note
    // has no use for tab characters.
    setTabChangesFocus(true);
    // The bitmap is the background: the viewport paints nothing of its own.
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
}

CNoteEdit::~CNoteEdit() = default;

void CNoteEdit::SetBitmaps(UINT enabled, UINT disabled)
{
    enabledBitmap_ = SkinBitmap::Load(enabled);
    disabledBitmap_ = disabled ? SkinBitmap::Load(disabled) : enabledBitmap_;
    viewport()->update();
}

void CNoteEdit::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(viewport());
        const QImage& bitmap = isEnabled() ? enabledBitmap_ : disabledBitmap_;
        if (!bitmap.isNull())
            painter.drawImage(viewport()->rect(), bitmap);
        else
            painter.fillRect(viewport()->rect(), Qt::white);
    }
    QPlainTextEdit::paintEvent(event);
}
