// The service roles: each answers a stand-in until bound, the window bound to it after,
// and every role its own window (no two roles share a slot).
#include "services/Services.h"

#include "platform/ui/MessageWindow.h"
#include "platform/ui/Messages.h"
#include "resources/MessageIds.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// One role: binds a window of its own and answers which object the role now reaches.
struct Role
{
    // Named in SCOPED_TRACE, so a failing expectation tells which role failed.
    std::string name;
    std::function<const void*(Services&)> reached;
    // The window made here stays owned by the fixture's vector, while Services is handed only a
    // raw pointer to it.
    std::function<const void*(Services&)> bindOwn; // binds a fresh window, returns it
};

// `Window` is the concrete type made and `Interface` the role's type; `keep` is captured by
// reference, so the vector must outlive the returned Role and every call to it.
template <class Window, class Interface>
Role MakeRole(const char* name, Interface& (Services::*get)(), void (Services::*bind)(Interface*),
    std::vector<std::unique_ptr<Interface>>& keep)
{
    // The getter returns a reference, and taking its address gives the identity the test checks.
    return {name, [get](Services& s) -> const void* { return &(s.*get)(); },
        [bind, &keep](Services& s) -> const void* {
            // Stored before binding, so the window is owned even while Services holds it; growing
            // the vector moves only the unique_ptrs, so pointers handed out earlier stay valid.
            keep.push_back(std::make_unique<Window>());
            (s.*bind)(keep.back().get());
            return keep.back().get();
        }};
}

// One vector per interface owns the windows bound during a test; as fixture members they are
// destroyed after a test body's local Services, so Services never outlives a window bound to it.
class ServicesTest : public ::testing::Test
{
protected:
    // Side bar and row bar share both the type NullBackPanelDlg and the vector bars_, so only the
    // distinct objects each bind makes tell those two roles apart.
    std::vector<Role> Roles()
    {
        // The stand-ins double as bound windows: what counts is which object answers.
        return {
            MakeRole<NullMainFrame>(
                "main frame", &Services::MainFrame, &Services::BindMainFrame, frames_),
            MakeRole<NullManageView>(
                "tab view", &Services::ManageView, &Services::BindManageView, tabs_),
            MakeRole<NullTitleBarDlg>(
                "caption bar", &Services::TitleBar, &Services::BindTitleBar, titles_),
            MakeRole<NullBackPanelDlg>(
                "side bar", &Services::SideBar, &Services::BindSideBar, bars_),
            MakeRole<NullBackPanelDlg>("row bar", &Services::RowBar, &Services::BindRowBar, bars_),
            MakeRole<NullHarrowbyDoc>(
                "document", &Services::Document, &Services::BindDocument, docs_),
            MakeRole<NullHarrowbyView>(
                "picture view", &Services::PictureView, &Services::BindPictureView, views_),
            MakeRole<NullLiveVideoDlg>(
                "live video", &Services::LiveVideo, &Services::BindLiveVideo, live_),
            MakeRole<NullLiveOverlayDlg>(
                "overlay", &Services::LiveOverlay, &Services::BindLiveOverlay, overlays_),
            MakeRole<NullLiveToolBarDlg>(
                "live tool bar", &Services::LiveToolBar, &Services::BindLiveToolBar, liveBars_),
            MakeRole<NullCapturePageDlg>(
                "capture page", &Services::CapturePage, &Services::BindCapturePage, pages_),
            MakeRole<NullCameraPanelDlg>(
                "camera panel", &Services::CameraPanel, &Services::BindCameraPanel, cameraPanels_),
            MakeRole<NullFrameRateDlg>(
                "frame-rate bar", &Services::FrameRateBar, &Services::BindFrameRateBar, rateBars_),
            MakeRole<NullCaptureProgressDlg>("capture progress", &Services::CaptureProgress,
                &Services::BindCaptureProgress, progress_),
            MakeRole<NullCaptureSaveDlg>(
                "capture save", &Services::CaptureSave, &Services::BindCaptureSave, saves_),
            MakeRole<NullExposureDlg>(
                "exposure", &Services::ExposurePanel, &Services::BindExposurePanel, exposures_),
            MakeRole<NullColorAdjustDlg>(
                "colour", &Services::ColorPanel, &Services::BindColorPanel, colours_),
            MakeRole<NullHistogramDlg>(
                "histogram", &Services::HistogramPanel, &Services::BindHistogramPanel, histograms_),
            MakeRole<NullDyeDlg>("dye", &Services::DyePanel, &Services::BindDyePanel, dyes_),
            MakeRole<NullCoolingDlg>(
                "cooling", &Services::CoolingPanel, &Services::BindCoolingPanel, coolings_),
            MakeRole<NullParamGroupDlg>("parameter groups", &Services::ParamGroupPanel,
                &Services::BindParamGroupPanel, groups_),
            MakeRole<NullThumbnailStripDlg>("thumbnail strip", &Services::ThumbnailStrip,
                &Services::BindThumbnailStrip, strips_),
            MakeRole<NullBrowseToolBarDlg>("browse tool bar", &Services::BrowseToolBar,
                &Services::BindBrowseToolBar, browseBars_),
            MakeRole<NullMeasureToolDlg>("measure tool bar", &Services::MeasureToolBar,
                &Services::BindMeasureToolBar, measureBars_),
            MakeRole<NullImagePaneDlg>("comparison pane", &Services::ComparisonPane,
                &Services::BindComparisonPane, panes_),
            MakeRole<NullMultiViewDlg>(
                "multi view", &Services::MultiView, &Services::BindMultiView, multis_),
            MakeRole<NullBrowsePageDlg>(
                "browse page", &Services::BrowsePage, &Services::BindBrowsePage, browsePages_),
            MakeRole<NullImagePageDlg>(
                "image page", &Services::ImagePage, &Services::BindImagePage, imagePages_),
            MakeRole<NullImageInfoDlg>(
                "image info", &Services::ImageInfoPanel, &Services::BindImageInfoPanel, infos_),
            MakeRole<NullImageFolderDlg>("image folder", &Services::ImageFolderPanel,
                &Services::BindImageFolderPanel, folders_),
            MakeRole<NullImageAdjustDlg>("adjustments", &Services::ImageAdjustPanel,
                &Services::BindImageAdjustPanel, adjusts_),
            MakeRole<NullImageLabelDlg>(
                "label", &Services::ImageLabelPanel, &Services::BindImageLabelPanel, labels_),
            MakeRole<NullLayerDlg>(
                "layers", &Services::LayerPanel, &Services::BindLayerPanel, layers_),
            MakeRole<NullFluoCombineDlg>("fluorescence combining", &Services::FluoCombinePanel,
                &Services::BindFluoCombinePanel, combines_),
            MakeRole<NullRulerPropDlg>("ruler properties", &Services::RulerProperties,
                &Services::BindRulerProperties, rulers_),
        };
    }

