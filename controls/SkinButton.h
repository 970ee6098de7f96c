// The button of every panel: push button, check box or radio button painted from skin
// bitmaps, with check and radio handling of its own.
#pragma once

#include "controls/SkinButtonLogic.h"
#include "platform/ui/MessageWindow.h"
#include "platform/ui/Messages.h"
#include "resources/MessageIds.h"

#include <QAbstractButton>
#include <QImage>
#include <QRegion>

// The parent hears of a click as WM_COMMAND with wParam = (BN_CLICKED << 16) | control id
// and lParam = the button's handle, sent after the check state changed.
class CSkinButton : public QAbstractButton, public MessageWindow
{
public:
    explicit CSkinButton(
        QWidget* parent = nullptr, ButtonBehaviour behaviour = ButtonBehaviour::PushButton);
    ~CSkinButton() override;

    ButtonBehaviour GetBehaviour() const { return behaviour_; }
    void SetBehaviour(ButtonBehaviour behaviour);

    // Replaces the skin. Bitmap ids name resources (0 = none); a disabled id of 0 takes
    // the normal bitmap. With a mask the button takes the mask's shape (and, in the
    // natural stretch mode, its size); without one it keeps its size.
    void SetBitmaps(UINT normal, UINT pressed, UINT hover = 0, UINT disabled = 0, UINT focus = 0,
        UINT mask = 0, int stretchMode = 1, int drawEdge = 0, int textMargin = 0);
    // Caption colour of the enabled looks; returns the previous one.
    COLORREF SetTextColor(COLORREF colour);
    void SetTooltipText(const QString& text);
    void SetAlignRight(BOOL alignRight);

    // Check state; a push button stays unchecked. A radio button that becomes checked
    // posts WM_SKINBUTTON_UNCHECK to the other members of its group.
    void SetCheck(BOOL checked);
    BOOL GetCheck() const { return checked_ ? 1 : 0; }

    // Marks the first control of a radio group (every sibling widget may carry the mark;
    // the first child made in a parent starts a group anyway). Groups follow the order
    // in which the controls were made (the tab order), not their stacking.
    void SetGroupStart(bool start);
    static bool IsGroupStart(const QWidget* widget);

    bool IsHover() const { return hover_; }
    bool IsButtonDown() const { return buttonDown_; }
    const SkinSettings& GetSkinSettings() const { return settings_; }
    // The window region cut from the mask; meaningful only while HasMaskRegion().
    const QRegion& GetMaskRegion() const { return maskRegion_; }
    bool HasMaskRegion() const { return hasMaskRegion_; }

    QSize sizeHint() const override;
    // Where the caption is drawn: the face the skin paints (a bitmap copied at its own size
    // covers only part of a larger button), less the text margin.
    QRect CaptionRect() const;
    // The caption as drawn: cut with an ellipsis when it does not fit CaptionRect, and then
    // shown whole in the tooltip.
    QString ShownCaption() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    // Ends a held press without a click (the capture is gone).
    void EndPress();

private:
    enum Slot
    {
        kNormal,
        kPressed,
        kDisabled,
        kHover,
        kFocus,
        kSlotCount,
    };
    void Activate();
    void PostUncheckToGroup();
    void DrawSkin(QPainter& painter, const QImage& image) const;
    // Draws the caption as it fits, and keeps the tooltip of a cut caption.
    void DrawCaption(QPainter& painter, ButtonLook look);

    bool alignRight_ = false;
    bool checked_ = false;
    ButtonBehaviour behaviour_;
    bool hover_ = false;
    bool buttonDown_ = false;
    QImage bitmaps_[kSlotCount];
    QImage mask_;
    SkinSettings settings_;
    COLORREF textColor_;
    QRegion maskRegion_;
    bool hasMaskRegion_ = false;
};
