// The time-span entries.
#include "controls/TimeSpanEdit.h"

#include "controls/NumberEditValidator.h"
#include "controls/SkinBitmap.h"
#include "controls/SkinNumberEdit.h"
#include "controls/SpinRepeatButton.h"
#include "platform/ui/Messages.h"
#include "resources/MessageIds.h"

#include <QPainter>

#include <algorithm>
#include <cstdint>

namespace {

QRect FromEdges(int left, int top, int right, int bottom)
{
    // The right and bottom edges are exclusive: edges 5 and 35 give a width of 30.
    return QRect(QPoint(left, top), QSize(right - left, bottom - top));
}

void SkinButton(CSpinRepeatButton* button, UINT normal, UINT pressed, UINT hover, UINT disabled)
{
    // Parts whose buttons were never built are skipped.
    if (button)
        button->SetBitmaps(normal, pressed, hover, disabled, 0, 0, 0, 0, 4);
}

} // namespace

TimeSpanEntryWidget::TimeSpanEntryWidget(TimeSpanFields::Unit unit, UINT firstId, QWidget* parent)
    : QWidget(parent)
    , fields_(unit)
    , firstId_(firstId)
{
    // A background that fails to load is replaced by a flat fill in paintEvent.
    background_ = SkinBitmap::LoadFile(QStringLiteral("panel_small_bg.bmp"));
}

TimeSpanEntryWidget::~TimeSpanEntryWidget()
{
    // The fields tell this window when they lose the focus; they must go while it can
    // still hear them.
    for (Part& part : parts_) {
        delete part.edit;
        delete part.up;
        delete part.down;
        delete part.confirm;
        // The part is cleared so no pointer to a deleted child is left in it.
        part = {};
    }
}

BOOL TimeSpanEntryWidget::Create(
    QWidget* parent, const QRect& rect, UINT id, UINT editBitmap, UINT buttonBitmap)
{
    const QImage edit = SkinBitmap::Load(editBitmap);
    const QImage button = SkinBitmap::Load(buttonBitmap);
    // Without both bitmaps the widget is placed and shown but gets no fields, so the setters that
    // follow find only null parts and do nothing.
    if (edit.isNull() || button.isNull()) {
        setParent(parent);
        setGeometry(rect);
        SetDlgCtrlID(static_cast<int>(id));
        show();
        return 0;
    }
    return Create(parent, rect, id, edit.size(), button.size());
}

BOOL TimeSpanEntryWidget::Create(
    QWidget* parent, const QRect& rect, UINT id, const QSize& editSize, const QSize& buttonSize)
{
    setParent(parent);
    setGeometry(rect);
    SetDlgCtrlID(static_cast<int>(id));
    if (parent)
        setFont(parent->font());
    // Empty sizes give the same result: shown, no fields, 0 returned.
    if (editSize.isEmpty() || buttonSize.isEmpty()) {
        show();
        return 0;
    }
    const int ew = editSize.width();
    const int eh = editSize.height();
    const int bw = buttonSize.width();
    const int bh = buttonSize.height();

    QRect previousSpin;
    int previousConfirmTop = 0;
    int previousDownBottom = 0;
    for (int field = 0; field < FieldCount(); ++field) {
        // Field 0 sits at (5, 5); each later field starts 6 pixels right of the previous spin
        // column, 2 below its confirm button's top, and ends 1 above its down button's bottom.
        int left = 5;
        int top = 5;
        int bottom = eh + 2;
        if (field > 0) {
            left = previousSpin.x() + previousSpin.width() + 6;
            top = previousConfirmTop + 2;
            bottom = previousDownBottom - 1;
        }
        // EditRight is virtual and is called here rather than in the constructor, so the
        // subclass's widths apply.
        const int right = EditRight(field, left, ew);
        Part& part = parts_[field];

        part.edit = new CSkinNumberEdit(this);
        part.edit->SetDlgCtrlID(static_cast<int>(EditId(field)));
        part.edit->setObjectName(QString::number(EditId(field)));
        part.edit->setGeometry(FromEdges(left, top, right, bottom));
        part.edit->setAlignment(Qt::AlignCenter);
        part.edit->SetDigitsOnly(true);
        part.edit->SetWideBackground(1);
        part.edit->setFont(font());

        // With an edit 20 high and buttons 24 high, field 0 runs from 5 to 22; up spans 3 to 15,
        // down 16 to 28 and confirm 4 to 28, so field 1 runs from 6 to 27.
        const int upTop = top - 2;
        const int upBottom = upTop + bh / 2;
        const int downTop = upBottom + 1;
        const int downBottom = downTop + bh / 2;
        const int confirmTop = downBottom - bh;
        auto makeButton = [&](UINT buttonId, int buttonTop, int buttonBottom) {
            auto* button = new CSpinRepeatButton(this);
            button->SetDlgCtrlID(static_cast<int>(buttonId));
            button->setGeometry(FromEdges(right, buttonTop, right + bw, buttonBottom));
            return button;
        };
        part.up = makeButton(UpId(field), upTop, upBottom);
        part.down = makeButton(DownId(field), downTop, downBottom);
        part.confirm = makeButton(ConfirmId(field), confirmTop, downBottom);
        // The confirm button takes the spin buttons' place only while the field is being typed in.
        part.confirm->hide();

        previousSpin = FromEdges(right, upTop, right + bw, downBottom);
        previousConfirmTop = confirmTop;
        previousDownBottom = downBottom;
    }
    show();
    // The range goes first, so each field's limits are in place before the first texts are
    // written.
    SetRange(1, 100);
    SetValue(1);
    return 1;
}