    std::vector<std::unique_ptr<IMainFrame>> frames_;
    std::vector<std::unique_ptr<IManageView>> tabs_;
    std::vector<std::unique_ptr<ITitleBarDlg>> titles_;
    // Filled by two roles, one window each time either binds.
    std::vector<std::unique_ptr<IBackPanelDlg>> bars_;
    std::vector<std::unique_ptr<IHarrowbyDoc>> docs_;
    std::vector<std::unique_ptr<IHarrowbyView>> views_;
    std::vector<std::unique_ptr<ILiveVideoDlg>> live_;
    std::vector<std::unique_ptr<ILiveOverlayDlg>> overlays_;
    std::vector<std::unique_ptr<ILiveToolBarDlg>> liveBars_;
    std::vector<std::unique_ptr<ICapturePageDlg>> pages_;
    std::vector<std::unique_ptr<ICameraPanelDlg>> cameraPanels_;
    std::vector<std::unique_ptr<IFrameRateDlg>> rateBars_;
    std::vector<std::unique_ptr<ICaptureProgressDlg>> progress_;
    std::vector<std::unique_ptr<ICaptureSaveDlg>> saves_;
    std::vector<std::unique_ptr<IExposureDlg>> exposures_;
    std::vector<std::unique_ptr<IColorAdjustDlg>> colours_;
    std::vector<std::unique_ptr<IHistogramDlg>> histograms_;
    std::vector<std::unique_ptr<IDyeDlg>> dyes_;
    std::vector<std::unique_ptr<ICoolingDlg>> coolings_;
    std::vector<std::unique_ptr<IParamGroupDlg>> groups_;
    std::vector<std::unique_ptr<IThumbnailStripDlg>> strips_;
    std::vector<std::unique_ptr<IBrowseToolBarDlg>> browseBars_;
    std::vector<std::unique_ptr<IMeasureToolDlg>> measureBars_;
    std::vector<std::unique_ptr<IImagePaneDlg>> panes_;
    std::vector<std::unique_ptr<IMultiViewDlg>> multis_;
    std::vector<std::unique_ptr<IBrowsePageDlg>> browsePages_;
    std::vector<std::unique_ptr<IImagePageDlg>> imagePages_;
    std::vector<std::unique_ptr<IImageInfoDlg>> infos_;
    std::vector<std::unique_ptr<IImageFolderDlg>> folders_;
    std::vector<std::unique_ptr<IImageAdjustDlg>> adjusts_;
    std::vector<std::unique_ptr<IImageLabelDlg>> labels_;
    std::vector<std::unique_ptr<ILayerDlg>> layers_;
    std::vector<std::unique_ptr<IFluoCombineDlg>> combines_;
    std::vector<std::unique_ptr<IRulerPropDlg>> rulers_;
};

