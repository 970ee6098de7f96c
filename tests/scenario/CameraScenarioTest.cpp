// Scenarios of the camera side: the live picture with Play and Stop, exposure and gain by
// their controls and stills in every format, each checked on screen, in the camera manager's
// records or by an outside reader of the files.
#include "CameraSteps.h"
#include "PictureSteps.h"
#include "Scenario.h"

#include "app/TitleBarDlg.h"
#include "browse/ThumbnailListCtrl.h"
#include "browse/ThumbnailStripDlg.h"
#include "camera/CameraPanelDlg.h"
#include "camera/CapturePageDlg.h"
#include "camera/CaptureSaveDlg.h"
#include "camera/ExposureDlg.h"
#include "camera/FrameRateDlg.h"
#include "camera/LiveVideoDlg.h"
#include "camera/ManagerReads.h"
#include "camera/RecordConfigDlg.h"
#include "controls/PanelHeaderDlg.h"
#include "controls/SkinButton.h"
#include "controls/SkinComboBox.h"
#include "controls/SkinNumberEdit.h"
#include "controls/SkinSlider.h"
#include "controls/TimeSpanEdit.h"
#include "platform/cameramgr/CameraManager.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/cameramgr/VlxSimulation.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceFiles.h"
#include "resources/ResourceIds.h"
#include "support/Ffprobe.h"

#include <QImage>
#include <QRegularExpression>
#include <QScrollBar>

#include <functional>
#include <set>

