// The main frame.
#include "app/MainFrame.h"

#include "app/BackPanelDlg.h"
#include "app/CameraListener.h"
#include "app/CameraRefresh.h"
#include "app/HarrowbyDoc.h"
#include "app/HarrowbyView.h"
#include "app/HostViews.h"
#include "app/HotPlugRules.h"
#include "app/ManageView.h"
#include "app/TitleBarDlg.h"
#include "browse/BrowseToolBarDlg.h"
#include "browse/ThumbnailStripDlg.h"
#include "camera/LiveOverlayDlg.h"
#include "camera/LiveToolBarDlg.h"
#include "camera/LiveVideoDlg.h"
#include "controls/FixedSplitterWnd.h"
#include "controls/SkinComboBox.h"
#include "controls/SkinEdit.h"
#include "imaging/ImagePaneDlg.h"
#include "imaging/MultiViewDlg.h"
#include "measuring/LayerDlg.h"
#include "measuring/MeasureToolDlg.h"
#include "measuring/PrintLayoutDlg.h"
#include "measuring/RulerPropDlg.h"
#include "picture/DataFolder.h"
#include "picture/ImageManager.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ResourceFiles.h"
#include "platform/ui/TickClock.h"
#include "resources/MessageIds.h"
#include "resources/ResourceIds.h"
#include "services/Services.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>

namespace {

// WPARAM is unsigned, so a -1 posted as wParam arrives as all ones; the cast through intptr_t
// turns it back into -1, which the removal and arrival rules compare against.
int SignedParam(WPARAM value)
{
    return static_cast<int>(static_cast<std::intptr_t>(value));
}

// Null is allowed because a role with no window of its own gives no widget.
void SetShown(QWidget* widget, bool shown)
{
    if (widget)
        widget->setVisible(shown);
}

// A splitter of two panes with `first` fixed (or, with fixedLast, the second) and the
// other taking what remains of the splitter's own extent.
void SetPaneSizes(CFixedSplitterWnd& splitter, int fixed, bool fixedLast)
{
    // Contents extent 1000 with a 1-pixel handle leaves 999; a fixed 300 keeps 300 and gives 699
    // to the other pane, so fixedLast yields {699, 300}. A fixed size above what is available is
    // clamped to it, and a negative extent to 0.
    const QRect contents = splitter.contentsRect();
    const int extent
        = splitter.orientation() == Qt::Horizontal ? contents.width() : contents.height();
    const int available = std::max(extent - splitter.handleWidth(), 0);
    const int kept = std::min(fixed, available);
    const int rest = available - kept;
    splitter.setSizes(fixedLast ? QList<int> {rest, kept} : QList<int> {kept, rest});
}

} // namespace

// Delegates with default Options, so the camera hooks are filled in below.
CMainFrame::CMainFrame(CImageManager& engine, Services& services, CHarrowbyDoc& document)
    : CMainFrame(engine, services, document, Options {})
{ }

CMainFrame::CMainFrame(
    CImageManager& engine, Services& services, CHarrowbyDoc& document, Options options)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    , engine_(engine)
    , services_(services)
    , document_(document)
    , options_(std::move(options))
{
    // Hooks left empty fall back to the camera library. TryClose, OnTimer, CompleteClose and the
    // destructor call them without checking, so both must be set.
    if (!options_.unInit)
        options_.unInit = [] { return VlxCameraUnInit(); };
    if (!options_.managerUninitialize)
        options_.managerUninitialize = [] { VlxCameraMgrUninitialize(); };

    // Tracking delivers mouse moves with no button held, so the edge cursors in mouseMoveEvent
    // follow the pointer.
    setMouseTracking(true);
    setWindowTitle(LoadString(AFX_IDS_APP_TITLE));
    services_.BindMainFrame(this);

    // These handlers receive the messages posted to this frame's handle, which the camera listener
    // is registered with in OnCreate.
    OnMessage(WM_CAMERA_ARRIVED, [this](WPARAM w, LPARAM l) { return OnCameraArrived(w, l); });
    OnMessage(WM_CAMERA_REMOVED, [this](WPARAM w, LPARAM l) { return OnCameraRemoved(w, l); });
    OnMessage(WM_CAMERA_RESTART, [this](WPARAM w, LPARAM l) { return OnCameraRestart(w, l); });
    OnMessage(WM_PRINT_CLOSED, [this](WPARAM w, LPARAM l) { return OnPrintClosed(w, l); });
    OnMessage(WM_TIMER, [this](WPARAM id, LPARAM) {
        OnTimer(id);
        return LRESULT(0);
    });
    // WM_CLOSE goes through close() and so through closeEvent, where a busy camera can defer it.
    OnMessage(WM_CLOSE, [this](WPARAM, LPARAM) {
        close();
        return LRESULT(0);
    });

    // OnCreate hands manageView_ to the title bar, so the client splitters must exist first.
    OnCreateClient();
    OnCreate();
    // The layout itself comes from resizeEvent through RecalcLayout.
    resize(1280, 800);
}

