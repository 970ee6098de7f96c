// The whole-number field of the panels: the skinned edit's look, leading zeros dropped
// while typing, the last valid value put back when a number leaves the range, and the
// parent told of every valid number and of the focus leaving.
#pragma once

#include "controls/NumberEditValidator.h"
#include "controls/SkinEdit.h"

class CSkinNumberEdit : public CSkinEdit
{
public:
    explicit CSkinNumberEdit(QWidget* parent = nullptr);
    ~CSkinNumberEdit() override;

    // After each click the focus moves to the parent's parent.
    void SetClickFocus(BOOL enable) { CSkinEdit::SetClickFocus(enable, nullptr); }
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
    QRect BackgroundRect(const QRect& client) const override;
    bool AcceptsKey(const QKeyEvent& event) const override;
    void OnTextChanged(const QString& text) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    NumberEditValidator validator_;
    bool wideBackground_ = false;
    bool digitsOnly_ = false;
};
