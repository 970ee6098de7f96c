// The one place panels find each other and the shell: each role answers the window that
// the application bound to it, or a stand-in that does nothing while none is bound.
//
// The application owns one Services object that outlives every window, binds each window
// once it exists and unbinds everything before the windows are torn down, so a window
// that calls another during its own teardown reaches a stand-in, never a dead object.
// The order in which windows are made does not matter: a registration made before its
// window is bound goes on to that window when it is bound (the hub forwards; no panel is
// left talking to a stand-in).
// Panels get it through their constructors. UI thread only, except that the capture-list
// worker may call the thumbnail list while the application keeps the bindings unchanged.
#pragma once

#include "services/NullServices.h"

class Services
{
public:
    Services() = default;
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    // ---- shell ----
    IMainFrame& MainFrame() { return slots_.mainFrame.Get(); }
    IManageView& ManageView() { return slots_.manageView.Get(); }
    ITitleBarDlg& TitleBar() { return slots_.titleBar.Get(); }
    IBackPanelDlg& SideBar() { return slots_.sideBar.Get(); }
    IBackPanelDlg& RowBar() { return slots_.rowBar.Get(); }
    IHarrowbyDoc& Document() { return slots_.document.Get(); }
    IHarrowbyView& PictureView() { return slots_.pictureView.Get(); }

    // ---- camera ----
    ILiveVideoDlg& LiveVideo() { return slots_.liveVideo.Get(); }
    ILiveOverlayDlg& LiveOverlay() { return slots_.liveOverlay.Get(); }
    ILiveToolBarDlg& LiveToolBar() { return slots_.liveToolBar.Get(); }
    ICapturePageDlg& CapturePage() { return slots_.capturePage.Get(); }
    ICameraPanelDlg& CameraPanel() { return slots_.cameraPanel.Get(); }
    IFrameRateDlg& FrameRateBar() { return slots_.frameRateBar.Get(); }
    ICaptureProgressDlg& CaptureProgress() { return slots_.captureProgress.Get(); }
    ICaptureSaveDlg& CaptureSave() { return slots_.captureSave.Get(); }
    IExposureDlg& ExposurePanel() { return slots_.exposurePanel.Get(); }
    IColorAdjustDlg& ColorPanel() { return slots_.colorPanel.Get(); }
    IHistogramDlg& HistogramPanel() { return slots_.histogramPanel.Get(); }
    IDyeDlg& DyePanel() { return slots_.dyePanel.Get(); }
    ICoolingDlg& CoolingPanel() { return slots_.coolingPanel.Get(); }
    IParamGroupDlg& ParamGroupPanel() { return slots_.paramGroupPanel.Get(); }

    // ---- browsing, image tools and measurement ----
    IThumbnailStripDlg& ThumbnailStrip() { return slots_.thumbnailStrip.Get(); }
    IBrowseToolBarDlg& BrowseToolBar() { return slots_.browseToolBar.Get(); }
    IMeasureToolDlg& MeasureToolBar() { return slots_.measureToolBar.Get(); }
    IImagePaneDlg& ComparisonPane() { return slots_.comparisonPane.Get(); }
    IMultiViewDlg& MultiView() { return slots_.multiView.Get(); }
    IBrowsePageDlg& BrowsePage() { return slots_.browsePage.Get(); }
    IImagePageDlg& ImagePage() { return slots_.imagePage.Get(); }
    IImageInfoDlg& ImageInfoPanel() { return slots_.imageInfoPanel.Get(); }
    IImageFolderDlg& ImageFolderPanel() { return slots_.imageFolderPanel.Get(); }
    IImageAdjustDlg& ImageAdjustPanel() { return slots_.imageAdjustPanel.Get(); }
    IImageLabelDlg& ImageLabelPanel() { return slots_.imageLabelPanel.Get(); }
    ILayerDlg& LayerPanel() { return slots_.layerPanel.Get(); }
    IFluoCombineDlg& FluoCombinePanel() { return slots_.fluoCombinePanel.Get(); }
    IRulerPropDlg& RulerProperties() { return slots_.rulerProperties.Get(); }