CMainFrame::~CMainFrame()
{
    // A frame that goes without its close (the program told to quit) still stops the
    // manager before the live window it draws into is gone.
    if (!closeComplete_)
        options_.managerUninitialize();
    // The print layout, listener and tab view go before the services are unbound, while their
    // roles still resolve.
    printLayout_.reset();
    if (listener_) {
        // Unregistered before the listener is freed, so no message is posted through a listener
        // that is gone.
        listener_->UnregisterCameraListen();
        listener_.reset();
    }
    // The tab view asks its pages to drop their section headers while they are still bound.
    delete manageView_;
    manageView_ = nullptr;
    // Unbinding comes last because the teardown above still goes through the services.
    services_.UnbindAll();
}

// ---------------------------------------------------------------- creation

void CMainFrame::OnCreateClient()
{
    // Splitters nest as: outer (horizontal) holds the tab view and right_; right_ (vertical) holds
    // picture_ above the thumbnail host; picture_ (horizontal) holds the picture view and the tool
    // host.
    outer_ = new CFixedSplitterWnd(Qt::Horizontal, this);
    manageView_ = new CManageView(engine_, services_, document_, outer_, options_.browsePanels);
    outer_->addWidget(manageView_);
    services_.BindManageView(manageView_);

    right_ = new CFixedSplitterWnd(Qt::Vertical, outer_);
    outer_->addWidget(right_);
    picture_ = new CFixedSplitterWnd(Qt::Horizontal, right_);
    right_->addWidget(picture_);
    imageListView_ = new CImageListView(right_);
    right_->addWidget(imageListView_);

    CHarrowbyView::Options viewOptions;
    viewOptions.startWorker = options_.startAdjustWorker;
    pictureView_ = new CHarrowbyView(engine_, services_, viewOptions, picture_);
    pictureView_->setObjectName(QStringLiteral("pictureView"));
    picture_->addWidget(pictureView_);
    services_.BindPictureView(pictureView_);
    imageToolView_ = new CImageToolView(picture_);
    picture_->addWidget(imageToolView_);

    // The left pane and the tool column keep their widths, the thumbnail row its height.
    outer_->setStretchFactor(0, 0);
    outer_->setStretchFactor(1, 1);
    right_->setStretchFactor(0, 1);
    right_->setStretchFactor(1, 0);
    picture_->setStretchFactor(0, 1);
    picture_->setStretchFactor(1, 0);
    // Stretch factors only decide how resizes are shared; RecalcLayout also sets the pane sizes
    // explicitly.
    outer_->SetThinGaps();
    right_->SetThinGaps();
    picture_->SetThinGaps();
    // The tab view is given the picture splitter so its tabs can work on the picture area.
    manageView_->SetPictureArea(picture_);
    if (options_.browsePanels)
        CreateBrowsePanels();
}

void CMainFrame::CreateBrowsePanels()
{
    // Whatever the host holds is deleted before the strip takes its place; deleting null does
    // nothing, so an empty host is fine.
    delete imageListView_->GetHosted();
    auto* strip = new CThumbnailStripDlg(engine_, services_, imageListView_);
    imageListView_->SetHosted(strip);
    services_.BindThumbnailStrip(strip);

    // Hidden until a tab switch shows it on Browse and Image.
    delete imageToolView_->GetHosted();
    auto* toolBar = new CBrowseToolBarDlg(engine_, services_, imageToolView_);
    toolBar->hide();
    imageToolView_->SetHosted(toolBar);
    services_.BindBrowseToolBar(toolBar);
    // Each print layout is made on demand through this maker with the given main window as parent;
    // SetPrintLayout later takes ownership of it.
    toolBar->SetPrintLayoutMaker([this](QWidget* mainWindow) -> IPrintLayoutDlg* {
        return new CPrintLayoutDlg(engine_, services_, mainWindow);
    });
}

