// The splitter of the main frame: panes 1 pixel apart that the user cannot move, no
// split cursor, and only a thin grey border.
#pragma once

#include "platform/ui/MessageWindow.h"

#include <QSplitter>

class CFixedSplitterWnd : public QSplitter, public MessageWindow
{
public:
    static constexpr QRgb kBorder = qRgb(189, 189, 189);
    static constexpr int kBorderWidth = 2; // two nested 1-pixel frames

    explicit CFixedSplitterWnd(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~CFixedSplitterWnd() override;

    // Panes 1 pixel apart; called right after the panes are added.
    void SetThinGaps();

protected:
    QSplitterHandle* createHandle() override;
    void paintEvent(QPaintEvent* event) override;
};
