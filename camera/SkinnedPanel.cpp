// The skinned docked panel.
#include "camera/SkinnedPanel.h"

#include "controls/SkinBitmap.h"

#include <QKeyEvent>
#include <QPainter>

CSkinnedPanel::CSkinnedPanel(const QString& skinFile, QWidget* parent)
    : QWidget(parent)
    , background_(SkinBitmap::LoadFile(skinFile))
{
    // paintEvent covers every pixel, with the bitmap or a fill, so Qt skips erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CSkinnedPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // No bitmap loaded: the panel-bar colour fills the whole area instead.
    if (background_.isNull())
        painter.fillRect(rect(), SkinBitmap::ToColor(SkinBitmap::kPanelBar));
    else
        painter.drawImage(rect(), background_);
}

void CSkinnedPanel::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // Accepted here, the key does not travel up to the parent dialog, so it never closes it or
        // presses a default button.
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}
