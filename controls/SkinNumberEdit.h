// The whole-number field of the panels: the skinned edit's look, leading zeros dropped
// while typing, the last valid value put back when a number leaves the range, and the
// parent told of every valid number and of the focus leaving.
#pragma once

#include "controls/NumberEditValidator.h"
#include "platform/ui/MessageWindow.h"

#include <QImage>
#include <QLineEdit>

class CSkinNumberEdit : public QLineEdit, public MessageWindow
{
public:
    explicit CSkinNumberEdit(QWidget* parent = nullptr);
    ~CSkinNumberEdit() override;

    void SetBitmaps(UINT enabled, UINT disabled);
    // After each click the focus moves to the parent's parent.
    void SetClickFocus(BOOL enable);
    // The last valid value becomes the minimum. An inverted range accepts nothing and
    // keeps the last valid value.
    void SetRange(int minimum, int maximum);
    // The placement of the background used by the time-span entries' fields.
    void SetWideBackground(BOOL wide);
    // Typed characters other than digits are refused (text set by code is not).
    void SetDigitsOnly(bool digitsOnly);

    int GetMinimum() const { return validator_.Minimum(); }
    int GetMaximum() const { return validator_.Maximum(); }
    // -1 after the field was emptied.
    int GetLastValid() const { return validator_.LastValid(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void OnTextChanged(const QString& text);

    QImage enabledBitmap_;
    QImage disabledBitmap_;
    NumberEditValidator validator_;
    bool clickFocus_ = false;
    bool wideBackground_ = false;
    bool digitsOnly_ = false;
};
