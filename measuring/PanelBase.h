// The base of the measuring panels: the small-panel skin stretched over the client area,
// and Enter and Esc taken, so neither presses a default button nor closes a panel.
#pragma once

#include "platform/ui/MessageWindow.h"

#include <QImage>
#include <QWidget>

class CPanelBase : public QWidget, public MessageWindow
{
public:
    CPanelBase(QWidget* parent, Qt::WindowFlags flags);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QImage background_;
};