    // ---- binding (the application only); null unbinds one role ----
    void BindMainFrame(IMainFrame* window) { slots_.mainFrame.Bind(window); }
    void BindManageView(IManageView* window) { slots_.manageView.Bind(window); }
    void BindTitleBar(ITitleBarDlg* window) { slots_.titleBar.Bind(window); }
    void BindSideBar(IBackPanelDlg* window) { slots_.sideBar.Bind(window); }
    void BindRowBar(IBackPanelDlg* window) { slots_.rowBar.Bind(window); }
    // The document is bound like a window. Its slot holds a non-owning pointer, just as the window
    // slots do.
    void BindDocument(IHarrowbyDoc* document) { slots_.document.Bind(document); }
    void BindPictureView(IHarrowbyView* window) { slots_.pictureView.Bind(window); }
    void BindLiveVideo(ILiveVideoDlg* window) { slots_.liveVideo.Bind(window); }
    void BindLiveOverlay(ILiveOverlayDlg* window) { slots_.liveOverlay.Bind(window); }
    void BindLiveToolBar(ILiveToolBarDlg* window) { slots_.liveToolBar.Bind(window); }
    void BindCapturePage(ICapturePageDlg* window) { slots_.capturePage.Bind(window); }
    void BindCameraPanel(ICameraPanelDlg* window) { slots_.cameraPanel.Bind(window); }
    void BindFrameRateBar(IFrameRateDlg* window) { slots_.frameRateBar.Bind(window); }
    void BindCaptureProgress(ICaptureProgressDlg* window) { slots_.captureProgress.Bind(window); }
    void BindCaptureSave(ICaptureSaveDlg* window) { slots_.captureSave.Bind(window); }
    void BindExposurePanel(IExposureDlg* window) { slots_.exposurePanel.Bind(window); }
    void BindColorPanel(IColorAdjustDlg* window) { slots_.colorPanel.Bind(window); }
    void BindHistogramPanel(IHistogramDlg* window) { slots_.histogramPanel.Bind(window); }
    void BindDyePanel(IDyeDlg* window) { slots_.dyePanel.Bind(window); }
    void BindCoolingPanel(ICoolingDlg* window) { slots_.coolingPanel.Bind(window); }
    void BindParamGroupPanel(IParamGroupDlg* window) { slots_.paramGroupPanel.Bind(window); }
    void BindThumbnailStrip(IThumbnailStripDlg* window)
    {
        slots_.thumbnailStrip.Bind(window);
        if (window)
            for (HWND receiver : slots_.thumbnailStrip.StandIn().TakeListChangedReceivers())
                window->AddListChangedReceiver(receiver);
    }
    void BindBrowseToolBar(IBrowseToolBarDlg* window) { slots_.browseToolBar.Bind(window); }
    void BindMeasureToolBar(IMeasureToolDlg* window) { slots_.measureToolBar.Bind(window); }
    void BindComparisonPane(IImagePaneDlg* window) { slots_.comparisonPane.Bind(window); }
    void BindMultiView(IMultiViewDlg* window) { slots_.multiView.Bind(window); }
    void BindBrowsePage(IBrowsePageDlg* window) { slots_.browsePage.Bind(window); }
    void BindImagePage(IImagePageDlg* window) { slots_.imagePage.Bind(window); }
    void BindImageInfoPanel(IImageInfoDlg* window) { slots_.imageInfoPanel.Bind(window); }
    void BindImageFolderPanel(IImageFolderDlg* window) { slots_.imageFolderPanel.Bind(window); }
    void BindImageAdjustPanel(IImageAdjustDlg* window) { slots_.imageAdjustPanel.Bind(window); }
    void BindImageLabelPanel(IImageLabelDlg* window) { slots_.imageLabelPanel.Bind(window); }
    void BindLayerPanel(ILayerDlg* window) { slots_.layerPanel.Bind(window); }
    void BindFluoCombinePanel(IFluoCombineDlg* window) { slots_.fluoCombinePanel.Bind(window); }
    void BindRulerProperties(IRulerPropDlg* dialog) { slots_.rulerProperties.Bind(dialog); }

