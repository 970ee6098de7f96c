// The time-span entries: minutes : seconds : milliseconds (CTimeSpanEdit, value in ms)
// and minutes : seconds : milliseconds : microseconds (CTimeSpanEditUs, value in us),
// each field a number edit with auto-repeat spin buttons and a confirm button that
// replaces them while the field is typed into. The parent hears of every change with
// WM_TIMECTRL_CHANGED and reads the value with GetValue.
#pragma once

#include "controls/TimeSpanFields.h"
#include "platform/ui/MessageWindow.h"

#include <QImage>
#include <QWidget>

#include <array>

class CSkinNumberEdit;
class CSpinRepeatButton;

// The one design both entries share; only the unit, the ids and the edit widths differ.
class TimeSpanEntryWidget : public QWidget, public MessageWindow
{
public:
    ~TimeSpanEntryWidget() override;

    // Builds the entry as a visible child of `parent` at `rect`; the bitmaps' sizes set
    // the layout. FALSE (the window stays, without fields) when a bitmap is missing.
    BOOL Create(QWidget* parent, const QRect& rect, UINT id, UINT editBitmap, UINT buttonBitmap);
    // The same with the sizes of the edit and button bitmaps given directly.
    BOOL Create(QWidget* parent, const QRect& rect, UINT id, const QSize& editSize,
        const QSize& buttonSize);

    void SetEditBitmaps(UINT enabled, UINT disabled);
    void SetUpButtonBitmaps(UINT normal, UINT pressed, UINT hover, UINT disabled);
    void SetDownButtonBitmaps(UINT normal, UINT pressed, UINT hover, UINT disabled);
    void SetConfirmButtonBitmaps(UINT normal, UINT pressed, UINT hover, UINT disabled);
    // Enables or disables every field and spin button; the entry itself keeps its state.
    void Enable(BOOL enable);

    void SetRange(UINT minimum, UINT maximum);
    void SetValue(UINT value);
    UINT GetValue();

    int FieldCount() const { return fields_.FieldCount(); }
    const TimeSpanFields& Fields() const { return fields_; }
    // The children of field `field` (null before Create).
    CSkinNumberEdit* FieldEdit(int field) const { return parts_[field].edit; }
    CSpinRepeatButton* UpButton(int field) const { return parts_[field].up; }
    CSpinRepeatButton* DownButton(int field) const { return parts_[field].down; }
    CSpinRepeatButton* ConfirmButton(int field) const { return parts_[field].confirm; }
    // Control ids: the field edits count up from the first id, then per field the up,
    // down and confirm buttons.
    UINT EditId(int field) const { return firstId_ + static_cast<UINT>(field); }
    UINT UpId(int field) const { return ButtonId(field, 0); }
    UINT DownId(int field) const { return ButtonId(field, 1); }
    UINT ConfirmId(int field) const { return ButtonId(field, 2); }

protected:
    TimeSpanEntryWidget(TimeSpanFields::Unit unit, UINT firstId, QWidget* parent);

    // Right edge of field edit `field` from its left edge and the edit bitmap's width.
    virtual int EditRight(int field, int left, int editWidth) const = 0;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Part
    {
        CSkinNumberEdit* edit = nullptr;
        CSpinRepeatButton* up = nullptr;
        CSpinRepeatButton* down = nullptr;
        CSpinRepeatButton* confirm = nullptr;
    };
    UINT ButtonId(int field, int which) const
    {
        return firstId_ + static_cast<UINT>(FieldCount() + field * 3 + which);
    }
    void ShowFields();
    std::uint32_t ShownNumber(int field) const;
    void SpinStep(UINT buttonId);
    void OnFieldTyped(UINT editId);
    void OnFieldLeft(UINT editId);
    void NotifyParent();
    int FieldOfEdit(UINT editId) const;

    TimeSpanFields fields_;
    UINT firstId_;
    std::array<Part, 4> parts_ {};
    QImage background_;
    bool showingFields_ = false; // the fields' texts are being written by the entry
};

class CTimeSpanEdit : public TimeSpanEntryWidget
{
public:
    explicit CTimeSpanEdit(QWidget* parent = nullptr);

protected:
    int EditRight(int field, int left, int editWidth) const override;
};

class CTimeSpanEditUs : public TimeSpanEntryWidget
{
public:
    explicit CTimeSpanEditUs(QWidget* parent = nullptr);

protected:
    int EditRight(int field, int left, int editWidth) const override;
};
