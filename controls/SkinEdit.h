// The single-line text field of the panels, written transparently over a background
// bitmap per enabled state; every change of its text is reported to the parent.
#pragma once

#include "controls/FittedText.h"
#include "platform/ui/MessageWindow.h"

#include <QImage>
#include <QLineEdit>
#include <QPointer>

class CSkinEdit : public QLineEdit, public MessageWindow
{
public:
    explicit CSkinEdit(QWidget* parent = nullptr);
    ~CSkinEdit() override;

    // Background bitmaps by resource id (0 = none); a disabled id of 0 takes the
    // enabled bitmap.
    void SetBitmaps(UINT enabled, UINT disabled);
    // After each click the focus moves to `target`, or to the parent's parent when
    // there is none, so the field shows values without keeping the caret.
    void SetClickFocus(BOOL enable, QWidget* target);
    // The inside of the field's box as it shows in the control: within the border of the
    // background bitmap's place, or of the whole control when it has no bitmap.
    QRect BoxInterior() const;
    // Where the field's text is drawn: its line is centred across the box's interior.
    QRect TextArea() const;
    // The text as drawn: while the field has no focus a text too long for it is cut in
    // the middle with an ellipsis, so its start and end both show, and the tooltip holds
    // it whole; while it is edited the field scrolls as usual.
    QString ShownText() const;

protected:
    // Where the background bitmap is stretched to, from the client rectangle.
    virtual QRect BackgroundRect(const QRect& client) const;
    // Whether a typed key may reach the field; a refused key is swallowed.
    virtual bool AcceptsKey(const QKeyEvent& event) const;
    // The text changed (by the user or by code); tells the parent.
    virtual void OnTextChanged(const QString& text);
    // Keeps the text's line inside the box after the box moved within the control.
    void PlaceTextInBox();

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    FittedText FitShownText() const;

    QImage enabledBitmap_;
    QImage disabledBitmap_;
    bool clickFocus_ = false;
    QPointer<QWidget> focusTarget_;
};
