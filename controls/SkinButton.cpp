// The skinned push button, check box and radio button.
#include "controls/SkinButton.h"

#include "controls/FittedText.h"
#include "controls/MaskRegion.h"
#include "controls/SkinBitmap.h"
#include "platform/ui/Messages.h"
#include "resources/MessageIds.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariant>
#include <qdrawutil.h>

namespace {

// The dynamic property that marks the first radio button of a group; IsGroupStart reads it from
// any sibling widget, skinned or not.
const char* const kGroupStartProperty = "qmDialogGroupStart";

SkinBitmap::FlatLook FlatLookFor(ButtonLook look)
{
    switch (look) {
    case ButtonLook::Disabled:
        return SkinBitmap::FlatLook::Disabled;
    case ButtonLook::Pressed:
        return SkinBitmap::FlatLook::Pressed;
    case ButtonLook::Hover:
        return SkinBitmap::FlatLook::Hover;
    case ButtonLook::Focus:
        return SkinBitmap::FlatLook::Focus;
    case ButtonLook::Normal:
        break;
    }
    return SkinBitmap::FlatLook::Normal;
}

} // namespace

CSkinButton::CSkinButton(QWidget* parent, ButtonBehaviour behaviour)
    : QAbstractButton(parent)
    , behaviour_(behaviour)
    , textColor_(SkinBitmap::kButtonText)
{
    // Tracking delivers moves with no button held, which mouseMoveEvent needs to set the hover
    // look; strong focus lets Space reach keyPressEvent.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);

    OnMessage(BM_SETCHECK, [this](WPARAM wParam, LPARAM) -> LRESULT {
        // Goes through SetCheck, so a push button stays unchecked and a checked radio button
        // unchecks the rest of its group.
        SetCheck(wParam != 0);
        return 0;
    });
    OnMessage(BM_GETCHECK, [this](WPARAM, LPARAM) -> LRESULT { return GetCheck(); });
    OnMessage(WM_SKINBUTTON_UNCHECK, [this](WPARAM, LPARAM) -> LRESULT {
        // Clears the flag directly rather than through SetCheck, so an uncheck never posts further
        // unchecks, and repaints only when the state changed.
        if (checked_) {
            checked_ = false;
            update();
        }
        return 0;
    });
    // The parent's click notice: sent after the check state changed, so the parent
    // already reads the new state.
    connect(this, &QAbstractButton::clicked, this, [this] {
        // High word BN_CLICKED, low word the control id: the layout the panel header's WM_COMMAND
        // handler decodes.
        const WPARAM command = (static_cast<WPARAM>(BN_CLICKED) << 16)
            | (static_cast<WPARAM>(GetDlgCtrlID()) & 0xFFFF);
        SendMessage(
            HandleOf(parentWidget()), WM_COMMAND, command, static_cast<LPARAM>(GetSafeHwnd()));
    });
}

CSkinButton::~CSkinButton() = default;

void CSkinButton::SetBehaviour(ButtonBehaviour behaviour)
{
    behaviour_ = behaviour;
    // A push button never holds a check, so switching to one drops it.
    if (behaviour_ == ButtonBehaviour::PushButton)
        checked_ = false;
    update();
}

