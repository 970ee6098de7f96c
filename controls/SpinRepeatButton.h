// A skinned button that keeps stepping its parent while the left button is held on it.
#pragma once

#include "controls/SkinButton.h"

// While held, posts WM_LBUTTONDOWN (wParam = control id, lParam 0) to the parent every
// 50 ms, the first 50 ms after the press; the ordinary click follows on release.
class CSpinRepeatButton : public CSkinButton
{
public:
    explicit CSpinRepeatButton(QWidget* parent = nullptr);
    ~CSpinRepeatButton() override;

    static constexpr UINT kRepeatPeriodMs = 50;

    bool IsRepeating() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void StopRepeat();
};
