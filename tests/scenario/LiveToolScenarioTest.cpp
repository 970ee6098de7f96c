// Scenarios of the live picture's tools and the camera panels beside it: the live tool bar
// (zoom, crop and restore, flips, full screen and its exit bar), the area selection over the
// live picture, exposure with its lock, white balance, the fluorescence dye, the histogram's
// area levels, parameter groups and the continuous-shooting frame count, each checked on
// screen, in the camera manager's records or in what the panels show.
#include "CameraSteps.h"
#include "LiveSteps.h"
#include "Scenario.h"

#include "camera/LiveToolBarDlg.h"
#include "camera/ManagerReads.h"
#include "controls/SkinButton.h"
#include "platform/cameramgr/VlxCamera.h"

namespace {

using scenario::Input;
using scenario::Step;

using camera::ReadCurrent;
using camera::ReadRecord;
using namespace scenario::steps;

QSize ShownSensorSize()
{
    RECT shown {};
    VlxCameraGetShowRect(&shown);
    return QSize(shown.right - shown.left, shown.bottom - shown.top);
}

QString SizeText(const QSize& size)
{
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

// The colour camera playing on the Capture tab, as the program starts; each scenario
// leaves it so.
class LiveToolScenario : public scenario::ScenarioSuite
{
public:
    static void SetUpTestSuite() { StartProgram({.cameras = "colour"}); }

protected:
    void SetUp() override
    {
        ScenarioSuite::SetUp();
        ASSERT_TRUE(scenario::WaitUntil([] { return ReadRecord().stopped == 0; },
            QStringLiteral("the camera to play"), [] { return QStringLiteral("stopped"); }));
    }
};

TEST_F(LiveToolScenario, CropLimitsTheCameraToTheDraggedAreaAndRestoreBringsItBack)
{
    auto* crop = Input::Find<CSkinButton>(LiveToolBar(CLiveToolBarDlg::IDC_CROP));
    auto* restore = Input::Find<CSkinButton>(LiveToolBar(CLiveToolBarDlg::IDC_RESTORE));
    ASSERT_TRUE(crop != nullptr && restore != nullptr);
    const QSize whole = ShownSensorSize();
    const auto shown = [] { return SizeText(ShownSensorSize()); };

    Step(QStringLiteral("press Crop, drag over the middle of the live picture, press Escape"));
    ASSERT_TRUE(SelectLiveArea(crop, MiddleOfLivePicture(50), AreaEnd::Escape));
    EXPECT_EQ(ShownSensorSize(), whole) << "Escape cropped the camera";

    Step(QStringLiteral("press Crop again, drag over the middle of the picture, press Enter"));
    ASSERT_TRUE(SelectLiveArea(crop, MiddleOfLivePicture(50), AreaEnd::Enter));
    const auto aboutHalf
        = [](int part, int all) { return part > all * 2 / 5 && part < all * 3 / 5; };
    ASSERT_TRUE(scenario::WaitUntil(
        [&] {
            const QSize now = ShownSensorSize();
            return aboutHalf(now.width(), whole.width()) && aboutHalf(now.height(), whole.height());
        },
        QStringLiteral("the camera to deliver about half of %1 each way").arg(SizeText(whole)),
        shown));

    Step(QStringLiteral("press Restore"));
    ASSERT_TRUE(Input::Click(restore));
    EXPECT_TRUE(scenario::WaitUntil([&] { return ShownSensorSize() == whole; },
        QStringLiteral("the camera to deliver its whole picture again"), shown));
}

} // namespace