void CSkinButton::SetBitmaps(UINT normal, UINT pressed, UINT hover, UINT disabled, UINT focus,
    UINT mask, int stretchMode, int drawEdge, int textMargin)
{
    for (QImage& image : bitmaps_)
        image = QImage();
    // Clearing mask_ matters when mask is 0: it then stays null, and the bake below cannot use the
    // previous skin's mask.
    mask_ = QImage();

    bitmaps_[kNormal] = SkinBitmap::Load(normal);
    bitmaps_[kPressed] = SkinBitmap::Load(pressed);
    bitmaps_[kHover] = SkinBitmap::Load(hover);
    bitmaps_[kFocus] = SkinBitmap::Load(focus);
    // A disabled id of 0 reuses the normal bitmap, so a skin without one still draws its normal
    // face when disabled.
    bitmaps_[kDisabled] = SkinBitmap::Load(disabled != 0 ? disabled : normal);
    settings_ = NormalizeSkinSettings(stretchMode, drawEdge, textMargin);

    if (mask != 0) {
        mask_ = SkinBitmap::Load(mask);
        maskRegion_ = QRegion();
        hasMaskRegion_ = false;
        if (!mask_.isNull()) {
            // RGB32 gives 32-bit rows; keeping the low 24 bits drops the alpha byte, so white
            // reads as 0xFFFFFF, the transparent value passed to the run search.
            const QImage pixels = mask_.convertToFormat(QImage::Format_RGB32);
            std::vector<std::uint32_t> values;
            values.reserve(static_cast<std::size_t>(pixels.width())
                * static_cast<std::size_t>(pixels.height()));
            for (int y = 0; y < pixels.height(); ++y) {
                const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
                for (int x = 0; x < pixels.width(); ++x)
                    values.push_back(row[x] & 0xFFFFFFu);
            }
            // Each opaque run becomes a one-pixel-high rectangle: a white, black, black, white row
            // 3 gives QRect(1, 3, 2, 1).
            for (const MaskRun& run :
                MaskRunsFromPixels(values, pixels.width(), pixels.height(), 0xFFFFFFu))
                maskRegion_ += QRect(run.left, run.top, run.right - run.left, 1);
            // Set even for an empty region, so hitButton refuses every point and paintEvent draws
            // nothing.
            hasMaskRegion_ = true;
            // Qt reads an empty mask as "no mask"; an all-white mask hides the button
            // through painting and hit testing instead.
            if (maskRegion_.isEmpty())
                clearMask();
            else
                setMask(maskRegion_);
            // In natural mode the button is resized to the mask, so the whole shape lies inside
            // the widget.
            if (settings_.stretchMode == StretchMode::Natural)
                resize(mask_.size());
        } else {
            clearMask(); // a missing mask must not leave the previous skin's shape
        }
    } else {
        // Without a mask, hit testing and painting use the whole rectangle.
        maskRegion_ = QRegion();
        hasMaskRegion_ = false;
        clearMask();
    }
    // The mask's transparency is baked into the bitmaps once, not at every paint; tiling
    // ignores the mask.
    if (!mask_.isNull() && settings_.stretchMode != StretchMode::Tiled) {
        // WithMask scales the mask to each bitmap's own size, so state bitmaps of differing sizes
        // each get the whole shape.
        for (QImage& image : bitmaps_) {
            if (!image.isNull())
                image = SkinBitmap::WithMask(image, mask_);
        }
    }
    update();
}

COLORREF CSkinButton::SetTextColor(COLORREF colour)
{
    const COLORREF previous = textColor_;
    textColor_ = colour;
    update();
    return previous;
}

void CSkinButton::SetTooltipText(const QString& text)
{
    setToolTip(text);
}

void CSkinButton::SetAlignRight(BOOL alignRight)
{
    alignRight_ = alignRight != 0;
    update();
}

void CSkinButton::SetCheck(BOOL checked)
{
    checked_ = checked != 0 && behaviour_ != ButtonBehaviour::PushButton;
    // The unchecks for the other radio buttons are posted, not sent, so they change only after
    // this call returns and the event loop runs.
    if (checked_ && behaviour_ == ButtonBehaviour::RadioButton)
        PostUncheckToGroup();
    update();
}

void CSkinButton::SetGroupStart(bool start)
{
    setProperty(kGroupStartProperty, start);
}

bool CSkinButton::IsGroupStart(const QWidget* widget)
{
    return widget->property(kGroupStartProperty).toBool();
}

