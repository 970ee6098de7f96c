// The collapsible header above each panel of the tab pages.
#include "controls/PanelHeaderDlg.h"

#include "controls/SkinBitmap.h"
#include "controls/SkinButton.h"
#include "platform/ui/Messages.h"
#include "resources/MessageIds.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The header's template, in pixels of the panels' 8-point font (dialog base units 6 x 13):
// 118 x 110 units, the bar line 10 units down and one unit high.
constexpr QSize kTemplateSize {177, 179};
constexpr int kLineTop = 16;
constexpr int kLineHeight = 2;
constexpr int kToggleSize = 16;
constexpr QColor kLineFallback {120, 132, 170};

} // namespace

CPanelHeaderDlg::CPanelHeaderDlg(QWidget* parent)
    : QWidget(parent)
{
    resize(kTemplateSize);

    line_ = new QWidget(this);
    line_->setObjectName(QString::number(kLineId));
    line_->setGeometry(0, kLineTop, kTemplateSize.width(), kLineHeight);
    line_->hide();

    title_ = new QLabel(this);
    title_->setObjectName(QString::number(kTitleId));
    title_->setGeometry(4, 0, kTemplateSize.width() - kToggleSize - 8, kLineTop);
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);

    toggle_ = new CSkinButton(this, ButtonBehaviour::CheckBox);
    toggle_->SetDlgCtrlID(kToggleId);
    toggle_->setObjectName(QString::number(kToggleId));
    toggle_->setGeometry(kTemplateSize.width() - kToggleSize - 1, 0, kToggleSize, kToggleSize);
    toggle_->SetBitmaps(225, 224, 0, 0, 0, 0, 0, 0, 0);

    background_ = SkinBitmap::LoadFile(QStringLiteral("panel_small_bg.bmp"));

    OnMessage(WM_COMMAND, [this](WPARAM wParam, LPARAM) -> LRESULT {
        if ((wParam & 0xFFFF) == kToggleId && ((wParam >> 16) & 0xFFFF) == BN_CLICKED)
            Toggle();
        return 0;
    });
    OnMessage(WM_TIMER, [this](WPARAM id, LPARAM) -> LRESULT {
        if (id == kBarClickTimer) {
            KillTimer(kBarClickTimer);
            Toggle();
            if (pendingBarClicks_ > 0 && --pendingBarClicks_ > 0)
                StartBarClick();
        }
        return 0;
    });
}

CPanelHeaderDlg::~CPanelHeaderDlg() = default;

void CPanelHeaderDlg::SetPanel(QWidget* panel)
{
    panel_ = panel;
    PlacePanel();
}

void CPanelHeaderDlg::PlacePanel()
{
    if (panel_ == nullptr)
        return;
    const QPoint corner = line_->geometry().topLeft() + QPoint(0, 2);
    QWidget* holder = panel_->parentWidget();
    if (holder == this)
        panel_->move(corner);
    else if (holder != nullptr)
        panel_->move(holder->mapFromGlobal(mapToGlobal(corner)));
    else
        panel_->move(mapToGlobal(corner));
}

void CPanelHeaderDlg::SetExpanded(BOOL expanded)
{
    const bool value = expanded != 0;
    if (value == expanded_)
        return;
    expanded_ = value;
    toggle_->SetCheck(value ? 1 : 0);
    Toggle();
}

int CPanelHeaderDlg::GetHeaderHeight() const
{
    return line_->geometry().y() + line_->geometry().height();
}

void CPanelHeaderDlg::SetTitle(const QString& title)
{
    title_->setText(title);
}

BOOL CPanelHeaderDlg::ShowExpandButton(BOOL show)
{
    toggle_->setEnabled(show != 0);
    toggle_->setVisible(show != 0);
    return 1;
}

void CPanelHeaderDlg::Toggle()
{
    expanded_ = toggle_->GetCheck() != 0;
    // The two sizes are taken once, from the header's size at the first toggle, whichever
    // way that toggle goes; later resizes by the page do not change them.
    if (!sizesTaken_) {
        sizesTaken_ = true;
        expandedSize_ = size();
        collapsedSize_ = QSize(width(), GetHeaderHeight());
    }
    resize(expanded_ ? expandedSize_ : collapsedSize_);
    update();
    SendMessage(HandleOf(parentWidget()), WM_PANEL_RELAYOUT, static_cast<WPARAM>(panelId_),
        expanded_ ? 1 : 0);
}

void CPanelHeaderDlg::mousePressEvent(QMouseEvent* event)
{
    // Presses the carried panel leaves unhandled bubble up here; only the header's own
    // area folds.
    const bool onPanel
        = panel_ != nullptr && panel_->geometry().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton && !toggle_->isHidden() && !onPanel) {
        // Every click folds or unfolds once. A click during another's pause waits its
        // turn: restarting the pause would merge two clicks into one toggle.
        if (pendingBarClicks_++ == 0)
            StartBarClick();
    }
    QWidget::mousePressEvent(event);
}

void CPanelHeaderDlg::StartBarClick()
{
    expanded_ = !expanded_;
    toggle_->SetCheck(expanded_ ? 1 : 0);
    // The pause before the fold runs on a window timer, so the UI never blocks.
    SetTimer(kBarClickTimer, kBarClickDelayMs);
}

void CPanelHeaderDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlacePanel();
}

void CPanelHeaderDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect client = rect();
    // The bitmap shows only in the bottom two rows, as a line under the bar and panel.
    if (background_.isNull())
        painter.fillRect(client, kLineFallback);
    else
        painter.drawImage(client, background_);
    painter.fillRect(client.adjusted(0, 0, 0, -2), SkinBitmap::ToColor(SkinBitmap::kPanelBar));
}
