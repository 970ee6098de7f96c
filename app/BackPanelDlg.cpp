// The solid-colour bars.
#include "app/BackPanelDlg.h"

#include <QPainter>

CBackPanelDlg::CBackPanelDlg(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CBackPanelDlg::~CBackPanelDlg() = default;

void CBackPanelDlg::SetBackColor(int red, int green, int blue)
{
    back_ = highlightColour_ = lower_ = QColor(red, green, blue);
}

void CBackPanelDlg::SetHighlightColor(int red, int green, int blue)
{
    highlightColour_ = QColor(red, green, blue);
}

void CBackPanelDlg::SetLowerColor(int red, int green, int blue)
{
    lower_ = QColor(red, green, blue);
}

void CBackPanelDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect client = rect();
    painter.fillRect(client, back_);
    if (!highlight_.isNull())
        painter.fillRect(highlight_, highlightColour_);
    // A highlight never set counts as an empty rectangle at the top: the lower colour then
    // fills the whole bar.
    const int lowerTop = highlight_.isNull() ? 0 : highlight_.bottom() + 1;
    painter.fillRect(QRect(0, lowerTop, client.width(), client.height() - lowerTop), lower_);
}