void CSkinButton::PostUncheckToGroup()
{
    QWidget* parent = parentWidget();
    if (parent == nullptr)
        return;
    std::vector<QWidget*> siblings;
    std::vector<bool> groupStarts;
    std::size_t self = 0;
    // A group runs in the controls' creation order, as a dialog's tab order does. The
    // children list would not do: raise(), lower() and stackUnder() reorder it. The
    // focus chain keeps the order in which the widgets joined the window (and any tab
    // order set since); it is a ring through the whole window, so walk it once round.
    for (QWidget* widget = parent->nextInFocusChain(); widget != nullptr && widget != parent;
         widget = widget->nextInFocusChain()) {
        // The focus chain also holds grandchildren and other windows; only direct children of the
        // parent count as siblings.
        if (widget->parentWidget() != parent || widget->isWindow())
            continue;
        if (widget == this)
            self = siblings.size();
        // The first sibling starts a group even without the property, so every sibling belongs to
        // some group.
        groupStarts.push_back(siblings.empty() || IsGroupStart(widget));
        siblings.push_back(widget);
    }
    // The group-start flags and this button's index go to OtherGroupMembers; each index it returns
    // gets an uncheck posted, and widgets with no handle are skipped.
    for (std::size_t index : OtherGroupMembers(groupStarts, self)) {
        if (const HWND handle = HandleOf(siblings[index]))
            PostMessage(handle, WM_SKINBUTTON_UNCHECK, 0, 0);
    }
}

void CSkinButton::Activate()
{
    if (const std::optional<bool> next = CheckAfterActivation(behaviour_, checked_))
        SetCheck(*next);
}

bool CSkinButton::hitButton(const QPoint& pos) const
{
    // With a mask, only points inside its opaque runs count, so presses on transparent corners do
    // nothing.
    if (hasMaskRegion_)
        return maskRegion_.contains(pos);
    return rect().contains(pos);
}

void CSkinButton::mousePressEvent(QMouseEvent* event)
{
    // A press clears hover, so a held button is not painted as hovered.
    if (event->button() == Qt::LeftButton && hover_) {
        hover_ = false;
        update();
    }
    QAbstractButton::mousePressEvent(event);
    // Set after the base handles the press; while it is set, moves do not bring hover back.
    if (event->button() == Qt::LeftButton)
        buttonDown_ = true;
}

void CSkinButton::mouseMoveEvent(QMouseEvent* event)
{
    if (!buttonDown_ && !hover_ && hitButton(event->position().toPoint())) {
        hover_ = true;
        update();
    }
    QAbstractButton::mouseMoveEvent(event);
}

void CSkinButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // The check changes before the base class emits the click, so the parent's
        // click handler already reads the new state.
        if (hitButton(event->position().toPoint()))
            Activate();
        buttonDown_ = false;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void CSkinButton::keyPressEvent(QKeyEvent* event)
{
    // Space changes the check on the key's press, and the base handles the key afterwards, so any
    // click it emits comes after the change; auto-repeats are skipped, so holding Space changes
    // the check once.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat())
        Activate();
    QAbstractButton::keyPressEvent(event);
}

void CSkinButton::EndPress()
{
    if (buttonDown_) {
        // Losing focus mid-press ends the held state, so the button does not stay drawn down.
        buttonDown_ = false;
        setDown(false);
    }
}

void CSkinButton::focusOutEvent(QFocusEvent* event)
{
    EndPress();
    QAbstractButton::focusOutEvent(event);
}

void CSkinButton::leaveEvent(QEvent* event)
{
    if (hover_) {
        hover_ = false;
        update();
    }
    QAbstractButton::leaveEvent(event);
}

QSize CSkinButton::sizeHint() const
{
    // The normal bitmap's size when there is one, else a default 69 by 19 face.
    if (!bitmaps_[kNormal].isNull())
        return bitmaps_[kNormal].size();
    return {69, 19};
}

void CSkinButton::DrawSkin(QPainter& painter, const QImage& image) const
{
    const QRect area = rect();
    switch (settings_.stretchMode) {
    case StretchMode::Tiled:
        // Tiles start at the top-left corner, and the last row and column are cut off by the
        // widget's edge; a non-null image has a positive size, so both loops end.
        for (int y = 0; y < area.height(); y += image.height()) {
            for (int x = 0; x < area.width(); x += image.width())
                painter.drawImage(QPoint(x, y), image);
        }
        break;
    case StretchMode::Natural:
        // Drawn unscaled at the origin; any part of the widget past the bitmap is left unpainted
        // by the skin.
        painter.drawImage(QPoint(0, 0), image);
        break;
    case StretchMode::Stretched:
        painter.drawImage(area, image);
        break;
    }
}

