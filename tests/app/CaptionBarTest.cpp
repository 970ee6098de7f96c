// The caption bar and the background bars: maximise and restore (refused in full screen),
// the Measure button, the camera choice, Help's manual; the bars' painting.
#include "ShellFakes.h"

#include "app/AboutDlg.h"
#include "app/BackPanelDlg.h"
#include "app/TitleBarDlg.h"
#include "controls/SkinComboBox.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/cameramgr/VlxSimulation.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceFiles.h"
#include "platform/ui/ShellOpen.h"
#include "resources/MessageIds.h"
#include "resources/ResourceIds.h"
#include "support/WidgetTestSupport.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Main-frame fake whose only state is the full-screen flag. The test sets that flag directly to
// check that the caption bar refuses to maximise or restore while it is on. Every other call does
// nothing or answers zero or null.
class FullScreenFrame final : public IMainFrame
{
public:
    BOOL fullScreen = 0;
    QWidget* GetWidget() override { return nullptr; }
    void SetFullScreen(BOOL on) override { fullScreen = on; }
    BOOL IsFullScreen() const override { return fullScreen; }
    void SetComparisonMode(BOOL) override { }
    BOOL IsComparisonMode() const override { return 0; }
    void SetMultiViewMode(BOOL) override { }
    BOOL IsMultiViewMode() const override { return 0; }
    void RefreshCameraList() override { }
    IPrintLayoutDlg* GetPrintLayout() override { return nullptr; }
    void SetPrintLayout(IPrintLayoutDlg*) override { }
};

// Capture-page fake logged under the name "CapturePage". The maximise test counts that log for the
// relayout message the bar sends when it toggles. Its panel calls do nothing.
class FakeCapturePage final : public FakeWindow, public ICapturePageDlg
{
public:
    explicit FakeCapturePage(CallLog& log)
        : FakeWindow(log, "CapturePage")
    { }
    HWND GetHandle() const override { return Handle(); }
    void ReloadCameraPanels() override { }
    void LayoutPanels() override { }
    void DeleteSectionHeaders() override { }
};

class CaptionBarTest : public ::testing::Test
{
protected:
    // Each test starts from the same simulated camera list and the same bindings. The bar is built
    // last, after `services_` already answers the frame, the capture page, the camera panel and
    // the browse panels.
    void SetUp() override
    {
        // The camera test switches to the combo's second entry and expects the current camera name
        // to change. So the simulation set here must offer more than one camera, and `TearDown`
        // empties it again.
        VlxSimReset({"colour,mono", false, true, {}});
        services_.BindMainFrame(&frameState_);
        services_.BindCapturePage(&page_);
        services_.BindCameraPanel(&cameraPanel_);
        browse_.BindTo(services_);
        frame_.resize(900, 600);
        frame_.show();
        // The bar is parented to `frame_`, which deletes it. `TearDown` therefore leaves the raw
        // pointer alone.
        bar_ = new CTitleBarDlg(services_, &frame_);
        bar_->setGeometry(0, 0, 900, CTitleBarDlg::kHeight);
        bar_->show();
    }
    void TearDown() override { VlxSimReset({"", false, true, {}}); }

    // Declared first so it outlives the fakes, which hold references to it.
    CallLog log_;
    FullScreenFrame frameState_;
    FakeCapturePage page_ {log_};
    FakeCameraPanel cameraPanel_ {log_};
    FakeBrowsePanels browse_ {log_};
    // Declared before `frame_`, so `frame_`, and with it the bar that calls through these
    // services, is destroyed while `services_` is still alive.
    Services services_;
    QWidget frame_;
    CTitleBarDlg* bar_ = nullptr;
};

// The bar starts maximised. Each toggle flips that state and, once posted messages are pumped,
// makes the capture page receive one relayout message. In full screen the toggle changes nothing
// and nothing is logged.
TEST_F(CaptionBarTest, MaximiseAndRestoreAlternateAndAreRefusedInFullScreen)
{
    ASSERT_TRUE(bar_->IsMaximized());
    bar_->ToggleMaximized();
    EXPECT_FALSE(bar_->IsMaximized());
    Pump();
    // `Pump` delivers the posted message, so the count is checked only after it.
    EXPECT_EQ(CountOf(log_, "CapturePage.message(1536,0,0)"), 1) << "the pages re-stack";
    bar_->ToggleMaximized();
    EXPECT_TRUE(bar_->IsMaximized());
    Pump();

    log_.clear();
    frameState_.fullScreen = 1;
    bar_->ToggleMaximized();
    Pump();
    EXPECT_TRUE(bar_->IsMaximized());
    EXPECT_TRUE(log_.empty());
    // Ties the literal 1536 in the expected log text to `WM_PANEL_RELAYOUT`, so the test stops
    // compiling rather than passing on a stale number if the id changes.
    static_assert(WM_PANEL_RELAYOUT == 1536);
}

