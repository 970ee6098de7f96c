// The empty skinned page.
#include "app/SkinnedPage.h"

#include "controls/SkinBitmap.h"

#include <QPainter>

CSkinnedPage::CSkinnedPage(const QString& skinFile, QWidget* parent)
    : QWidget(parent)
    , background_(SkinBitmap::LoadFile(skinFile))
{
    // paintEvent covers the whole rectangle, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CSkinnedPage::~CSkinnedPage() = default;

void CSkinnedPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A bitmap that failed to load falls back to the panel-bar colour.
    if (background_.isNull())
        painter.fillRect(rect(), SkinBitmap::ToColor(SkinBitmap::kPanelBar));
    else
        painter.drawImage(rect(), background_);
}