void CMainFrame::OnCreate()
{
    titleBar_ = new CTitleBarDlg(services_, this);
    // The title bar's tabs drive the tab view, which is why OnCreateClient has to run before this.
    titleBar_->SetTabView(manageView_);
    services_.BindTitleBar(titleBar_);

    // The measuring windows go with the browse panels (tests bind stand-ins for both).
    if (options_.browsePanels) {
        services_.BindMeasureToolBar(new CMeasureToolDlg(engine_, services_, this));
        auto* layers = new CLayerDlg(engine_, services_, this);
        layers->hide();
        services_.BindLayerPanel(layers);
        rulerProperties_ = std::make_unique<CRulerPropRunner>(engine_, services_);
        services_.BindRulerProperties(rulerProperties_.get());
    }
    // This runs with or without browse panels, so a measure tool bar must be bound either way.
    services_.MeasureToolBar().UpdateToolStates();
    SetShown(services_.MeasureToolBar().GetWidget(), false);

    CreateFloatingWindows();

    // The side bars use the same grey as the frame's background in paintEvent.
    sideBar_ = new CBackPanelDlg(this);
    sideBar_->SetHighlightColor(149, 149, 149);
    sideBar_->SetLowerColor(189, 189, 189);
    services_.BindSideBar(sideBar_);
    rowBar_ = new CBackPanelDlg(this);
    rowBar_->SetBackColor(149, 149, 149);
    services_.BindRowBar(rowBar_);

    // The camera combo lives in the title bar, so the list is only filled once the title bar
    // exists.
    RefreshCameraList();

    // The listener is registered once; CompleteClose and the destructor unregister it.
    if (!listener_) {
        listener_ = std::make_unique<CCameraListener>(options_.watchSystemDevices);
        listener_->RegisterCameraListen(GetSafeHwnd());
    }

    // A file standing where the folder belongs is reported (once) by the engine's side.
    engine_.SetDataFolder(PrepareDataFolder());
}

void CMainFrame::CreateFloatingWindows()
{
    // Each binds itself to its role; the overlay also to the picture engine.
    auto* live = new CLiveVideoDlg(engine_, services_, this);
    // The overlay is built on the live window and follows its zoom and layout in the mode switches
    // below.
    new CLiveOverlayDlg(engine_, services_, *live, this);
    new CLiveToolBarDlg(engine_, services_, this);
    if (options_.browsePanels) {
        auto* comparison = new CImagePaneDlg(services_, this);
        comparison->setObjectName(QStringLiteral("comparisonPane"));
        services_.BindComparisonPane(comparison);
        auto* container = new CMultiViewDlg(services_, this);
        services_.BindMultiView(container);
    }

    // The live picture, its overlay and tool bar, the comparison pane and the multi-picture
    // container float over the picture area, above the splitters.
    for (QWidget* window : {services_.LiveVideo().GetWidget(), services_.LiveOverlay().GetWidget(),
             services_.LiveToolBar().GetWidget(), services_.ComparisonPane().GetWidget(),
             services_.MultiView().GetWidget()})
        if (window)
            window->raise();
    SetShown(services_.ComparisonPane().GetWidget(), false);
    // The container gets two panes and stays hidden until SetMultiViewMode shows it.
    services_.MultiView().CreatePanes(2);
    SetShown(services_.MultiView().GetWidget(), false);
}

// ---------------------------------------------------------------- layout

int CMainFrame::Border() const
{
    // With no border, EdgesAt finds no edges, so a maximized or full-screen window offers no
    // sizing.
    return windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen) ? 0 : kBorder;
}

void CMainFrame::PlaceFloating(QWidget* window, const shell::LayoutRect& rect)
{
    if (window)
        window->setGeometry(rect.x, rect.y, rect.width, rect.height);
}

