// The base of the docked camera panels and the Capture page: a skin bitmap stretched over
// the whole client area, and Enter and Esc taken so a docked panel never closes or
// presses a default button.
#pragma once

#include <QImage>
#include <QWidget>

class CSkinnedPanel : public QWidget
{
public:
    // `skinFile` names a bitmap of the skin folder ("panel_small_bg.bmp").
    CSkinnedPanel(const QString& skinFile, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QImage background_;
};
