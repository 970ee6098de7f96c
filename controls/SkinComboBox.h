// The combo box of the panels: the closed combo painted from one of four bitmaps
// chosen by a small look state machine, the selected text written over it, and the
// parent told of a new selection with WM_COMBO_SELCHANGED.
#pragma once

#include "controls/FittedText.h"
#include "platform/ui/MessageWindow.h"

#include <QComboBox>
#include <QImage>

#include <cstdint>

class CSkinComboBox : public QComboBox, public MessageWindow
{
public:
    enum Look : std::uint8_t
    {
        kLookNormal = 0,
        kLookPressed = 1,
        kLookHover = 2,
    };
    // The rightmost part of the combo that opens the list.
    static constexpr int kDropZoneWidth = 20;
    static constexpr int kDefaultTextLimit = 18;

    explicit CSkinComboBox(QWidget* parent = nullptr);
    ~CSkinComboBox() override;

    // Bitmap ids (0 = none); a disabled id of 0 takes the normal bitmap. None of the
    // setters repaints; the next paint shows the change.
    void SetBitmaps(UINT normal, UINT pressed, UINT hover, UINT disabled);
    void SetDrawText(BOOL draw);
    void SetTextCentered(BOOL centred);
    // How many characters of the selected text are drawn.
    void SetTextLimit(int characters);
    // Where a selected text too long for the combo is cut: at its end (the default), or in
    // its middle for lists whose entries are told apart by their ends.
    void SetElideMode(Qt::TextElideMode mode);
    // Where the selected text is drawn, left of the drop-down arrow.
    QRect TextRect() const;
    // The selected text as drawn: at most the text limit's characters and cut to
    // TextRect with an ellipsis where the elide mode says; a cut text shows whole in the
    // tooltip.
    QString ShownText() const;

    Look GetLook() const { return look_; }

    // The list opens at least as wide as its widest entry, within the screen.
    void showPopup() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The font the selected text is drawn in: the panel's.
    QFont TextFont() const;
    FittedText FitSelectedText() const;

    enum Slot
    {
        kNormal,
        kPressed,
        kDisabled,
        kHover,
        kSlotCount
    };
    void SetLook(Look look);
    bool InDropZone(const QPoint& point) const;

    QImage bitmaps_[kSlotCount];
    Look look_ = kLookNormal;
    bool drawText_ = true;
    bool textCentred_ = false;
    int textLimit_ = kDefaultTextLimit;
    Qt::TextElideMode elideMode_ = Qt::ElideRight;
    int indexBeforeInput_ = -1; // the selection when the latest user input arrived
};