QRect CSkinButton::CaptionRect() const
{
    QRect face = rect();
    const QImage& normal = bitmaps_[kNormal];
    // In natural mode the caption stays within the bitmap's area, not a larger widget.
    if (settings_.stretchMode == StretchMode::Natural && !normal.isNull())
        face &= QRect(QPoint(0, 0), normal.size());
    // The margin plus two pixels is taken from both sides: margin 3 on a 69-pixel-wide button
    // leaves x 5 to 63, 59 pixels wide.
    const int inset = settings_.textMargin + 2;
    return face.adjusted(inset, 0, -inset, 0);
}

QString CSkinButton::ShownCaption() const
{
    return FitText(fontMetrics(), text(), CaptionRect().width()).shown;
}

void CSkinButton::DrawCaption(QPainter& painter, ButtonLook look)
{
    const QString whole = text();
    QRect textRect = CaptionRect();
    const FittedText fitted = FitText(fontMetrics(), whole, textRect.width());
    ShowWholeTextInTip(*this, whole, fitted.elided);
    const QString& caption = fitted.shown;
    if (caption.isEmpty())
        return;
    const int flags
        = Qt::TextSingleLine | Qt::AlignVCenter | (alignRight_ ? Qt::AlignRight : Qt::AlignHCenter);
    painter.setFont(font());
    if (look == ButtonLook::Disabled) {
        // Embossed: the highlight copy shows one pixel right of and below the grey one.
        painter.setPen(SkinBitmap::ToColor(SkinBitmap::kButtonHighlight));
        painter.drawText(textRect, flags, caption);
        painter.setPen(SkinBitmap::ToColor(SkinBitmap::kGrayText));
        painter.drawText(textRect.translated(-1, -1), flags, caption);
        return;
    }
    if (look == ButtonLook::Pressed)
        textRect.translate(1, 1);
    painter.setPen(SkinBitmap::ToColor(textColor_));
    painter.drawText(textRect, flags, caption);
}

void CSkinButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (hasMaskRegion_) {
        // An all-white mask paints nothing; otherwise painting is clipped to the opaque runs.
        if (maskRegion_.isEmpty())
            return;
        painter.setClipRegion(maskRegion_);
    }

    // ChooseLook picks the look from these inputs, which also say whether a hover or a focus
    // bitmap exists.
    LookInputs in;
    in.disabled = !isEnabled();
    in.pushed = isDown();
    in.checked = checked_;
    in.hover = hover_;
    in.focus = hasFocus();
    in.hasHoverBitmap = !bitmaps_[kHover].isNull();
    in.hasFocusBitmap = !bitmaps_[kFocus].isNull();
    const ButtonLook look = ChooseLook(in);

    const QImage* image = nullptr;
    switch (look) {
    case ButtonLook::Disabled:
        image = &bitmaps_[kDisabled];
        break;
    case ButtonLook::Pressed:
        image = &bitmaps_[kPressed];
        break;
    case ButtonLook::Hover:
        image = &bitmaps_[kHover];
        break;
    case ButtonLook::Focus:
        image = &bitmaps_[kFocus];
        break;
    case ButtonLook::Normal:
        image = &bitmaps_[kNormal];
        break;
    }

    if (image->isNull()) {
        // A missing bitmap: a flat face that still tells every state apart, including
        // hover and focus, which a skin without those bitmaps would not show.
        SkinBitmap::FlatLook flat = FlatLookFor(look);
        // Hover wins over focus when both would apply to a normal face.
        if (look == ButtonLook::Normal && hover_)
            flat = SkinBitmap::FlatLook::Hover;
        else if (look == ButtonLook::Normal && hasFocus())
            flat = SkinBitmap::FlatLook::Focus;
        SkinBitmap::PaintFlatFace(painter, rect(), flat);
    } else {
        DrawSkin(painter, *image);
    }
    if (settings_.drawEdge) {
        const bool sunken = look == ButtonLook::Pressed;
        // A one-pixel shaded frame over the skin, sunken while pressed, drawn before the caption
        // so the text stays on top.
        qDrawShadePanel(&painter, rect(), palette(), sunken, 1);
    }
    DrawCaption(painter, look);
}