void TimeSpanEntryWidget::SetEditBitmaps(UINT enabled, UINT disabled)
{
    for (Part& part : parts_)
        if (part.edit)
            part.edit->SetBitmaps(enabled, disabled);
}

void TimeSpanEntryWidget::SetUpButtonBitmaps(UINT normal, UINT pressed, UINT hover, UINT disabled)
{
    for (Part& part : parts_)
        SkinButton(part.up, normal, pressed, hover, disabled);
}

void TimeSpanEntryWidget::SetDownButtonBitmaps(UINT normal, UINT pressed, UINT hover, UINT disabled)
{
    for (Part& part : parts_)
        SkinButton(part.down, normal, pressed, hover, disabled);
}

void TimeSpanEntryWidget::SetConfirmButtonBitmaps(
    UINT normal, UINT pressed, UINT hover, UINT disabled)
{
    for (Part& part : parts_)
        SkinButton(part.confirm, normal, pressed, hover, disabled);
}

void TimeSpanEntryWidget::Enable(BOOL enable)
{
    for (Part& part : parts_) {
        // Each part's edit and three buttons follow the flag; null ones are skipped.
        for (QWidget* child : {static_cast<QWidget*>(part.edit), static_cast<QWidget*>(part.up),
                 static_cast<QWidget*>(part.down), static_cast<QWidget*>(part.confirm)}) {
            if (child)
                child->setEnabled(enable != 0);
        }
    }
}

void TimeSpanEntryWidget::SetRange(UINT minimum, UINT maximum)
{
    fields_.SetRange(minimum, maximum);
    for (int field = 0; field < FieldCount(); ++field) {
        if (!parts_[field].edit)
            continue;
        const TimeSpanFields::Limits limits = fields_.FieldLimits(field);
        // Limits are 32-bit unsigned; anything above INT32_MAX is pinned there so it does not turn
        // negative as an int, for instance 3,000,000,000 becomes 2,147,483,647.
        parts_[field].edit->SetRange(
            static_cast<int>(std::min<std::uint32_t>(limits.minimum, INT32_MAX)),
            static_cast<int>(std::min<std::uint32_t>(limits.maximum, INT32_MAX)));
    }
}

void TimeSpanEntryWidget::SetValue(UINT value)
{
    fields_.SetValue(value);
    ShowFields();
}

UINT TimeSpanEntryWidget::GetValue()
{
    return fields_.GetValue();
}

void TimeSpanEntryWidget::ShowFields()
{
    // Texts written here are not typing, even while a field has the focus: a spin step
    // must not swap the spin buttons away from under the pointer.
    const bool nested = showingFields_;
    showingFields_ = true;
    for (int field = 0; field < FieldCount(); ++field) {
        if (parts_[field].edit)
            parts_[field].edit->setText(QString::number(fields_.FieldValue(field)));
    }
    showingFields_ = nested;
}

std::uint32_t TimeSpanEntryWidget::ShownNumber(int field) const
{
    const CSkinNumberEdit* edit = parts_[field].edit;
    if (!edit)
        return fields_.FieldValue(field);
    const std::int64_t number = NumberEditValidator::ParseNumber(edit->text().toStdString());
    // A negative parse result counts as 0.
    return static_cast<std::uint32_t>(std::max<std::int64_t>(number, 0));
}

