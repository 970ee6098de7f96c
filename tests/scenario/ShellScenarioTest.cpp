// Scenarios of the application shell: the tabs switch the page, the picture area and the
// tool bars; a picture is opened through the file dialog; a second start is refused while
// the first copy keeps running.
#include "PictureSteps.h"
#include "Scenario.h"

#include "app/HarrowbyApp.h"
#include "app/MainFrame.h"
#include "app/ManageView.h"
#include "browse/BrowsePageDlg.h"
#include "browse/BrowseToolBarDlg.h"
#include "camera/CapturePageDlg.h"
#include "camera/LiveToolBarDlg.h"
#include "camera/LiveVideoDlg.h"
#include "imaging/ImagePageDlg.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/ui/ResourceFiles.h"
#include "resources/ResourceIds.h"

#include <QImage>
#include <QMessageBox>

namespace {

using scenario::Input;
using scenario::Step;
using scenario::steps::ClickTab;
using scenario::steps::Filled;
using scenario::steps::Home;
using scenario::steps::PictureArea;
using scenario::steps::PixelsOf;
using scenario::steps::Shown;
using scenario::steps::StartFolder;
using scenario::steps::WaitForPixelsOf;
using scenario::steps::WritePicture;

// Colours no specimen of the simulated camera has, so a picture showing them is the file.
constexpr QRgb kSeededColour = qRgb(250, 20, 200);
constexpr QRgb kOpenedColour = qRgb(20, 240, 60);
constexpr QSize kPictureSize {320, 240};

constexpr int kMostOfAPicture = kPictureSize.width() * kPictureSize.height() * 9 / 10;

// The user's capture folder holds a picture when the program starts, so the strip lists it
// and the document opens it.
class ShellScenario : public scenario::ScenarioSuite
{
public:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(
            WritePicture(StartFolder() / "Seeded.bmp", Filled(kPictureSize, kSeededColour)));
        StartProgram({.cameras = "colour"});
    }
};

TEST_F(ShellScenario, TabsSwitchThePageThePictureAreaAndTheToolBars)
{
    QWidget* live = Input::Find(Input::Path(CLiveVideoDlg::IDD, CLiveVideoDlg::IDC_DRAWING));
    ASSERT_NE(live, nullptr);

    Step(QStringLiteral("the Capture tab shows the live picture"));
    EXPECT_TRUE(Shown(CCapturePageDlg::IDD));
    EXPECT_TRUE(Shown(CLiveToolBarDlg::IDD));
    EXPECT_EQ(PixelsOf(scenario::ScreenPixels(PictureArea()), kSeededColour), 0);

    Step(QStringLiteral("click the Browse tab"));
    ASSERT_TRUE(ClickTab(IManageView::kBrowseTab));
    ASSERT_TRUE(scenario::WaitUntil(
        [] { return Shown(CBrowsePageDlg::IDD); }, QStringLiteral("the Browse page to show")));
    EXPECT_FALSE(Shown(CCapturePageDlg::IDD));
    EXPECT_FALSE(live->isVisible());
    EXPECT_FALSE(Shown(CLiveToolBarDlg::IDD));
    EXPECT_TRUE(Shown(CBrowseToolBarDlg::IDD));
    EXPECT_TRUE(WaitForPixelsOf(
        kSeededColour, kMostOfAPicture, QStringLiteral("the listed picture on Browse")));

    Step(QStringLiteral("click the Image tab"));
    ASSERT_TRUE(ClickTab(IManageView::kImageTab));
    ASSERT_TRUE(scenario::WaitUntil(
        [] { return Shown(CImagePageDlg::IDD); }, QStringLiteral("the Image page to show")));
    EXPECT_FALSE(Shown(CBrowsePageDlg::IDD));
    EXPECT_FALSE(live->isVisible());
    EXPECT_TRUE(Shown(CBrowseToolBarDlg::IDD));
    EXPECT_TRUE(WaitForPixelsOf(
        kSeededColour, kMostOfAPicture, QStringLiteral("the listed picture on Image")));

    Step(QStringLiteral("click the Capture tab"));
    ASSERT_TRUE(ClickTab(IManageView::kCaptureTab));
    ASSERT_TRUE(scenario::WaitUntil(
        [] { return Shown(CCapturePageDlg::IDD); }, QStringLiteral("the Capture page to show")));
    EXPECT_FALSE(Shown(CImagePageDlg::IDD));
    EXPECT_TRUE(Shown(CLiveToolBarDlg::IDD));
    ASSERT_TRUE(scenario::WaitUntil(
        [live] { return live->isVisible(); }, QStringLiteral("the live picture to show")));
    EXPECT_TRUE(scenario::WaitForChange(
        live, scenario::ScreenPixels(live), QStringLiteral("the live picture to move on Capture")));
    EXPECT_EQ(PixelsOf(scenario::ScreenPixels(PictureArea()), kSeededColour), 0);
}

TEST_F(ShellScenario, CtrlOOpensThePictureChosenInTheFileDialog)
{
    const std::filesystem::path file = Home() / "Elsewhere/Opened.bmp";
    ASSERT_TRUE(WritePicture(file, Filled(kPictureSize, kOpenedColour)));

    Step(QStringLiteral("go to the Browse tab"));
    ASSERT_TRUE(ClickTab(IManageView::kBrowseTab));
    ASSERT_TRUE(scenario::WaitUntil(
        [] { return Shown(CBrowsePageDlg::IDD); }, QStringLiteral("the Browse page to show")));

    Step(QStringLiteral("press Ctrl+O and choose the picture"));
    TheProgram().Answers().ExpectFileDialog(QString::fromStdString(file.string()));
    ASSERT_TRUE(Input::Key(Qt::Key_O, Qt::ControlModifier));
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
    EXPECT_TRUE(WaitForPixelsOf(
        kOpenedColour, kMostOfAPicture, QStringLiteral("the chosen picture to show")));

    Step(QStringLiteral("back to the Capture tab"));
    ASSERT_TRUE(ClickTab(IManageView::kCaptureTab));
    EXPECT_TRUE(scenario::WaitUntil(
        [] { return Shown(CCapturePageDlg::IDD); }, QStringLiteral("the Capture page to show")));
}

TEST_F(ShellScenario, ASecondStartIsRefusedAndTheFirstCopyKeepsRunning)
{
    Step(QStringLiteral("start the program a second time"));
    TheProgram().Answers().ExpectMessageBox(LoadString(IDS_ALREADY_RUNNING), QMessageBox::Ok);
    std::unique_ptr<CHarrowbyApp> second = TheProgram().StartAnother();
    EXPECT_TRUE(second == nullptr) << "the second start went on to run";
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
    second.reset();

    Step(QStringLiteral("the first copy still runs its camera"));
    EXPECT_TRUE(TheProgram().Frame().isVisible());
    CameraMgrParameter record;
    VlxCameraGetMgrParameter(&record);
    EXPECT_EQ(record.stopped, 0);
    QWidget* live = Input::Find(Input::Path(CLiveVideoDlg::IDD, CLiveVideoDlg::IDC_DRAWING));
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(scenario::WaitForChange(live, scenario::ScreenPixels(live),
        QStringLiteral("the first copy's live picture to keep moving")));
}

} // namespace