// Before OnCreate has made the title bar, the side bars are not there either, so a resize that
// early places nothing.
void CMainFrame::RecalcLayout()
{
    if (!titleBar_)
        return;
    // Every rectangle comes from the window size, the border, the caption height and the two mode
    // flags; RecalcLayout only applies them.
    layout_ = shell::ComputeFrameLayout(
        {width(), height(), Border(), CTitleBarDlg::kHeight, fullScreen_ != 0, comparison_ != 0});
    const shell::FrameLayout& l = layout_;
    titleBar_->setGeometry(l.captionBar.x, l.captionBar.y, l.captionBar.width, l.captionBar.height);
    outer_->setGeometry(
        l.outerSplitter.x, l.outerSplitter.y, l.outerSplitter.width, l.outerSplitter.height);
    SetPaneSizes(*outer_, l.outerColumn0, false);
    SetPaneSizes(*right_, l.rightRow0, false);
    // The picture splitter keeps its second pane, the tool column, fixed from the far end.
    SetPaneSizes(*picture_, l.pictureColumn1, true);

    QWidget* live = services_.LiveVideo().GetWidget();
    QWidget* overlay = services_.LiveOverlay().GetWidget();
    // Full screen places only the live picture and overlay; the side bars keep their last places,
    // and everything else is hidden.
    if (l.fullScreen) {
        SetShown(services_.LiveToolBar().GetWidget(), false);
        SetShown(services_.ComparisonPane().GetWidget(), false);
        SetShown(services_.MultiView().GetWidget(), false);
        PlaceFloating(live, l.liveVideo);
        PlaceFloating(overlay, l.liveVideo);
        return;
    }

    sideBar_->setGeometry(l.sideBar.x, l.sideBar.y, l.sideBar.width, l.sideBar.height);
    sideBar_->SetHighlightRect(QRect(l.sideBarHighlight.x, l.sideBarHighlight.y,
        l.sideBarHighlight.width, l.sideBarHighlight.height));
    sideBar_->update();
    rowBar_->setGeometry(l.rowBar.x, l.rowBar.y, l.rowBar.width, l.rowBar.height);

    // Only in measure window mode 0 does the engine take the live picture's zoom, with the overlay
    // repainted to match.
    if (engine_.GetMeasureWndMode() == 0) {
        engine_.SetZoom(services_.LiveVideo().GetZoom());
        if (overlay)
            overlay->update();
    }
    PlaceFloating(live, l.liveVideo);
    PlaceFloating(overlay, l.liveVideo);
    PlaceFloating(services_.ComparisonPane().GetWidget(), l.comparisonPane);
    if (l.placeMultiView) {
        PlaceFloating(services_.MultiView().GetWidget(), l.multiView);
        // Hidden, the container learns of its new size only when shown, yet a picture is
        // loaded and fitted into a pane before that: the panes take their places now.
        services_.MultiView().LayoutPanes();
    }
    PlaceFloating(services_.LiveToolBar().GetWidget(), l.liveToolBar);
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    RecalcLayout();
}

// Only window state changes matter here; the check on titleBar_ ignores any that come before the
// title bar exists.
void CMainFrame::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !titleBar_)
        return;
    // Full screen is not maximized, so the title bar keeps the maximize state it had before full
    // screen.
    if (!fullScreen_)
        titleBar_->SyncMaximized(isMaximized());
    // The sizing border comes and goes with the state.
    RecalcLayout();
    update();
}

void CMainFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The fill shows through the sizing border and the thin gaps between the splitter panes.
    painter.fillRect(rect(), QColor(149, 149, 149));
}

// With a border of 4 in an 800 by 600 window, x below 4 is the left edge, x at 796 or more the
// right, and a corner gives two edges.
Qt::Edges CMainFrame::EdgesAt(QPoint point) const
{
    const int border = Border();
    Qt::Edges edges;
    if (border == 0)
        return edges;
    if (point.x() < border)
        edges |= Qt::LeftEdge;
    if (point.x() >= width() - border)
        edges |= Qt::RightEdge;
    if (point.y() < border)
        edges |= Qt::TopEdge;
    if (point.y() >= height() - border)
        edges |= Qt::BottomEdge;
    return edges;
}

void CMainFrame::mousePressEvent(QMouseEvent* event)
{
    const Qt::Edges edges = EdgesAt(event->position().toPoint());
    // The window is frameless, so a left press on the border hands the resize to the window
    // system.
    if (event->button() == Qt::LeftButton && edges && windowHandle())
        windowHandle()->startSystemResize(edges);
    QWidget::mousePressEvent(event);
}

