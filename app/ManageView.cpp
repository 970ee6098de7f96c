// The tab view and its switch.
#include "app/ManageView.h"

#include "app/HarrowbyDoc.h"
#include "app/SkinnedPage.h"
#include "browse/BrowsePageDlg.h"
#include "camera/CameraPanelDlg.h" // the page header hands out its panel
#include "camera/CapturePageDlg.h"
#include "controls/SkinTabCtrl.h"
#include "imaging/ImagePageDlg.h"
#include "measuring/CountDlg.h"
#include "picture/ImageManager.h"
#include "platform/ui/ResourceFiles.h"
#include "resources/ResourceIds.h"
#include "services/Services.h"

namespace {

void SetShown(QWidget* widget, bool shown)
{
    if (widget)
        widget->setVisible(shown);
}

} // namespace

CManageView::CManageView(CImageManager& engine, Services& services, CHarrowbyDoc& document,
    QWidget* parent, bool browsePage)
    : QWidget(parent)
    , engine_(engine)
    , services_(services)
    , document_(document)
{
    tabs_ = new CSkinTabCtrl(this);
    tabs_->SetDlgCtrlID(IDC_TAB);
    tabs_->setObjectName(QString::number(IDC_TAB));
    tabs_->SetBitmaps(360, 361, 362);
    // Every tab at least 72 pixels wide, the strip picture's cell.
    tabs_->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: 60px; height: 23px; }"));
    tabs_->addTab(LoadString(IDS_TAB_CAPTURE));
    tabs_->addTab(LoadString(IDS_TAB_BROWSE));
    tabs_->addTab(LoadString(IDS_TAB_IMAGE));

    pages_[kCaptureTab] = new CCapturePageDlg(engine_, services_, this);
    if (browsePage) {
        auto* page = new CBrowsePageDlg(engine_, services_, this);
        services_.BindBrowsePage(page);
        pages_[kBrowseTab] = page;
    } else {
        pages_[kBrowseTab] = new CSkinnedPage(QStringLiteral("panel_bg.bmp"), this);
    }
    if (browsePage) {
        auto* page = new CImagePageDlg(engine_, services_, this);
        // The counting tools belong to the measuring panels; the page only hosts them.
        auto* counts = new CCountDlg(engine_, services_, page);
        page->SetCountPanel(counts, [counts] { counts->UpdateControls(); });
        services_.BindImagePage(page);
        pages_[kImageTab] = page;
    } else {
        pages_[kImageTab] = new CSkinnedPage(QStringLiteral("panel_bg.bmp"), this);
    }
    pages_[kCaptureTab]->setObjectName(QStringLiteral("131"));
    pages_[kBrowseTab]->setObjectName(QStringLiteral("133"));
    pages_[kImageTab]->setObjectName(QStringLiteral("134"));
    ShowPage(kCaptureTab);

    tabs_->setCurrentIndex(kCaptureTab);
    // Every change of the current tab runs the switch: a click, the wheel over the tabs,
    // the arrow keys on the focused tabs and SelectTab alike, so the page shown, the
    // picture area and the tab the document's open reads never disagree.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int) { OnSelChange(); });
}

CManageView::~CManageView()
{
    services_.CapturePage().DeleteSectionHeaders();
    services_.BrowsePage().DeleteSectionHeaders();
    services_.ImagePage().DeleteSectionHeaders();
}

int CManageView::GetCurrentTab() const
{
    return tabs_->currentIndex();
}

void CManageView::SelectTab(int tab)
{
    if (tab < 0 || tab >= tabs_->count())
        return;
    // The tab shown already changes nothing, so the switch is run here.
    if (tab == tabs_->currentIndex())
        OnSelChange();
    else
        tabs_->setCurrentIndex(tab);
}

void CManageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    tabs_->setGeometry(0, 0, width(), kPageTop);
    for (QWidget* page : pages_)
        page->setGeometry(0, kPageTop, std::max(width() - 2, 0), std::max(height() - kPageTop, 0));
}