namespace {

using scenario::Input;
using scenario::Step;

using camera::ReadCurrent;
using camera::ReadRecord;
using namespace scenario::steps;

// Every scenario of the suite starts from the program as it is after its start: the
// colour camera playing on the Capture tab.
class LiveScenario : public scenario::ColourCameraSuite
{ };

TEST_F(LiveScenario, PlayAndStopStopAndRestartTheLivePicture)
{
    // The live picture is the Live Video dialog's drawing widget; the scenario reads what it shows
    // on screen rather than the camera's frames.
    QWidget* live = LivePicture();
    ASSERT_NE(live, nullptr);
    auto* play = Input::Find<CSkinButton>(FrameRateBar(CFrameRateDlg::IDC_PLAY));
    ASSERT_NE(play, nullptr);

    Step(QStringLiteral("the live picture moves from frame to frame"));
    // The Play button's caption names the action it will take, so it reads Stop while the camera
    // plays; this also confirms the suite's starting state before any pixels are compared.
    ASSERT_TRUE(scenario::WaitForText(play, LoadString(IDS_STOP)));
    // The current screen pixels are the baseline; the picture must differ from them once later
    // frames arrive.
    ASSERT_TRUE(scenario::WaitForChange(live, scenario::ScreenPixels(live),
        QStringLiteral("the live picture to change with the next frames")));

    Step(QStringLiteral("press Stop"));
    ASSERT_TRUE(Input::Click(play));
    // The manager's record, not the button's caption, is the proof that the camera stopped; the
    // caption is only expected to follow.
    ASSERT_TRUE(scenario::WaitUntil(
        [] { return ReadRecord().stopped != 0; }, QStringLiteral("the camera to stop")));
    EXPECT_TRUE(scenario::WaitForText(play, LoadString(IDS_PLAY)));

    Step(QStringLiteral("the stopped picture stands still"));
    // A still screen alone could mean a slow redraw, so the check also takes the simulation's
    // frame count at the stop and expects both to stay unchanged.
    const QImage stopped = scenario::ScreenPixels(live);
    const std::uint64_t framesAtStop = VlxSimManager().FramesProduced();
    // Ten rounds give the program time to handle events; a camera still producing frames would
    // raise the count within them.
    for (int round = 0; round < 10; ++round)
        scenario::Round();
    EXPECT_EQ(VlxSimManager().FramesProduced(), framesAtStop);
    EXPECT_TRUE(scenario::ScreenPixels(live) == stopped) << "the picture changed after Stop";

    Step(QStringLiteral("press Play"));
    // The same button now reads Play, so one click restarts the camera.
    ASSERT_TRUE(Input::Click(play));
    ASSERT_TRUE(scenario::WaitUntil(
        [] { return ReadRecord().stopped == 0; }, QStringLiteral("the camera to play again")));
    EXPECT_TRUE(scenario::WaitForText(play, LoadString(IDS_STOP)));
    // The reference is the stopped picture, so this passes only once new frames replace it on
    // screen.
    EXPECT_TRUE(scenario::WaitForChange(
        live, stopped, QStringLiteral("the live picture to move again after Play")));
}

TEST_F(LiveScenario, ExposureAndGainFollowTheirControls)
{
    auto* entry
        = Input::Find<CTimeSpanEditUs>(Input::Path(CExposureDlg::IDD, CExposureDlg::IDC_TIME));
    QWidget* gainText = Input::Find(Input::Path(CExposureDlg::IDD, CExposureDlg::IDC_GAIN_TEXT));
    ASSERT_TRUE(entry != nullptr && gainText != nullptr);
    // A slider of Exposure Control, the camera's value it sets, what the panel shows of that
    // value, where a drag to the right ends, and a second way of setting the value back down.
    struct Control
    {
        const char* name;
        int slider;
        std::function<std::int64_t()> camera;
        std::function<std::int64_t()> shown;
        std::function<int(const CSkinSlider&)> dragTo;
        const char* back;
        std::function<bool(CSkinSlider&)> setBack;
        // The camera's value after it, from the value before the drag.
        std::function<std::int64_t(std::int64_t)> backTo;
    };
    // Exposure is raised by a drag to a quarter of the slider's width beyond its thumb and lowered
    // by typing into the time entry; gain is raised by a drag to the slider's middle and lowered
    // by a drag back to the left end.
    const Control controls[] = {
        {"exposure", CExposureDlg::IDC_EXPOSURE, [] { return ReadCurrent().exposureUs; },
            [entry] { return ExposureShownUs(*entry); },
            [](const CSkinSlider& s) { return s.PosToPixel(s.GetPos()) + s.width() / 4; },
            "type 0:0:5:0 into the time entry",
            [entry](CSkinSlider&) {
                // Every field gets 0 except milliseconds, which gets 5; ExposureShownUs weighs
                // that field by 1000, so the entry reads 5 × 1000 = 5000 microseconds, the value
                // backTo expects.
                for (int field = 0; field < entry->FieldCount(); ++field)
                    if (!TypeInto(entry->FieldEdit(field),
                            field == TimeSpanFields::Millis ? QStringLiteral("5")
                                                            : QStringLiteral("0")))
                        return false;
                // Tab moves the keyboard focus out of the last field once all fields hold their
                // new text.
                return Input::Key(Qt::Key_Tab);
            },
            [](std::int64_t) { return std::int64_t(5000); }},
        {"gain", CExposureDlg::IDC_GAIN, [] { return ReadCurrent().analogGain; },
            [gainText] { return scenario::ShownText(gainText).toLongLong(); },
            [](const CSkinSlider& s) { return s.width() / 2; },
            "drag the gain slider back to its left end",
            [](CSkinSlider& slider) { return DragSlider(&slider, 0); },
            [](std::int64_t before) { return before; }},
    };
    // This lambda and the value lambda below only describe the current state when a wait gives up;
    // neither decides whether a wait passes.
    const auto brightness = [] { return QStringLiteral("brightness %1").arg(LiveBrightness()); };

    for (const Control& control : controls) {
        auto* slider = Input::Find<CSkinSlider>(Input::Path(CExposureDlg::IDD, control.slider));
        ASSERT_NE(slider, nullptr);
        const auto value
            = [&] { return QStringLiteral("%1 %2").arg(control.name).arg(control.camera()); };

        Step(QStringLiteral("open Exposure Control and choose Manual Exposure"));
        // Manual Exposure is chosen again on each pass because the previous pass ends by returning
        // to Auto Exposure.
        ASSERT_TRUE(ChooseExposure(true));

        Step(QStringLiteral("drag the %1 slider to the right").arg(control.name));
        const std::int64_t before = control.camera();
        const double darker = LiveBrightness();
        ASSERT_TRUE(DragSlider(slider, control.dragTo(*slider)));
        // Only a rise is required, since the camera may round or clamp the slider's new position.
        ASSERT_TRUE(scenario::WaitUntil([&] { return control.camera() > before; },
            QStringLiteral("the camera's %1 to rise").arg(control.name), value));
        EXPECT_EQ(control.shown(), control.camera())
            << "the panel does not show the camera's " << control.name;
        // The margin of 10.0 over the brightness before the drag keeps frame-to-frame noise from
        // counting as a brighter picture.
        EXPECT_TRUE(scenario::WaitUntil([&] { return LiveBrightness() > darker + 10.0; },
            QStringLiteral("the live picture to brighten"), brightness));

        Step(QString::fromUtf8(control.back));
        // The position after the drag is kept so the slider can be shown to have moved left once
        // the value is set back, whichever way it was set back.
        const int draggedTo = slider->GetPos();
        const double brighter = LiveBrightness();
        ASSERT_TRUE(control.setBack(*slider));
        const std::int64_t expected = control.backTo(before);
        // Gain expects exactly its value from before the drag, so the slider's left end must map
        // back to it; exposure expects exactly 5000.
        ASSERT_TRUE(scenario::WaitUntil([&] { return control.camera() == expected; },
            QStringLiteral("the camera's %1 to become %2").arg(control.name).arg(expected), value));
        EXPECT_LT(slider->GetPos(), draggedTo) << "the slider did not follow the " << control.name;
        EXPECT_EQ(control.shown(), control.camera())
            << "the panel does not show the camera's " << control.name;
        EXPECT_TRUE(scenario::WaitUntil([&] { return LiveBrightness() < brighter - 10.0; },
            QStringLiteral("the live picture to darken"), brightness));

        Step(QStringLiteral("back to Auto Exposure"));
        // An EXPECT rather than an ASSERT lets the loop go on to the next control even if Auto
        // Exposure fails to return.
        EXPECT_TRUE(ChooseExposure(false));
    }
    EXPECT_TRUE(CloseSection(LoadString(IDS_SECTION_EXPOSURE_CONTROL)));
}

TEST_F(LiveScenario, CaptureWritesAStillInEveryFormatAndListsIt)
{
    const QString section = LoadString(IDS_SECTION_FILE_SAVE);
    const std::filesystem::path folder = TheProgram().CaptureFolder();
    // The capture resolution list's text, such as "2048 x 1536", gives the size every still must
    // have.
    const QSize captureSize = ResolutionShown(CCameraPanelDlg::IDC_CAPTURE_LIST);
    ASSERT_TRUE(captureSize.isValid()) << "no capture resolution is shown";
    auto* format = Input::Find<CSkinComboBox>(
        Input::Path(CCaptureSaveDlg::IDD, CCaptureSaveDlg::IDC_FORMAT));
    auto* capture = Input::Find<CSkinButton>(FrameRateBar(CFrameRateDlg::IDC_CAPTURE));
    ASSERT_TRUE(format != nullptr && capture != nullptr);
    ASSERT_TRUE(OpenSection(section));

    for (const QString& extension : {QStringLiteral(".bmp"), QStringLiteral(".jpg"),
             QStringLiteral(".tif"), QStringLiteral(".raw")}) {
        Step(QStringLiteral("choose %1 and press Capture").arg(extension));
        ASSERT_TRUE(Input::Choose(format, extension));
        // The folder is listed before each click so that NewFile picks out only the file this
        // capture added with the chosen extension.
        const std::set<std::filesystem::path> before = FilesIn(folder);
        ASSERT_TRUE(Input::Click(capture));
        std::filesystem::path file;
        ASSERT_TRUE(scenario::WaitUntil(
            [&] {
                file = NewFile(folder, before, extension);
                return !file.empty();
            },
            QStringLiteral("a new %1 file in %2")
                .arg(extension, QString::fromStdString(folder.string()))));
        ASSERT_TRUE(scenario::WaitForFile(file));

        Step(QStringLiteral("read %1 back").arg(QString::fromStdString(file.filename().string())));
        // For .raw, StillSize derives the height from the file's length at the expected width: at
        // 2048 wide a row is 2048 × 3 = 6144 bytes, so 9437184 bytes give 1536 rows. Only the
        // height is checked independently there.
        EXPECT_EQ(StillSize(file, captureSize), captureSize) << file;
        EXPECT_TRUE(WaitForStripToList(file));
        // The next format is chosen only after the Capture button is enabled and visible again, so
        // the next click is not lost on a button that cannot take it.
        ASSERT_TRUE(
            scenario::WaitUntil([capture] { return capture->isEnabled() && capture->isVisible(); },
                QStringLiteral("the Capture button to come back after the capture")));
    }
    // The File Save section is folded again so later scenarios find the page as this one found it.
    EXPECT_TRUE(CloseSection(section));
}

} // namespace