    // Every role back to its stand-in.
    void UnbindAll() { slots_ = Slots {}; }

private:
    template <class Interface, class Null>
    class Slot
    {
    public:
        Interface& Get() { return bound_ ? *bound_ : null_; }
        void Bind(Interface* window) { bound_ = window; }
        Null& StandIn() { return null_; }

    private:
        // Not owned. The application must unbind or rebind before the window it names is
        // destroyed.
        Interface* bound_ = nullptr;
        Null null_;
    };

    struct Slots
    {
        Slot<IMainFrame, NullMainFrame> mainFrame;
        Slot<IManageView, NullManageView> manageView;
        Slot<ITitleBarDlg, NullTitleBarDlg> titleBar;
        Slot<IBackPanelDlg, NullBackPanelDlg> sideBar;
        Slot<IBackPanelDlg, NullBackPanelDlg> rowBar;
        Slot<IHarrowbyDoc, NullHarrowbyDoc> document;
        Slot<IHarrowbyView, NullHarrowbyView> pictureView;
        Slot<ILiveVideoDlg, NullLiveVideoDlg> liveVideo;
        Slot<ILiveOverlayDlg, NullLiveOverlayDlg> liveOverlay;
        Slot<ILiveToolBarDlg, NullLiveToolBarDlg> liveToolBar;
        Slot<ICapturePageDlg, NullCapturePageDlg> capturePage;
        Slot<ICameraPanelDlg, NullCameraPanelDlg> cameraPanel;
        Slot<IFrameRateDlg, NullFrameRateDlg> frameRateBar;
        Slot<ICaptureProgressDlg, NullCaptureProgressDlg> captureProgress;
        Slot<ICaptureSaveDlg, NullCaptureSaveDlg> captureSave;
        Slot<IExposureDlg, NullExposureDlg> exposurePanel;
        Slot<IColorAdjustDlg, NullColorAdjustDlg> colorPanel;
        Slot<IHistogramDlg, NullHistogramDlg> histogramPanel;
        Slot<IDyeDlg, NullDyeDlg> dyePanel;
        Slot<ICoolingDlg, NullCoolingDlg> coolingPanel;
        Slot<IParamGroupDlg, NullParamGroupDlg> paramGroupPanel;
        Slot<IThumbnailStripDlg, NullThumbnailStripDlg> thumbnailStrip;
        Slot<IBrowseToolBarDlg, NullBrowseToolBarDlg> browseToolBar;
        Slot<IMeasureToolDlg, NullMeasureToolDlg> measureToolBar;
        Slot<IImagePaneDlg, NullImagePaneDlg> comparisonPane;
        Slot<IMultiViewDlg, NullMultiViewDlg> multiView;
        Slot<IBrowsePageDlg, NullBrowsePageDlg> browsePage;
        Slot<IImagePageDlg, NullImagePageDlg> imagePage;
        Slot<IImageInfoDlg, NullImageInfoDlg> imageInfoPanel;
        Slot<IImageFolderDlg, NullImageFolderDlg> imageFolderPanel;
        Slot<IImageAdjustDlg, NullImageAdjustDlg> imageAdjustPanel;
        Slot<IImageLabelDlg, NullImageLabelDlg> imageLabelPanel;
        Slot<ILayerDlg, NullLayerDlg> layerPanel;
        Slot<IFluoCombineDlg, NullFluoCombineDlg> fluoCombinePanel;
        Slot<IRulerPropDlg, NullRulerPropDlg> rulerProperties;
    };
    // The only state of the hub. Accessors and binders all reach it through the member slot named
    // for the role.
    Slots slots_;
};