void CMainFrame::mouseMoveEvent(QMouseEvent* event)
{
    const Qt::Edges edges = EdgesAt(event->position().toPoint());
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        // Top-left and bottom-right share one diagonal, the other two corners the other.
        const bool falling = ((edges & Qt::LeftEdge) != 0) == ((edges & Qt::TopEdge) != 0);
        setCursor(falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
    } else if (horizontal) {
        setCursor(Qt::SizeHorCursor);
    } else if (vertical) {
        setCursor(Qt::SizeVerCursor);
    } else {
        unsetCursor();
    }
    QWidget::mouseMoveEvent(event);
}

// ---------------------------------------------------------------- modes

void CMainFrame::SetFullScreen(BOOL on)
{
    fullScreen_ = on ? 1 : 0;
    if (fullScreen_) {
        // The state is saved without full screen so that leaving it returns to normal or
        // maximized, whichever it was.
        stateBeforeFullScreen_ = windowState() & ~Qt::WindowFullScreen;
        outer_->hide();
        SetShown(services_.LiveToolBar().GetWidget(), false);
        SetShown(services_.ComparisonPane().GetWidget(), false);
        SetShown(services_.MultiView().GetWidget(), false);
        // Minimized is cleared so that the window actually appears full screen.
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowFullScreen);
        for (QWidget* window :
            {services_.LiveVideo().GetWidget(), services_.LiveOverlay().GetWidget()})
            if (window)
                window->raise();
    } else {
        // The multi-view container is not shown again here, and the comparison pane only when
        // comparison mode is still on.
        setWindowState(stateBeforeFullScreen_);
        outer_->show();
        SetShown(services_.LiveToolBar().GetWidget(), true);
        if (comparison_)
            SetShown(services_.ComparisonPane().GetWidget(), true);
    }
    RecalcLayout();
}

void CMainFrame::SetComparisonMode(BOOL on)
{
    comparison_ = on ? 1 : 0;
    RecalcLayout();
    // The manager's record says whether the camera runs: stopped 0 means a live picture is
    // showing.
    CameraMgrParameter record;
    VlxCameraGetMgrParameter(&record);
    const bool running = record.stopped == 0;
    IImagePaneDlg& pane = services_.ComparisonPane();
    if (comparison_) {
        pane.LoadCurrentListImage();
        float shown = 1.0f;
        // While running, the comparison pane takes the live picture's fitted zoom so both sides
        // show the same scale; when stopped it fits its own picture.
        if (running) {
            services_.LiveVideo().ZoomFit();
            services_.LiveOverlay().ZoomFit();
            shown = services_.LiveVideo().GetZoom();
            pane.SetZoom(shown);
        } else {
            pane.ZoomToFit();
            shown = pane.GetZoom();
        }
        services_.LiveToolBar().ShowZoomPercent(shown);
        // Measurements are cleared and every measuring tool disabled for as long as comparison
        // mode is on.
        engine_.ClearAllMeasurements();
        services_.LayerPanel().RefreshLayerList();
        SetShown(pane.GetWidget(), true);
        services_.MeasureToolBar().DisableAllTools();
    } else {
        SetShown(pane.GetWidget(), false);
        if (running) {
            services_.LiveVideo().ZoomFit();
            services_.LiveOverlay().ZoomFit();
            services_.LiveVideo().LayoutFromImageSize();
            services_.LiveOverlay().LayoutFromImageSize();
            for (QWidget* window :
                {services_.LiveVideo().GetWidget(), services_.LiveOverlay().GetWidget()})
                if (window)
                    window->update();
            services_.LiveToolBar().ShowZoomPercent(services_.LiveVideo().GetZoom());
        }
        // Leaving comparison mode lets the tool bar work out again which tools apply.
        services_.MeasureToolBar().UpdateToolStates();
    }
    update();
}

void CMainFrame::SetMultiViewMode(BOOL on)
{
    multiView_ = on ? 1 : 0;
    if (QWidget* container = services_.MultiView().GetWidget()) {
        container->setVisible(multiView_ != 0);
        container->update();
    }
    // The panes are laid out whether or not the container is now shown.
    services_.MultiView().LayoutPanes();
    // The channel panes stand over the picture, or no longer do: the strip marks what
    // shows.
    services_.ThumbnailStrip().HighlightCurrentImage(0);
}