// At a width of 640 the 20-pixel close button sits flush right at x 620. Maximise (14 px) starts
// at 600 and minimise (14 px) at 580, each 20 px further left, all 6 px from the top. This shows
// the buttons follow the bar's width rather than the 900 set up in `SetUp`.
TEST_F(CaptionBarTest, TheButtonsPlaceThemselvesAtTheRightEnd)
{
    bar_->resize(640, 26);
    const QWidget* close = bar_->findChild<QWidget*>(QString::number(CTitleBarDlg::IDC_CLOSE));
    const QWidget* maximise
        = bar_->findChild<QWidget*>(QString::number(CTitleBarDlg::IDC_MAXIMISE));
    const QWidget* minimise
        = bar_->findChild<QWidget*>(QString::number(CTitleBarDlg::IDC_MINIMISE));
    ASSERT_TRUE(close && maximise && minimise);
    EXPECT_EQ(close->geometry(), QRect(620, 6, 20, 20));
    EXPECT_EQ(maximise->geometry(), QRect(600, 6, 14, 14));
    EXPECT_EQ(minimise->geometry(), QRect(580, 6, 14, 14));
}

// The Measure button toggles the floating measure tool bar. Each time it is shown, it is placed 6
// px right of the tab view's right edge and 8 px below the caption bar, in global coordinates, at
// its own size.
TEST_F(CaptionBarTest, MeasureButtonShowsTheToolBarBesideTheTabViewAndHidesItAgain)
{
    class MeasureToolBar final : public QWidget, public IMeasureToolDlg
    {
    public:
        MeasureToolBar()
            : QWidget(nullptr, Qt::Tool)
        {
            resize(120, 40);
        }
        QWidget* GetWidget() override { return this; }
        void UpdateToolStates() override { }
        void SyncToolChecks() override { }
        void ResetTools() override { }
        void DisableAllTools() override { }
    } toolBar;
    services_.BindMeasureToolBar(&toolBar);
    QWidget tabView(&frame_);
    tabView.setGeometry(0, CTitleBarDlg::kHeight, 220, 500);
    bar_->SetTabView(&tabView);

    // Two rounds, with the bar dragged away in between, show that every showing re-places it
    // instead of keeping the last position.
    for (int round = 0; round < 2; ++round) {
        bar_->OnMeasureButton();
        ASSERT_TRUE(toolBar.isVisible());
        EXPECT_EQ(toolBar.pos(),
            QPoint(tabView.mapToGlobal(QPoint(220, 0)).x() + 6,
                bar_->mapToGlobal(QPoint(0, CTitleBarDlg::kHeight)).y() + 8));
        EXPECT_EQ(toolBar.size(), QSize(120, 40));
        toolBar.move(5, 5); // wherever the user dragged it, it comes back beside the tab view
        bar_->OnMeasureButton();
        EXPECT_FALSE(toolBar.isVisible());
    }
}

// While the simulated camera is running, a selection in the camera combo leaves the current camera
// as it was and reaches no panel. Once it is stopped, a notice carrying another control's id is
// ignored. Only the camera combo's own notice switches the camera, after which the camera panel
// refreshes its control ranges and its resolutions once each.
TEST_F(CaptionBarTest, TheCameraIsChosenOnlyWhileItIsStopped)
{
    auto currentName = [] {
        // Reads the current camera's parameters from the simulation. Only the name is compared.
        CameraParameterInfo info;
        VlxCameraGetParameterInfo(&info, 1);
        return info.cameraName;
    };
    const std::string first = currentName();
    class Sink final : public CameraFrameSink
    {
        void FrameArrived() override { }
    } sink;
    // The init call must report success for the first half of the test to exercise the running
    // state.
    ASSERT_EQ(VlxCameraInit(0, &sink, 0, 1), 1);
    bar_->CameraCombo().addItems({QStringLiteral("a"), QStringLiteral("b")});
    bar_->CameraCombo().setCurrentIndex(1);
    bar_->OnComboSelChanged(CTitleBarDlg::IDC_CAMERA_COMBO, 0);
    EXPECT_EQ(currentName(), first);
    EXPECT_TRUE(log_.empty());

    VlxCameraUnInit();
    bar_->OnComboSelChanged(CTitleBarDlg::IDC_CAMERA_COMBO + 1, 0);
    EXPECT_EQ(currentName(), first) << "another control's notice";
    bar_->OnComboSelChanged(CTitleBarDlg::IDC_CAMERA_COMBO, 0);
    EXPECT_NE(currentName(), first);
    EXPECT_EQ(CountOf(log_, "CameraPanel.UpdateControlRanges"), 1);
    EXPECT_EQ(CountOf(log_, "CameraPanel.RefreshResolutions"), 1);
}

