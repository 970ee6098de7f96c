// The host panes.
#include "app/HostViews.h"

#include "app/SkinnedPage.h"

CDialogHostView::CDialogHostView(QWidget* parent)
    : QWidget(parent)
{ }

CDialogHostView::~CDialogHostView() = default;

void CDialogHostView::SetHosted(QWidget* panel)
{
    hosted_ = panel;
    if (panel)
        panel->setGeometry(rect());
}

void CDialogHostView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (hosted_)
        hosted_->setGeometry(rect());
}

CImageListView::CImageListView(QWidget* parent)
    : CDialogHostView(parent)
{
    // Until the thumbnail strip is there, the row shows the panel background.
    SetHosted(new CSkinnedPage(QStringLiteral("panel_small_bg.bmp"), this));
}

CImageListView::~CImageListView() = default;

CImageToolView::CImageToolView(QWidget* parent)
    : CDialogHostView(parent)
{
    // Until the browse tool bar is there, the column shows the tool bar background.
    SetHosted(new CSkinnedPage(QStringLiteral("tool_bg.bmp"), this));
}

CImageToolView::~CImageToolView() = default;