void CMainFrame::SetPrintLayout(IPrintLayoutDlg* dialog)
{
    // The frame owns the dialog: a new one deletes the previous, and OnPrintClosed deletes the
    // current one.
    printLayout_.reset(dialog);
}

// ---------------------------------------------------------------- cameras

void CMainFrame::RefreshCameraList()
{
    CameraMgrParameter record;
    VlxCameraGetMgrParameter(&record);
    CameraParameterInfo info;
    VlxCameraGetParameterInfo(&info, 1);
    int count = 0;
    VlxGetCameraCount(&count);

    CSkinComboBox& combo = titleBar_->CameraCombo();
    CSkinEdit& name = titleBar_->CameraName();
    const QString cameraName = QString::fromStdString(info.cameraName);
    // Blocking signals keeps clear and addItem from reporting selection changes while the list is
    // rebuilt.
    combo.blockSignals(true);
    combo.clear();
    if (count >= 1) {
        name.setText(cameraName);
        // The callback adds each entry the manager lists; the combo it fills belongs to the title
        // bar and outlives this call.
        VlxRegisterCamera(
            [&combo](const std::string& entry) { combo.addItem(QString::fromStdString(entry)); });
        // The manager lists the cameras; the one in use is the one of its name.
        const int current = combo.findText(cameraName);
        // A name that is not in the list gives -1 from findText, so the first entry is selected
        // instead.
        combo.setCurrentIndex(std::max(current, 0));
        combo.show();
        name.hide();
    } else {
        // With no camera counted, the name shows only when both the sensor code and the model code
        // are known; otherwise it shows the unknown device text.
        const QString text = info.sensorCode != -1 && record.modelCode != -1
            ? cameraName
            : LoadString(IDS_UNKNOWN_DEVICE);
        name.setText(text);
        combo.addItem(text);
        combo.setCurrentIndex(0);
        combo.hide();
        name.show();
    }
    combo.blockSignals(false);
    combo.update();
    titleBar_->update();
    titleBar_->UpdateCameraCombo();
}

LRESULT CMainFrame::OnCameraArrived(WPARAM wParam, LPARAM lParam)
{
    // lParam nonzero means the manager already lists the camera; with 0, wParam is a built-in
    // model's index, selected first, and -1 selects nothing.
    const int index = SignedParam(wParam);
    if (lParam != 0) {
        RefreshCameraList();
    } else if (index != -1) {
        VlxSetCamera(index);
        RefreshCameraList();
    }
    // The camera panels are refreshed in every case, even when nothing was selected.
    RefreshCameraPanels(services_);
    return 1;
}

LRESULT CMainFrame::OnCameraRemoved(WPARAM wParam, LPARAM lParam)
{
    const HWND panel = services_.CameraPanel().GetHandle();
    // For example, wParam 1 with lParam 1 posts 1 (stop and release), wParam 0 with lParam 1 only
    // refreshes the list, wParam 5 with lParam 0 posts 0, and wParam -1 with lParam 0 does
    // nothing.
    switch (shell::ActionOnRemoval(SignedParam(wParam), long(lParam))) {
    case shell::RemovalAction::StopAndRelease:
        PostMessage(panel, WM_CAMERA_REMOVED, 1, 0);
        break;
    case shell::RemovalAction::StopAndDeselect:
        PostMessage(panel, WM_CAMERA_REMOVED, 0, 0);
        break;
    case shell::RemovalAction::RefreshList:
        RefreshCameraList();
        break;
    case shell::RemovalAction::Nothing:
        break;
    }
    return 1;
}

LRESULT CMainFrame::OnCameraRestart(WPARAM, LPARAM)
{
    CameraMgrParameter record;
    VlxCameraGetMgrParameter(&record);
    // The strip reloads the capture folder from the manager's record.
    services_.ThumbnailStrip().LoadFolder(QString::fromStdString(record.captureConfig.folder));
    setWindowTitle(LoadString(AFX_IDS_APP_TITLE));
    // With no camera a message is shown; a camera that is stopped is started through the panel's
    // play toggle.
    if (record.modelCode == -1)
        AfxMessageBox(IDS_NO_CAMERA, MB_OK);
    else if (record.stopped != 0)
        services_.CameraPanel().TogglePlay();
    for (QWidget* window : {services_.LiveVideo().GetWidget(), services_.LiveOverlay().GetWidget(),
             services_.LiveToolBar().GetWidget(), static_cast<QWidget*>(sideBar_),
             static_cast<QWidget*>(rowBar_)})
        SetShown(window, true);
    return 0;
}