TEST_F(ServicesTest, EachRoleReachesItsOwnBoundWindowAndFallsBackWhenUnbound)
{
    Services services;
    // Built once, so every later lookup through `roles` uses the same getters and binders.
    const auto roles = Roles();

    std::vector<const void*> standIns;
    for (const Role& role : roles)
        standIns.push_back(role.reached(services));

    std::vector<const void*> bound;
    // Every role is bound before any is checked, so a binder writing another role's slot shows up
    // as a mismatch below.
    for (const Role& role : roles)
        bound.push_back(role.bindOwn(services));

    std::set<const void*> distinct;
    for (std::size_t i = 0; i < roles.size(); ++i) {
        SCOPED_TRACE(roles[i].name);
        // The role reaches exactly the window bound for it.
        EXPECT_EQ(roles[i].reached(services), bound[i]);
        EXPECT_NE(bound[i], standIns[i]);
        distinct.insert(roles[i].reached(services));
    }
    // If two roles read one slot, the later binding overwrites the earlier and the set holds fewer
    // addresses than there are roles.
    EXPECT_EQ(distinct.size(), roles.size()) << "two roles share one slot";

    services.UnbindAll();
    for (std::size_t i = 0; i < roles.size(); ++i) {
        SCOPED_TRACE(roles[i].name);
        EXPECT_EQ(roles[i].reached(services), standIns[i]);
    }
}

TEST(ServicesForwardingTest, PanelsRegisteredBeforeTheStripHearFromTheStripBoundLater)
{
    Services services;
    // The Image page's panels are made before the thumbnail strip.
    services.ThumbnailStrip().AddListChangedReceiver(HWND(11));
    // A null window is dropped: the expected list below holds only 11 and 12.
    services.ThumbnailStrip().AddListChangedReceiver(HWND(0)); // no window: nothing to keep
    services.ThumbnailStrip().AddListChangedReceiver(HWND(12));

    // A stand-in strip keeps what registers with it, so it serves as the strip bound here.
    NullThumbnailStripDlg strip;
    services.BindThumbnailStrip(&strip);
    // Registration order is kept.
    EXPECT_EQ(strip.TakeListChangedReceivers(), (std::vector<HWND> {HWND(11), HWND(12)}));

    services.ThumbnailStrip().AddListChangedReceiver(HWND(13));
    // Only 13 is expected, so the receivers taken before are gone and a registration made while a
    // strip is bound reaches it directly.
    EXPECT_EQ(strip.TakeListChangedReceivers(), (std::vector<HWND> {HWND(13)}));

    // Handed over once: a strip bound after the first gets only what came since.
    NullThumbnailStripDlg second;
    services.BindThumbnailStrip(nullptr);
    services.ThumbnailStrip().AddListChangedReceiver(HWND(14));
    services.BindThumbnailStrip(&second);
    // The second strip gets only 14: 11 and 12 went to the first strip and are not handed over
    // again.
    EXPECT_EQ(second.TakeListChangedReceivers(), (std::vector<HWND> {HWND(14)}));
}

TEST_F(ServicesTest, StandInsAnswerNeutrallyAndTheirPostsAreDropped)
{
    Services services;
    EXPECT_FLOAT_EQ(services.LiveVideo().GetZoom(), 1.0f);
    EXPECT_FLOAT_EQ(services.ComparisonPane().GetZoom(), 1.0f);
    EXPECT_EQ(services.Document().OnOpenDocument("/no/such.png", OpenOrigin::UserChoice), 0);
    EXPECT_EQ(services.ManageView().GetCurrentTab(), IManageView::kCaptureTab);
    EXPECT_EQ(services.MainFrame().GetPrintLayout(), nullptr);
    EXPECT_EQ(services.MainFrame().GetWidget(), nullptr);
    EXPECT_EQ(services.ThumbnailStrip().LoadFolder(QStringLiteral("/tmp")), 0);

    int horizontal = -1;
    int vertical = -1;
    services.LiveOverlay().GetScrollFlags(&horizontal, &vertical);
    EXPECT_EQ(horizontal, 0);
    EXPECT_EQ(vertical, 0);
    // Null out-pointers are accepted; the test asks only that the call returns.
    services.LiveVideo().GetScrollFlags(nullptr, nullptr);

    EXPECT_FALSE(PostMessage(services.CameraPanel().GetHandle(), WM_CAMERA_REMOVED, 1, 0));
    EXPECT_FALSE(PostMessage(services.FrameRateBar().GetHandle(), WM_FRAME_STATS, 1, 0));
}

} // namespace