// Help hands the manual's path beside the program to the desktop opener exactly once, whether or
// not the opener succeeds. A message naming the file appears only when the opener fails.
TEST_F(CaptionBarTest, HelpHandsTheManualBesideTheProgramToTheDesktop)
{
    // The tests run from the program's folder, where the build prints the manual.
    const QString manual = GetAppDirectory() + QStringLiteral("Quill_moor_En_3.7.pdf");
    // Fails early with the path in the message if the build did not place the manual, so the
    // remaining checks are not misread.
    ASSERT_TRUE(QFileInfo(manual).isFile()) << qPrintable(manual);
    for (const bool viewerOpens : {true, false}) {
        SCOPED_TRACE(viewerOpens ? "the desktop opens it" : "the desktop fails");
        std::vector<QUrl> handed;
        ScopedDesktopOpener desktop([&](const QUrl& url) {
            handed.push_back(url);
            return viewerOpens;
        });
        std::vector<QString> messages;
        ScopedMessageBoxSink sink([&](const QString& text, UINT) {
            messages.push_back(text);
            return IDOK;
        });
        bar_->OnHelpContents();
        EXPECT_EQ(handed, std::vector<QUrl> {QUrl::fromLocalFile(manual)});
        EXPECT_EQ(messages,
            viewerOpens ? std::vector<QString> {}
                        : std::vector<QString> {
                            QStringLiteral("Open the file of help failed!\n") + manual});
    }
}

// Stands in for the desktop's URL handler. `QDesktopServices` calls a handler's slot by name,
// which needs `Q_OBJECT`, `Q_INVOKABLE` and the moc include at the end of the file.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
    Q_INVOKABLE void Open(const QUrl& url) { opened.push_back(url); }
};

// In the About box, a press on the logo or on the site line opens a URL and returns true. A press
// elsewhere (here the bottom-left corner) returns false and opens nothing. The first URL opened
// equals the site string from the resources.
TEST(AboutBoxTest, APressOnTheLogoOrTheSiteLineOpensTheMakersSiteAndNothingElseDoes)
{
    UrlCatcher catcher;
    // Both schemes are redirected so that no browser is started whichever scheme the site string
    // uses. Both are unset again at the end of the test.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "Open");
    CAboutDlg about;
    const QWidget* logo = about.findChild<QWidget*>(QString::number(CAboutDlg::IDC_LOGO));
    const QWidget* site = about.findChild<QWidget*>(QString::number(CAboutDlg::IDC_WEB_SITE));
    ASSERT_TRUE(logo && site);
    EXPECT_FALSE(about.OnLButtonDown(QPoint(2, about.height() - 2)));
    EXPECT_TRUE(catcher.opened.isEmpty());
    EXPECT_TRUE(about.OnLButtonDown(logo->geometry().center()));
    EXPECT_TRUE(about.OnLButtonDown(site->geometry().topLeft()));
    ASSERT_EQ(catcher.opened.size(), 2);
    EXPECT_EQ(catcher.opened[0], QUrl(LoadString(IDS_WEB_SITE)));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

// A back panel paints its back colour above the highlight rectangle, the highlight colour inside
// it and the lower colour below it. With no rectangle set, the lower colour fills the whole bar.
TEST(BackPanelTest, PaintsBackHighlightAndLowerColours)
{
    CBackPanelDlg bar;
    bar.resize(3, 200);
    bar.SetHighlightColor(149, 149, 149);
    bar.SetLowerColor(10, 20, 30);
    // A highlight never set: the lower colour covers everything.
    QImage shot = bar.grab().toImage();
    EXPECT_EQ(shot.pixelColor(1, 0), QColor(10, 20, 30));
    EXPECT_EQ(shot.pixelColor(1, 199), QColor(10, 20, 30));

    // A rectangle from y 72 with height 112 covers rows 72 to 183. Row 71 shows the back colour
    // (189,189,189, never set by the test) and row 184 the lower colour.
    bar.SetHighlightRect(QRect(0, 72, 3, 112));
    shot = bar.grab().toImage();
    EXPECT_EQ(shot.pixelColor(1, 71), QColor(189, 189, 189)) << "the back colour above it";
    EXPECT_EQ(shot.pixelColor(1, 72), QColor(149, 149, 149));
    EXPECT_EQ(shot.pixelColor(1, 183), QColor(149, 149, 149));
    EXPECT_EQ(shot.pixelColor(1, 184), QColor(10, 20, 30));

    // The setters do not repaint, but `grab` renders afresh, so the new colours show. After
    // `SetBackColor` the band and the lower part are black too.
    bar.SetBackColor(0, 0, 0); // all three
    shot = bar.grab().toImage();
    for (int y : {0, 100, 199})
        EXPECT_EQ(shot.pixelColor(1, y), QColor(0, 0, 0));
}

} // namespace

#include "CaptionBarTest.moc"
