// The multi-view container.
#include "imaging/MultiViewDlg.h"

#include "imaging/ImagePaneDlg.h"
#include "imaging/PaneScroll.h"

CMultiViewDlg::CMultiViewDlg(Services& services, QWidget* parent)
    : QWidget(parent)
    , services_(services)
{
    setObjectName(QString::number(IDD));
    resize(281, 153);
}

CMultiViewDlg::~CMultiViewDlg()
{
    DestroyPanes();
}

BOOL CMultiViewDlg::CreatePanes(int layoutType)
{
    const int count = imaging::PaneCount(layoutType);
    layout_ = layoutType;
    DestroyPanes();
    BOOL complete = 1;
    for (int i = 0; i < count; ++i) {
        auto* pane = new CImagePaneDlg(services_, this);
        // A pane without an engine can show nothing; it is still laid out, so the grid
        // keeps its places, but the caller learns that the set is not whole.
        if (!pane->GetEngine())
            complete = 0;
        pane->show();
        panes_.push_back(pane);
    }
    LayoutPanes();
    return complete;
}

void CMultiViewDlg::DestroyPanes()
{
    for (CImagePaneDlg* pane : panes_)
        delete pane;
    panes_.clear();
}

void CMultiViewDlg::GetPanes(std::vector<IImagePaneDlg*>& out)
{
    out.assign(panes_.begin(), panes_.end());
}

void CMultiViewDlg::LayoutPanes()
{
    const QRect client = rect();
    const auto places = imaging::LayoutPaneRects(
        layout_, client.left(), client.top(), client.width(), client.height());
    if (places.size() == panes_.size()) {
        for (std::size_t i = 0; i < panes_.size(); ++i)
            panes_[i]->setGeometry(places[i].x, places[i].y, places[i].width, places[i].height);
        for (CImagePaneDlg* pane : panes_)
            pane->UpdateImageLayout();
    }
    update();
}

void CMultiViewDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutPanes();
}