void CManageView::ShowPage(int tab)
{
    for (int i = 0; i < 3; ++i)
        pages_[i]->setVisible(i == tab);
}

void CManageView::ShowLiveWindows(bool show)
{
    SetShown(services_.LiveVideo().GetWidget(), show);
    SetShown(services_.LiveOverlay().GetWidget(), show);
    SetShown(services_.LiveToolBar().GetWidget(), show);
}

void CManageView::OnSelChange()
{
    SetShown(pictureArea_, true);
    switch (GetCurrentTab()) {
    case kCaptureTab:
        SwitchToCapture();
        break;
    case kBrowseTab:
        SwitchToBrowse();
        break;
    case kImageTab:
        SwitchToImage();
        break;
    default:
        break;
    }
    services_.ThumbnailStrip().RefreshStrip();
    services_.ThumbnailStrip().HighlightCurrentImage(0);
    tabs_->update();
}

void CManageView::SwitchToCapture()
{
    ShowLiveWindows(true);
    SetShown(services_.ComparisonPane().GetWidget(), services_.MainFrame().IsComparisonMode() != 0);
    SetShown(services_.MultiView().GetWidget(), false);

    // The live tool bar takes the browse tool bar's place on Capture.
    SetShown(services_.BrowseToolBar().GetWidget(), false);
    ShowPage(kCaptureTab);

    engine_.ClearAllMeasurements();
    engine_.SetMeasureWnd(0);
    engine_.InvalidateMeasureWnd();
    services_.MeasureToolBar().UpdateToolStates();
    services_.MeasureToolBar().SyncToolChecks();
    engine_.ClearAllMeasurements();
    if (QWidget* live = services_.LiveVideo().GetWidget())
        live->update();
    services_.LayerPanel().RefreshLayerList();

    // The blank canvas the measurements of the live picture are drawn on; opening it
    // neither announces it nor makes it the picture the other tabs come back to.
    std::string canvas;
    engine_.GetDataFolder(canvas);
    canvas += "_Dynmeasure_.jpg";
    engine_.SetOpenNotify(0);
    document_.OnOpenDocument(canvas.c_str(), OpenOrigin::TabSwitch);
    engine_.SetOpenNotify(1);

    engine_.SetZoom(services_.LiveVideo().GetZoom());
    services_.PictureView().UpdateScrollSizes();
    services_.PictureView().Repaint();
}

void CManageView::SwitchToBrowse()
{
    SetShown(services_.MultiView().GetWidget(), services_.MainFrame().IsMultiViewMode() != 0);
    ShowLiveWindows(false);
    SetShown(services_.ComparisonPane().GetWidget(), false);

    SetShown(services_.BrowseToolBar().GetWidget(), true);
    ShowPage(kBrowseTab);

    engine_.ClearAllMeasurements();
    services_.PictureView().Repaint();
    engine_.SetMeasureWnd(1);
    engine_.InvalidateMeasureWnd();
    services_.MeasureToolBar().UpdateToolStates();
    services_.MeasureToolBar().SyncToolChecks();
    services_.LayerPanel().RefreshLayerList();
    document_.OnOpenDocument(document_.GetLastPicturePath().c_str(), OpenOrigin::TabSwitch);
}

void CManageView::SwitchToImage()
{
    SetShown(services_.MultiView().GetWidget(), services_.MainFrame().IsMultiViewMode() != 0);
    ShowLiveWindows(false);
    SetShown(services_.ComparisonPane().GetWidget(), false);

    SetShown(services_.BrowseToolBar().GetWidget(), true);
    ShowPage(kImageTab);

    engine_.SetMeasureWnd(1);
    services_.MeasureToolBar().UpdateToolStates();
    services_.MeasureToolBar().SyncToolChecks();
    engine_.ClearAllMeasurements();
    services_.PictureView().Repaint();
    services_.LayerPanel().RefreshLayerList();
    document_.OnOpenDocument(document_.GetLastPicturePath().c_str(), OpenOrigin::TabSwitch);
}
