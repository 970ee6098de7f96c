// The measuring panels' base.
#include "measuring/PanelBase.h"

#include "controls/SkinBitmap.h"

#include <QKeyEvent>
#include <QPainter>

// The skin is loaded once. If the file fails to load, the image stays null and paintEvent draws
// nothing over the widget's own background.
CPanelBase::CPanelBase(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , background_(SkinBitmap::LoadFile(QStringLiteral("panel_small_bg.bmp")))
{ }

void CPanelBase::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!background_.isNull())
        painter.drawImage(rect(), background_);
}

// Return, Enter and Escape are accepted and dropped, so they never reach a parent. Every other key
// goes to QWidget's default handling.
void CPanelBase::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}
