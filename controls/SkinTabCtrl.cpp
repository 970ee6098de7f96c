// The skinned tab strip.
#include "controls/SkinTabCtrl.h"

#include "controls/SkinBitmap.h"
#include "platform/ui/SystemFonts.h"

#include <QMenu>
#include <QPainter>

namespace {

QFont CaptionFont()
{
    QFont font = SystemFonts::MenuFont(QStringLiteral("Arial"));
    font.setWeight(QFont::Bold);
    return font;
}

// The strip when its picture is missing: flat tabs, the selected one raised.
void PaintFlatTab(QPainter& painter, const QRect& tab, bool selected)
{
    SkinBitmap::PaintFlatFace(
        painter, tab, selected ? SkinBitmap::FlatLook::Hover : SkinBitmap::FlatLook::Normal);
}

} // namespace

CSkinTabCtrl::CSkinTabCtrl(QWidget* parent)
    : QTabBar(parent)
{
    setDrawBase(false);
    setExpanding(false);
    // A click gives the strip the keyboard, as the arrow keys then expect: the page that had
    // it is hidden by the switch anyway.
    setFocusPolicy(Qt::StrongFocus);
}

CSkinTabCtrl::~CSkinTabCtrl() = default;

void CSkinTabCtrl::SetBitmaps(UINT first, UINT second, UINT third)
{
    bitmaps_[0] = SkinBitmap::Load(first);
    bitmaps_[1] = SkinBitmap::Load(second);
    bitmaps_[2] = SkinBitmap::Load(third);
}

QRect CSkinTabCtrl::StripRect(const QRect& firstTab)
{
    return QRect(
        firstTab.left() - 1, firstTab.top() - 2, firstTab.width() * 3, firstTab.height() + 3);
}

QRect CSkinTabCtrl::CaptionRect(const QRect& tab, bool selected)
{
    return selected ? tab.adjusted(-1, -2, 0, 1) : tab;
}

void CSkinTabCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(kBackground));
    if (count() == 0)
        return;
    const int selected = currentIndex();
    const QImage* strip = selected >= 0 && selected < 3 ? &bitmaps_[selected] : nullptr;
    if (strip && !strip->isNull()) {
        painter.drawImage(StripRect(tabRect(0)), *strip);
    } else {
        for (int tab = 0; tab < count(); ++tab)
            PaintFlatTab(painter, CaptionRect(tabRect(tab), tab == selected), tab == selected);
    }
    painter.setFont(CaptionFont());
    painter.setPen(Qt::black);
    for (int tab = 0; tab < count(); ++tab) {
        painter.drawText(CaptionRect(tabRect(tab), tab == selected),
            Qt::AlignCenter | Qt::TextSingleLine, tabText(tab).left(256));
    }
}