LRESULT CMainFrame::OnPrintClosed(WPARAM, LPARAM)
{
    printLayout_.reset();
    return 0;
}

// ---------------------------------------------------------------- close

bool CMainFrame::TryClose()
{
    CameraMgrParameter record;
    VlxCameraGetMgrParameter(&record);
    // Closing can go ahead at once when the camera is stopped or when the unInit hook succeeds,
    // that is, returns nonzero.
    return record.stopped != 0 || options_.unInit() != 0;
}

void CMainFrame::CompleteClose()
{
    // closeComplete_ makes a second call do nothing, which the destructor also relies on to skip
    // uninitializing the manager twice.
    if (closeComplete_)
        return;
    // The retry timer is stopped first so that no further try reaches OnTimer once the close is
    // under way.
    KillTimer(IDT_CLOSE_RETRY);
    closeRetry_.Finish();
    if (listener_) {
        listener_->UnregisterCameraListen();
        listener_.reset();
    }
    // The workers of the image panels use the panes' engines and the libraries: they end
    // before the panes and the program go.
    services_.ImageAdjustPanel().EndStitching();
    services_.FluoCombinePanel().WaitForCombine();
    services_.MultiView().DestroyPanes();
    // The manager is shut down only after the workers, panes and listener that use it are gone.
    options_.managerUninitialize();
    // The windows the frame owns go with it, as owned windows go with their owner. Left up
    // until the frame is destroyed after the loop, any of them would keep the loop from
    // ending: Qt's quit closes the windows still shown and gives up at the first that
    // refuses (a wizard or a progress window waiting for its owner) or stays up.
    for (QWidget* window : findChildren<QWidget*>())
        if (window->isWindow() && window->isVisible())
            window->hide();
    closeComplete_ = true;
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // After CompleteClose, this close is accepted as is, including the close() calls that follow
    // CompleteClose.
    if (closeComplete_) {
        event->accept();
        return;
    }
    event->ignore();
    // While a retry is pending, further close requests are ignored; the timer finishes the close.
    if (closeRetry_.IsWaiting())
        return;
    if (TryClose()) {
        CompleteClose();
        event->accept();
        return;
    }
    // The retry starts from now; OnTimer tries again every kRetryPeriodMs.
    closeRetry_.Start(GetTickCount());
    SetTimer(IDT_CLOSE_RETRY, shell::CloseRetry::kRetryPeriodMs);
}

void CMainFrame::OnTimer(UINT_PTR id)
{
    // The check on asking_ drops any tick that arrives while the busy question is open, so it is
    // not asked twice.
    if (id != IDT_CLOSE_RETRY || asking_)
        return;
    // Success calls CompleteClose before close(), so closeEvent then accepts at once.
    if (options_.unInit() != 0) {
        CompleteClose();
        close();
        return;
    }
    // Only when CloseRetry says it has waited long enough is the user asked; other ticks simply
    // wait for the next one.
    if (closeRetry_.Busy(GetTickCount()) == shell::CloseRetry::Next::AskUser)
        AskAboutBusyClose();
}

void CMainFrame::AskAboutBusyClose()
{
    // No tries while the question is open: the answer decides what comes next.
    KillTimer(IDT_CLOSE_RETRY);
    asking_ = true;
    const int answer = AfxMessageBox(IDS_CLOSE_STILL_BUSY, MB_YESNO | MB_ICONQUESTION);
    asking_ = false;
    // Yes forces the close even though unInit failed; No starts a fresh wait with the timer set
    // again.
    if (answer == IDYES) {
        // Shutting the manager down ends the run (a recording keeps what it wrote).
        CompleteClose();
        close();
        return;
    }
    closeRetry_.KeepWaiting(GetTickCount());
    SetTimer(IDT_CLOSE_RETRY, shell::CloseRetry::kRetryPeriodMs);
}
