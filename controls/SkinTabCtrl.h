// The three-tab strip at the top of the left pane: one picture of the whole strip per
// selected tab, with bold captions written over it.
#pragma once

#include "platform/ui/MessageWindow.h"

#include <QImage>
#include <QTabBar>

class CSkinTabCtrl : public QTabBar, public MessageWindow
{
public:
    static constexpr QRgb kBackground = qRgb(199, 204, 211);

    explicit CSkinTabCtrl(QWidget* parent = nullptr);
    ~CSkinTabCtrl() override;

    // The strip pictures with the first, second or third tab raised (0 = none).
    void SetBitmaps(UINT first, UINT second, UINT third);

    // Where the strip picture goes: from the first tab's rectangle, three tabs wide.
    static QRect StripRect(const QRect& firstTab);
    // The rectangle a caption is centred in; the raised tab's is larger.
    static QRect CaptionRect(const QRect& tab, bool selected);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage bitmaps_[3];
};
