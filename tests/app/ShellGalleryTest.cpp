// The whole program on the offscreen screen, as the start-up builds it: the skinned frame,
// the three tabs, the live picture of the simulated colour camera, and the state without a
// camera. Pictures to look at, written to the test's temporary folder.
#include "ShellFakes.h"

#include "app/HarrowbyApp.h"
#include "app/ManageView.h"
#include "app/TitleBarDlg.h"
#include "controls/SkinEdit.h"
#include "picture/ImageManager.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/cameramgr/VlxSimulation.h"
#include "platform/ui/MessageBox.h"
#include "support/WidgetTestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>

namespace {

// The group name under which every screenshot of this file is written.
const QString kScreens = QStringLiteral("app");

class ShellGalleryTest : public ::testing::Test
{
protected:
    // Resets the simulation with an empty camera setting so the next test does not inherit the
    // cameras this one started.
    void TearDown() override { VlxSimReset({"", false, true, {}}); }

    // The simulation is reset with the chosen cameras before the application is built, because the
    // start-up looks for a camera; the fixed 1280×800 size keeps every shot laid out alike, and
    // Pump lets that layout settle.
    std::unique_ptr<CHarrowbyApp> Start(const char* cameras)
    {
        VlxSimReset({cameras, false, true, {}});
        CHarrowbyApp::Options options;
        options.frame.watchSystemDevices = false;
        options.runtimeFolder = runtime_.path();
        options.engine = &engine_;
        auto app = std::make_unique<CHarrowbyApp>(options);
        EXPECT_EQ(app->InitInstance({QStringLiteral("quillmoor")}), 1);
        app->GetMainFrame()->resize(1280, 800);
        Pump();
        return app;
    }

    PrivateHome home_;
    QTemporaryDir runtime_;
    CImageManager engine_;
    std::vector<QString> messages_;
    // Every message box is answered with IDOK without blocking, and its text is kept so a test can
    // check what the start-up said.
    ScopedMessageBoxSink sink_ {[this](const QString& text, UINT) {
        messages_.push_back(text);
        return IDOK;
    }};
};

// Whether the middle of the rectangle holds many colours, as a picture does (a panel or a
// gradient does not).
bool LooksLikeAPicture(const QImage& shot, const QRect& rect)
{
    // Only the middle half is sampled: a 400×200 rectangle at (0,0) gives the area from (100,50)
    // to about (299,149), so edges and borders do not count.
    const QRect area
        = rect.adjusted(rect.width() / 4, rect.height() / 4, -rect.width() / 4, -rect.height() / 4);
    std::set<QRgb> colours;
    // A 7-pixel step on a 200×100 area takes about 29×15 samples, of which more than 50 must
    // differ.
    for (int y = area.top(); y < area.bottom(); y += 7)
        for (int x = area.left(); x < area.right(); x += 7)
            colours.insert(shot.pixel(x, y));
    return colours.size() > 50;
}

TEST_F(ShellGalleryTest, TheProgramWithTheSimulatedColourCamera)
{
    const auto app = Start("colour");
    CMainFrame& frame = *app->GetMainFrame();
    // Two simulated frames are delivered, and their events handled, before the shot, so the live
    // window has a picture to show.
    VlxSimPumpFrames(2);
    Pump();
    const QRect live = QRect(frame.CurrentLayout().liveVideo.x, frame.CurrentLayout().liveVideo.y,
        frame.CurrentLayout().liveVideo.width, frame.CurrentLayout().liveVideo.height);
    const QImage capture = Screenshot(&frame, kScreens, QStringLiteral("capture-tab"));
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(LooksLikeAPicture(capture, live)) << "the live picture shows";

    frame.ManageView().SelectTab(IManageView::kBrowseTab);
    Pump();
    const QImage browse = Screenshot(&frame, kScreens, QStringLiteral("browse-tab"));
    // The rectangle is the same one, measured on the capture tab, so this checks that the live
    // picture is hidden rather than drawn over the Browse tab.
    EXPECT_FALSE(LooksLikeAPicture(browse, live)) << "no live picture on the Browse tab";

    frame.ManageView().SelectTab(IManageView::kImageTab);
    Pump();
    Screenshot(&frame, kScreens, QStringLiteral("image-tab"));

    frame.ManageView().SelectTab(IManageView::kCaptureTab);
    // One fresh frame after the return checks that the live picture resumes, not merely that an
    // old frame is still on screen.
    VlxSimPumpFrames(1);
    Pump();
    EXPECT_TRUE(
        LooksLikeAPicture(Screenshot(&frame, kScreens, QStringLiteral("capture-again")), live));
    app->ExitInstance();
}

TEST_F(ShellGalleryTest, TheProgramWithoutACamera)
{
    const auto app = Start("none");
    CMainFrame& frame = *app->GetMainFrame();
    // Exactly one message is expected: the no-camera notice, and nothing else.
    EXPECT_EQ(messages_, std::vector<QString> {QStringLiteral("No Camera!")});
    EXPECT_EQ(frame.TitleBar().CameraName().text(), QStringLiteral("Unknown Device"));
    Screenshot(&frame, kScreens, QStringLiteral("no-camera"));
}

} // namespace