int TimeSpanEntryWidget::FieldOfEdit(UINT editId) const
{
    // Ids from firstId_ up to FieldCount() - 1 past it map to fields 0 onwards; any other id gives
    // -1.
    if (editId < firstId_ || editId >= firstId_ + static_cast<UINT>(FieldCount()))
        return -1;
    return static_cast<int>(editId - firstId_);
}

void TimeSpanEntryWidget::NotifyParent()
{
    // Sent, not posted, so the parent has handled the change before this returns.
    SendMessage(
        HandleOf(parentWidget()), WM_TIMECTRL_CHANGED, static_cast<WPARAM>(GetDlgCtrlID()), 0);
}

void TimeSpanEntryWidget::SpinStep(UINT buttonId)
{
    for (int field = 0; field < FieldCount(); ++field) {
        const bool up = buttonId == UpId(field);
        if (!up && buttonId != DownId(field))
            continue;
        const std::uint32_t shown = ShownNumber(field);
        // The step starts from the number the field shows, so typed but unconfirmed text is
        // stepped from.
        const bool taken = up ? fields_.StepUp(field, shown) : fields_.StepDown(field, shown);
        // A step the fields refuse changes nothing and tells no one.
        if (!taken)
            return;
        ShowFields();
        NotifyParent();
        // Only the first matching field steps.
        return;
    }
}

void TimeSpanEntryWidget::OnFieldTyped(UINT editId)
{
    const int field = FieldOfEdit(editId);
    // Ignored: texts written by ShowFields, ids that are no field, and changes to a field without
    // the focus, such as text set by code.
    if (showingFields_ || field < 0 || !parts_[field].edit || !parts_[field].edit->hasFocus())
        return;
    parts_[field].up->hide();
    parts_[field].down->hide();
    parts_[field].confirm->show();
    NotifyParent();
}

void TimeSpanEntryWidget::OnFieldLeft(UINT editId)
{
    const int field = FieldOfEdit(editId);
    if (field >= 0 && parts_[field].edit) {
        // The typed number is committed and every field rewritten from the stored values, which
        // may differ from what was typed.
        fields_.ApplyTyped(field, ShownNumber(field));
        ShowFields();
        parts_[field].confirm->hide();
        parts_[field].up->show();
        parts_[field].down->show();
        update();
        NotifyParent();
    }
    update();
}

LRESULT TimeSpanEntryWidget::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
        // The repeat buttons post WM_LBUTTONDOWN with their control id, which SpinStep matches to
        // a field's up or down button.
        SpinStep(static_cast<UINT>(wParam));
        break;
    case WM_SKINEDIT_CHANGED:
        OnFieldTyped(static_cast<UINT>(wParam));
        break;
    case WM_KILLFOCUS:
        OnFieldLeft(static_cast<UINT>(wParam));
        break;
    default:
        break;
    }
    // Every message, handled here or not, still goes on to MessageWindow.
    return MessageWindow::WindowProc(message, wParam, lParam);
}

void TimeSpanEntryWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!background_.isNull())
        painter.drawImage(rect(), background_);
    else
        painter.fillRect(rect(), SkinBitmap::ToColor(SkinBitmap::kPanelBar));
}

// Milliseconds, with control ids counted from 2000.
CTimeSpanEdit::CTimeSpanEdit(QWidget* parent)
    : TimeSpanEntryWidget(TimeSpanFields::Unit::Milliseconds, 2000, parent)
{ }

int CTimeSpanEdit::EditRight(int field, int left, int editWidth) const
{
    // Field 0's right edge does not depend on left: with editWidth 40 it is 35, and a later field
    // starting at 100 ends at 130.
    return field == 0 ? editWidth - 5 : left + editWidth - 10;
}

CTimeSpanEditUs::CTimeSpanEditUs(QWidget* parent)
    : TimeSpanEntryWidget(TimeSpanFields::Unit::Microseconds, 3000, parent)
{ }

int CTimeSpanEditUs::EditRight(int field, int left, int editWidth) const
{
    // Field 0 ends 7 short of editWidth, field 1 is editWidth - 12 wide and later fields are 13
    // narrower than editWidth.
    switch (field) {
    case 0:
        return editWidth - 7;
    case 1:
        return left + editWidth - 12;
    default:
        // Narrow enough that the last field's spin buttons end inside a panel's width.
        return left + editWidth - 13;
    }
}
