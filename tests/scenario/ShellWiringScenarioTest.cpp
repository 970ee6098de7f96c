// Scenarios of how the shell ties the program together: a second camera comes and goes
// while the first one records; the comparison pane shows the strip's current picture; and
// the Image page's tools, whose panels are made before the thumbnail strip, work on the
// strip's pictures: HDR, fluorescence combining, depth-of-field fusion and stitching, each
// result read back, and none of the tools that open their result starting while channels
// are being combined; and closing the main window ends the program, a stitching job's
// progress window up or not.
//
// The pictures are made here, small and synthetic, in the capture folder the program lists.
#include "CameraSteps.h"
#include "Scenario.h"
#include "ShellWiringSteps.h"

#include "app/ManageView.h"
#include "app/TitleBarDlg.h"
#include "browse/BrowseToolBarDlg.h"
#include "browse/ThumbnailStripDlg.h"
#include "camera/CaptureSaveDlg.h"
#include "camera/LiveToolBarDlg.h"
#include "camera/ManagerReads.h"
#include "controls/SkinButton.h"
#include "controls/SkinComboBox.h"
#include "imaging/ExtendDofDlg.h"
#include "imaging/FluoCombineDlg.h"
#include "imaging/HdrDlg.h"
#include "imaging/ImageAdjustDlg.h"
#include "imaging/ImageLabelDlg.h"
#include "imaging/ImagePageDlg.h"
#include "imaging/MultiViewDlg.h"
#include "imaging/StitchProgressDlg.h"
#include "measuring/PrintLayoutDlg.h"
#include "platform/cameramgr/CameraManager.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/cameramgr/VlxSimulation.h"
#include "platform/stitch/ZqStitch.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ResourceFiles.h"
#include "resources/ResourceIds.h"
#include "support/Ffprobe.h"
#include "support/SyntheticScenes.h"

#include <QListWidget>
#include <QMessageBox>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

namespace {

using scenario::Input;
using scenario::Step;
using scenario::WaitUntil;
using namespace scenario::steps;

// Every picture in the comparison scenario is 320 x 240: 76 800 pixels, which sets the count that
// kMostOfAPicture asks for.
constexpr QSize kPictureSize {320, 240};

// Turns a filesystem path into a QString, for wait messages and for the folder a file dialog is
// answered with.
QString Text(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

// For 320 x 240 this is 76 800 * 9 / 10 = 69 120 pixels. Waiting for that many of one colour shows
// the picture fills the area, while leaving room for borders or an overlay that hide a tenth.
constexpr int kMostOfAPicture = kPictureSize.width() * kPictureSize.height() * 9 / 10;

// The file in `folder` whose name starts with `prefix` and that was not among `before`.
std::filesystem::path NewFileNamed(const std::filesystem::path& folder,
    const std::set<std::filesystem::path>& before, const std::string& prefix)
{
    // rfind(prefix, 0) == 0 matches only a name that begins with the prefix. The first new match
    // in FilesIn's order is returned, and an empty path means none yet, so callers can poll on
    // empty().
    for (const std::filesystem::path& file : FilesIn(folder))
        if (!before.contains(file) && file.filename().string().rfind(prefix, 0) == 0)
            return file;
    return {};
}

// ---------------------------------------------------------------- hot plug

class UnplugScenario : public scenario::ScenarioSuite
{
public:
    // The program starts once for the whole suite with one simulated colour camera, so the caption
    // bar lists one camera before the second is plugged in.
    static void SetUpTestSuite() { StartProgram({.cameras = "colour"}); }
};

TEST_F(UnplugScenario, ARecordingGoesOnWhileASecondCameraComesAndGoes)
{
    using camera::ReadRecord;
    // The recording is written here, and the new .avi is told apart from older files in this
    // folder.
    const std::filesystem::path folder = TheProgram().CaptureFolder();
    const QString section = LoadString(IDS_SECTION_FILE_SAVE);
    // The Video button both starts and stops the recording; it is pressed twice.
    auto* video
        = Input::Find<CSkinButton>(Input::Path(CCaptureSaveDlg::IDD, CCaptureSaveDlg::IDC_VIDEO));
    auto* cameras
        = Input::Find<CSkinComboBox>(Input::Path("captionBar", CTitleBarDlg::IDC_CAMERA_COMBO));
    QWidget* live = LivePicture();
    ASSERT_TRUE(video != nullptr && cameras != nullptr && live != nullptr);
    // Describes how many cameras the caption bar's combo box lists, given to WaitUntil beside the
    // two count waits.
    const auto listed = [cameras] { return QStringLiteral("%1 listed").arg(cameras->count()); };
    // Frames the simulation has produced in all; the differences between readings bound how many
    // frames the recording can hold.
    const auto frames = [] { return VlxSimManager().FramesProduced(); };
    // Nothing is pressed until the camera plays, since a recording can only start from a running
    // camera.
    ASSERT_TRUE(
        WaitUntil([] { return ReadRecord().stopped == 0; }, QStringLiteral("the camera to play")));
    ASSERT_TRUE(OpenSection(section));
    // The section is open before the stop mode is set, and the program's answer helper is passed
    // in for whatever the setting raises.
    ASSERT_TRUE(SetRecordingStopByHand(TheProgram().Answers()));
    // Reads the current camera's name through the camera API, so it can be compared after the
    // unplug to show the program kept the same camera.
    const auto cameraInUse = [] {
        CameraParameterInfo info;
        VlxCameraGetParameterInfo(&info, 1);
        return info.cameraName;
    };
    const auto first = cameraInUse();

    Step(QStringLiteral("press Video"));
    // The snapshot is taken before Video is pressed, so the .avi that appears later can only be
    // this recording.
    const std::set<std::filesystem::path> before = FilesIn(folder);
    ASSERT_TRUE(Input::Click(video));
    ASSERT_TRUE(WaitUntil(
        [] { return ReadRecord().recording != 0; }, QStringLiteral("the recording to start")));
    // The frame count at the start of the recording, the base for the length check after probing.
    const std::uint64_t started = frames();

    Step(QStringLiteral("plug in a second camera"));
    // The simulator returns the new camera's id, used to unplug it later; an empty id means no
    // camera was plugged.
    const std::string second = VlxSimPlugCamera("mono");
    ASSERT_FALSE(second.empty());
    ASSERT_TRUE(WaitUntil([cameras] { return cameras->count() == 2; },
        QStringLiteral("the caption bar to list two cameras"), listed));
    EXPECT_EQ(ReadRecord().stopped, 0) << "the camera in use stopped";
    // The snapshot passed here is the picture now, so the wait passes only once the live picture
    // differs from it, that is, keeps moving.
    EXPECT_TRUE(scenario::WaitForChange(live, scenario::ScreenPixels(live),
        QStringLiteral("the live picture to keep moving beside the second camera")));

    Step(QStringLiteral("pull the second camera out"));
    // Exactly one camera must be removed under that id.
    ASSERT_EQ(VlxSimUnplugCamera(second), 1);
    ASSERT_TRUE(WaitUntil([cameras] { return cameras->count() == 1; },
        QStringLiteral("the caption bar to list one camera"), listed));
    const std::uint64_t unplugged = frames();
    // Ten more frames after the unplug give the recording content from after it; on timeout the
    // message shows whether the camera stopped or the recording ended.
    ASSERT_TRUE(WaitUntil([&] { return frames() >= unplugged + 10; },
        QStringLiteral("ten more frames after the unplug"),
        [] {
            return QStringLiteral("camera stopped %1, recording %2")
                .arg(ReadRecord().stopped)
                .arg(ReadRecord().recording);
        }));
    EXPECT_EQ(cameraInUse(), first) << "the program went over to another camera";
    EXPECT_EQ(ReadRecord().stopped, 0) << "the camera in use stopped";
    EXPECT_NE(ReadRecord().recording, 0) << "the recording was cut";
    EXPECT_TRUE(scenario::WaitForChange(
        live, scenario::ScreenPixels(live), QStringLiteral("the live picture to keep moving")));

    Step(QStringLiteral("press Stop"));
    // The second press on the same button ends the recording.
    ASSERT_TRUE(Input::Click(video));
    ASSERT_TRUE(WaitUntil(
        [] { return ReadRecord().recording == 0; }, QStringLiteral("the recording to end")));
    std::filesystem::path file;
    // Polls until the new .avi is listed; `file` is filled inside the lambda so the path is kept
    // for the probe.
    ASSERT_TRUE(WaitUntil(
        [&] {
            file = NewFile(folder, before, QStringLiteral(".avi"));
            return !file.empty();
        },
        QStringLiteral("a new .avi file in %1").arg(Text(folder))));
    // Waits on the file itself before ffprobe reads it, as being listed does not mean it is fully
    // written.
    ASSERT_TRUE(scenario::WaitForFile(file));

    Step(QStringLiteral("read the video back with ffprobe"));
    const ProbedVideo probed = Ffprobe(file);
    ASSERT_TRUE(probed.ok) << file;
    // Frames made after the unplug are in the file: the recording went on through it.
    EXPECT_GT(std::uint64_t(probed.frames), unplugged - started) << file;
    EXPECT_TRUE(CloseSection(section));
}

// ---------------------------------------------------------------- comparison

constexpr QRgb kCompareA = qRgb(30, 200, 230);
// Two flat colours far apart in every channel, so a pane's pixels tell which picture it shows and
// none can be mistaken for the other.
constexpr QRgb kCompareB = qRgb(240, 150, 10);

class ComparisonScenario : public scenario::ScenarioSuite
{
public:
    static void SetUpTestSuite()
    {
        // Both pictures are written before the program starts, so the strip already lists them
        // when it comes up.
        ASSERT_TRUE(WritePicture(StartFolder() / "compare-a.png", Filled(kPictureSize, kCompareA)));
        ASSERT_TRUE(WritePicture(StartFolder() / "compare-b.png", Filled(kPictureSize, kCompareB)));
        StartProgram({.cameras = "colour"});
    }
};

TEST_F(ComparisonScenario, ThePaneShowsTheStripsCurrentPictureAndThenAClickedOne)
{
    auto* comparison = Input::Find<CSkinButton>(
        Input::Path(CLiveToolBarDlg::IDD, CLiveToolBarDlg::IDC_COMPARISON));
    QWidget* pane = Input::Find(QStringLiteral("comparisonPane"));
    ASSERT_TRUE(comparison != nullptr && pane != nullptr);
    // The pane fits a 320 x 240 picture into half the picture area, or shows it at the
    // live picture's zoom: some thousands of pixels either way.
    constexpr int kSome = 1000;

    Step(QStringLiteral("on Browse, click compare-a.png"));
    // The picture is opened on Browse first, to make it the strip's current picture before the
    // pane exists.
    ASSERT_TRUE(ClickTab(IManageView::kBrowseTab));
    ASSERT_TRUE(ClickThumbnail(QStringLiteral("compare-a.png")));
    // At least 69 120 pixels of colour A show that compare-a.png fills the picture area.
    ASSERT_TRUE(
        WaitForPixelsOf(kCompareA, kMostOfAPicture, QStringLiteral("compare-a.png to open")));

    Step(QStringLiteral("back on Capture, press Comparison"));
    ASSERT_TRUE(ClickTab(IManageView::kCaptureTab));
    // Comparison is on the live toolbar, so the Capture tab must be shown before it can be
    // pressed.
    ASSERT_TRUE(Input::Click(comparison));
    ASSERT_TRUE(WaitUntil(
        [pane] { return pane->isVisible(); }, QStringLiteral("the comparison pane to show")));
    EXPECT_TRUE(WaitForColourShown(
        pane, kCompareA, kSome, QStringLiteral("the pane to show the strip's current picture")));

    Step(QStringLiteral("click compare-b.png in the strip"));
    ASSERT_TRUE(ClickThumbnail(QStringLiteral("compare-b.png")));
    EXPECT_TRUE(WaitForColourShown(
        pane, kCompareB, kSome, QStringLiteral("the pane to show the clicked picture")));
    // Not one pixel of A is left: the pane swapped its picture rather than adding B beside A.
    EXPECT_EQ(PixelsOf(scenario::ScreenPixels(pane), kCompareA), 0);
    // Clicking a thumbnail while comparing must not switch away from the Capture page.
    EXPECT_TRUE(Shown(CCaptureSaveDlg::IDD)) << "the click left the Capture page";

    Step(QStringLiteral("press Comparison again"));
    ASSERT_TRUE(Input::Click(comparison));
    // The same button toggles the pane off.
    EXPECT_TRUE(WaitUntil(
        [pane] { return !pane->isVisible(); }, QStringLiteral("the comparison pane to go")));
}

// ---------------------------------------------------------------- the Image page's tools

constexpr QSize kSmall {64, 48};

// HDR: three exposures of one flat field; their average is exact on a lossless file.
constexpr QRgb kLow = qRgb(30, 60, 90);
// Mean of the three exposures: red (30 + 210 + 120) / 3 = 120, green (60 + 150 + 90) / 3 = 100,
// blue (90 + 120 + 60) / 3 = 90, all exact integers.
constexpr QRgb kHigh = qRgb(210, 150, 120);
constexpr QRgb kSuitable = qRgb(120, 90, 60);

// Fluorescence channels as grey pictures: A lit in the top half, B in the right half.
constexpr int kChannelA = 200;
// Channel B's level. With channel A's 200 in red, the overlap reads (200, 160, 0).
constexpr int kChannelB = 160;

// One byte per pixel in Format_Grayscale8, written through scanLine. For 64 x 48, topHalf lights
// rows 0 to 23; otherwise columns 32 to 63 are lit. Every other pixel is 0.
QImage HalfLit(QSize size, int level, bool topHalf)
{
    QImage picture(size, QImage::Format_Grayscale8);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const bool lit = topHalf ? y < size.height() / 2 : x >= size.width() / 2;
            picture.scanLine(y)[x] = uchar(lit ? level : 0);
        }
    return picture;
}

// Row-major levels, one byte per pixel: for 64 x 48 that is 3 072 values, columns 0 to 31 at
// `left` and 32 to 63 at `right`, the layout WriteGreyGif is given.
std::vector<unsigned char> GreyLevels(QSize size, int left, int right)
{
    std::vector<unsigned char> levels;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            levels.push_back((unsigned char)(x < size.width() / 2 ? left : right));
    return levels;
}

class ImageToolsScenario : public scenario::ScenarioSuite
{
public:
    // All seven pictures are written before the program starts, so the strip and the HDR pickers
    // list them from the start; the suite shares one running program.
    static void SetUpTestSuite()
    {
        const std::filesystem::path folder = StartFolder();
        ASSERT_TRUE(WritePicture(folder / "hdr-low.png", Filled(kSmall, kLow)));
        ASSERT_TRUE(WritePicture(folder / "hdr-high.png", Filled(kSmall, kHigh)));
        ASSERT_TRUE(WritePicture(folder / "hdr-suitable.png", Filled(kSmall, kSuitable)));
        ASSERT_TRUE(WritePicture(folder / "fluo-a.png", HalfLit(kSmall, kChannelA, true)));
        ASSERT_TRUE(WritePicture(folder / "fluo-b.png", HalfLit(kSmall, kChannelB, false)));
        // grey-c is 100 on the left and 30 on the right; grey-d is a flat 60. The sums, 160 and
        // 90, stay below 255, so combining cannot clip.
        ASSERT_TRUE(WriteGreyGif(
            folder / "grey-c.gif", kSmall.width(), kSmall.height(), GreyLevels(kSmall, 100, 30)));
        ASSERT_TRUE(WriteGreyGif(
            folder / "grey-d.gif", kSmall.width(), kSmall.height(), GreyLevels(kSmall, 60, 60)));
        StartProgram({.cameras = "colour"});
    }

protected:
    // The base SetUp runs first, then each scenario starts on the Image tab.
    void SetUp() override
    {
        ScenarioSuite::SetUp();
        Step(QStringLiteral("go to the Image tab"));
        ASSERT_TRUE(ClickTab(IManageView::kImageTab));
    }
    // Each scenario ends back on Capture, the tab the next one's SetUp leaves. EXPECT is used
    // here, so a failed click is reported without cutting TearDown short.
    void TearDown() override
    {
        ScenarioSuite::TearDown();
        Step(QStringLiteral("back to the Capture tab"));
        EXPECT_TRUE(ClickTab(IManageView::kCaptureTab));
    }

    // The folder the tools write their results to.
    static std::filesystem::path Folder() { return TheProgram().CaptureFolder(); }

    // Finds a control by its panel's id and its own; null if the panel or control is not there.
    static QWidget* Control(int panel, int id) { return Input::Find(Input::Path(panel, id)); }
};

TEST_F(ImageToolsScenario, HdrAveragesThePickedExposuresBesideTheLowOne)
{
    const QString section = LoadString(IDS_SECTION_HDR_IMAGE);
    ASSERT_TRUE(OpenImageSection(section));
    auto* low = Input::Find<CSkinComboBox>(Input::Path(CHdrDlg::IDD, CHdrDlg::IDC_LOW));
    auto* high = Input::Find<CSkinComboBox>(Input::Path(CHdrDlg::IDD, CHdrDlg::IDC_HIGH));
    auto* suitable = Input::Find<CSkinComboBox>(Input::Path(CHdrDlg::IDD, CHdrDlg::IDC_SUITABLE));
    ASSERT_TRUE(low != nullptr && high != nullptr && suitable != nullptr);

    Step(QStringLiteral("the pickers list the strip's pictures"));
    // The pickers fill from the strip, so all three are waited on until they offer the picture
    // before anything is chosen; on timeout the low picker's entry count is shown.
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (CSkinComboBox* picker : {low, high, suitable})
                if (picker->findText(QStringLiteral("hdr-suitable.png")) < 0)
                    return false;
            return true;
        },
        QStringLiteral("the three pickers to offer hdr-suitable.png"),
        [low] { return QStringLiteral("%1 entries").arg(low->count()); }));

    Step(QStringLiteral("pick the three exposures and press HDR"));
    ASSERT_TRUE(Input::Choose(low, QStringLiteral("hdr-low.png")));
    ASSERT_TRUE(Input::Choose(high, QStringLiteral("hdr-high.png")));
    ASSERT_TRUE(Input::Choose(suitable, QStringLiteral("hdr-suitable.png")));
    // The result's name is fixed, and it must be absent first, so the file that appears belongs to
    // this press.
    const std::filesystem::path result = Folder() / "hdr_image.png";
    ASSERT_FALSE(std::filesystem::exists(result));
    ASSERT_TRUE(Input::Click(Control(CHdrDlg::IDD, CHdrDlg::IDC_HDR)));
    ASSERT_TRUE(scenario::WaitForFile(result));

    Step(QStringLiteral("read hdr_image.png back: each channel the mean of the three"));
    const QImage read = ReadBack(result);
    ASSERT_EQ(read.size(), kSmall) << result;
    // Integer means of each channel of the three colours; with the values above this is qRgb(120,
    // 100, 90).
    const QRgb mean = qRgb((qRed(kLow) + qRed(kHigh) + qRed(kSuitable)) / 3,
        (qGreen(kLow) + qGreen(kHigh) + qGreen(kSuitable)) / 3,
        (qBlue(kLow) + qBlue(kHigh) + qBlue(kSuitable)) / 3);
    // The centre pixel may differ from the exact mean by one per channel, allowing for rounding in
    // the tool's arithmetic.
    const QRgb centre = read.pixel(kSmall.width() / 2, kSmall.height() / 2);
    EXPECT_LE(std::abs(qRed(centre) - qRed(mean)), 1) << std::hex << centre;
    EXPECT_LE(std::abs(qGreen(centre) - qGreen(mean)), 1) << std::hex << centre;
    EXPECT_LE(std::abs(qBlue(centre) - qBlue(mean)), 1) << std::hex << centre;
    // Every one of the 64 x 48 = 3 072 pixels must equal the centre, showing the result is one
    // flat field.
    EXPECT_EQ(PixelsOf(read, centre), kSmall.width() * kSmall.height()) << "not one flat field";
    // The whole result, all 3 072 pixels of that colour, must show in the picture area: the tool
    // opens what it wrote.
    EXPECT_TRUE(WaitForColourShown(PictureArea(), centre, kSmall.width() * kSmall.height(),
        QStringLiteral("the result to open in the picture area")));
    // The pickers keep the chosen exposures after the tool runs.
    EXPECT_EQ(low->currentText(), QStringLiteral("hdr-low.png"));
    EXPECT_EQ(suitable->currentText(), QStringLiteral("hdr-suitable.png"));
    EXPECT_TRUE(CloseImageSection(section));
}

TEST_F(ImageToolsScenario, AToolsResultIsShownWhileThePrintLayoutWaitsForTheUsersPicks)
{
    const QString section = LoadString(IDS_SECTION_HDR_IMAGE);
    const auto layoutButton
        = [](int id) { return Input::Find(Input::Path(CPrintLayoutDlg::IDD, id)); };
    // hdr-low.png is shown first, so an HDR result that is shown replaces a known picture.
    ASSERT_TRUE(ClickThumbnail(QStringLiteral("hdr-low.png")));
    ASSERT_TRUE(WaitForColourShown(PictureArea(), kLow, kSmall.width() * kSmall.height(),
        QStringLiteral("hdr-low.png to show")));

    Step(QStringLiteral("pick the three exposures for HDR"));
    ASSERT_TRUE(OpenImageSection(section));
    ASSERT_TRUE(
        Input::Choose(Input::Find<CSkinComboBox>(Input::Path(CHdrDlg::IDD, CHdrDlg::IDC_LOW)),
            QStringLiteral("hdr-low.png")));
    ASSERT_TRUE(
        Input::Choose(Input::Find<CSkinComboBox>(Input::Path(CHdrDlg::IDD, CHdrDlg::IDC_HIGH)),
            QStringLiteral("hdr-high.png")));
    ASSERT_TRUE(
        Input::Choose(Input::Find<CSkinComboBox>(Input::Path(CHdrDlg::IDD, CHdrDlg::IDC_SUITABLE)),
            QStringLiteral("hdr-suitable.png")));
    // Taken after the exposures are picked and before Print, so any new file can only come from
    // the HDR press.
    const std::set<std::filesystem::path> before = FilesIn(Folder());

    Step(QStringLiteral("Print: the layout opens with nothing to print"));
    ASSERT_TRUE(Input::Click(Control(CBrowseToolBarDlg::IDD, CBrowseToolBarDlg::IDC_PRINT)));
    QWidget* layout = Input::Find(QString::number(CPrintLayoutDlg::IDD));
    ASSERT_TRUE(layout != nullptr
        && WaitUntil(
            [layout] { return layout->isVisible(); }, QStringLiteral("the print layout to show")));
    QWidget* print = layoutButton(CPrintLayoutDlg::IDC_PRINT);
    // A disabled Print shows the layout starts empty; the same check at the end shows the result
    // was not added.
    ASSERT_TRUE(print != nullptr && !print->isEnabled());

    Step(QStringLiteral("press HDR: the result is shown, not added"));
    // The layout stands over the button: the keyboard reaches it, as it would a user's.
    ASSERT_TRUE(KeyboardBackToMainWindow());
    // Tab moves the focus to HDR and Space presses it, reaching the button under the layout the
    // way a keyboard user would.
    ASSERT_TRUE(Input::FocusWithTab(Control(CHdrDlg::IDD, CHdrDlg::IDC_HDR)));
    ASSERT_TRUE(Input::Key(Qt::Key_Space));
    std::filesystem::path result;
    // Any new .png counts, whatever its name; if several appear, the last one in FilesIn's order
    // is kept.
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (const std::filesystem::path& file : FilesIn(Folder()))
                if (!before.contains(file) && file.extension() == ".png")
                    result = file;
            return !result.empty();
        },
        QStringLiteral("the HDR result to be written")));
    ASSERT_TRUE(scenario::WaitForFile(result));
    // The layout stands over the middle of the picture area on an X server: the strip's
    // caption says what is shown.
    EXPECT_TRUE(scenario::WaitForText(
        Input::Find(Input::Path(CThumbnailStripDlg::IDD, CThumbnailStripDlg::IDC_CAPTION)),
        QStringLiteral(" %1%2").arg(
            LoadString(IDS_CURRENT_PICTURE), QString::fromStdString(result.filename().string()))));
    // Gives the program five rounds to react before the check, so a late addition to the layout
    // would be seen.
    for (int round = 0; round < 5; ++round)
        scenario::Round();
    EXPECT_FALSE(print->isEnabled()) << "the result went into the print layout";

    Step(QStringLiteral("Exit the print layout"));
    // Exit closes the layout, so it is not left over the main window for the suite's next
    // scenario.
    ASSERT_TRUE(Input::Click(layoutButton(CPrintLayoutDlg::IDC_EXIT)));
    EXPECT_TRUE(CloseImageSection(section));
}

TEST_F(ImageToolsScenario, FluorescenceChannelsAreTintedAndSummedIntoOnePicture)
{
    const QString section = LoadString(IDS_SECTION_FLUORESCENCE);
    // Image Processing is swapped for Fluorescence here and reopened at the end, leaving the page
    // with Image Processing open for the suite's other scenarios.
    ASSERT_TRUE(CloseImageSection(LoadString(IDS_SECTION_IMAGE_PROCESSING)));
    ASSERT_TRUE(OpenImageSection(section));
    auto* panel = Input::Find<CFluoCombineDlg>(QString::number(CFluoCombineDlg::IDD));
    ASSERT_NE(panel, nullptr);
    const auto button = [](int id) { return Control(CFluoCombineDlg::IDD, id); };
    // Clicks the panel at the centre of the numbered swatch's frame; swatches 0 and 1 give the red
    // and green the read-back checks.
    const auto clickSwatch = [panel](int swatch) {
        QWidget* frame = panel->Control(CFluoCombineDlg::IDC_SWATCH_FIRST + swatch);
        return frame != nullptr && Input::Click(panel, frame->geometry().center());
    };

    Step(QStringLiteral("open fluo-a.png and press Start"));
    ASSERT_TRUE(ClickThumbnail(QStringLiteral("fluo-a.png")));
    // Start opens the channel panes, and fluo-a.png, shown now, goes into the first one.
    ASSERT_TRUE(Input::Click(button(CFluoCombineDlg::IDC_START)));
    QWidget* panes = Input::Find(QString::number(CMultiViewDlg::IDD));
    ASSERT_NE(panes, nullptr);
    ASSERT_TRUE(WaitUntil(
        [panes] { return panes->isVisible(); }, QStringLiteral("the channel panes to show")));

    Step(QStringLiteral("click fluo-b.png: it goes into the second pane"));
    ASSERT_TRUE(ClickThumbnail(QStringLiteral("fluo-b.png")));
    // The second pane's Clear button enables once that pane holds a picture, which is the sign the
    // click was taken in.
    QWidget* clearSecond = button(CFluoCombineDlg::IDC_CLEAR_FIRST + 1);
    ASSERT_TRUE(WaitUntil([clearSecond] { return clearSecond->isEnabled(); },
        QStringLiteral("the second pane to hold a picture")));

    Step(QStringLiteral("tint the first pane red, the second green"));
    // For each pane: pick its position, pick the swatch, then Apply Color, in that order.
    ASSERT_TRUE(Input::Click(button(CFluoCombineDlg::IDC_POSITION_FIRST)));
    ASSERT_TRUE(clickSwatch(0));
    ASSERT_TRUE(Input::Click(button(CFluoCombineDlg::IDC_APPLY_COLOR)));
    ASSERT_TRUE(Input::Click(button(CFluoCombineDlg::IDC_POSITION_FIRST + 1)));
    ASSERT_TRUE(clickSwatch(1));
    ASSERT_TRUE(Input::Click(button(CFluoCombineDlg::IDC_APPLY_COLOR)));

    Step(QStringLiteral("press Combine All"));
    const std::filesystem::path result = Folder() / "combine.png";
    ASSERT_FALSE(std::filesystem::exists(result));
    ASSERT_TRUE(Input::Click(button(CFluoCombineDlg::IDC_COMBINE_ALL)));
    ASSERT_TRUE(scenario::WaitForFile(result));
    // Combine All writes the result and closes the channel panes.
    EXPECT_TRUE(WaitUntil(
        [panes] { return !panes->isVisible(); }, QStringLiteral("the channel panes to go")));

    Step(QStringLiteral("read combine.png back: red where A was lit, green where B was"));
    const QImage read = ReadBack(result);
    ASSERT_EQ(read.size(), kSmall) << result;
    const int w = kSmall.width();
    const int h = kSmall.height();
    // For 64 x 48 the checks fall at (16, 12), (48, 12), (16, 36) and (48, 36). A is lit in the
    // top half and B at x >= 32, so the expected colours are red 200, both (200, 160, 0), black,
    // and green 160.
    EXPECT_EQ(read.pixel(w / 4, h / 4), qRgb(kChannelA, 0, 0)) << "top left";
    EXPECT_EQ(read.pixel(3 * w / 4, h / 4), qRgb(kChannelA, kChannelB, 0)) << "top right";
    EXPECT_EQ(read.pixel(w / 4, 3 * h / 4), qRgb(0, 0, 0)) << "bottom left";
    EXPECT_EQ(read.pixel(3 * w / 4, 3 * h / 4), qRgb(0, kChannelB, 0)) << "bottom right";
    EXPECT_TRUE(CloseImageSection(section));
    EXPECT_TRUE(OpenImageSection(LoadString(IDS_SECTION_IMAGE_PROCESSING)));
}

TEST_F(ImageToolsScenario, CombiningGreyGifChannelsTellsOfTheTrueColourGifOnTheUiThread)
{
    const QString section = LoadString(IDS_SECTION_FLUORESCENCE);
    ASSERT_TRUE(CloseImageSection(LoadString(IDS_SECTION_IMAGE_PROCESSING)));
    ASSERT_TRUE(OpenImageSection(section));
    const auto button = [](int id) { return Control(CFluoCombineDlg::IDD, id); };

    Step(QStringLiteral("open grey-c.gif, press Start, click grey-d.gif"));
    ASSERT_TRUE(ClickThumbnail(QStringLiteral("grey-c.gif")));
    ASSERT_TRUE(Input::Click(button(CFluoCombineDlg::IDC_START)));
    ASSERT_TRUE(ClickThumbnail(QStringLiteral("grey-d.gif")));
    QWidget* clearSecond = button(CFluoCombineDlg::IDC_CLEAR_FIRST + 1);
    ASSERT_TRUE(WaitUntil([clearSecond] { return clearSecond->isEnabled(); },
        QStringLiteral("the second pane to hold a picture")));

    Step(QStringLiteral("press Combine All: the true-colour GIF notice, answered OK"));
    // The handler is set before the click that raises the notice; it passes only if the box's text
    // starts as given and its OK button is clicked.
    TheProgram().Answers().Expect(QStringLiteral("the true-colour GIF notice"), [](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        return box != nullptr
            && box->text().startsWith(
                QStringLiteral("The image will be saved as a true color GIF!"))
            && Input::Click(box->button(QMessageBox::Ok));
    });
    const std::filesystem::path result = Folder() / "combine.gif";
    ASSERT_FALSE(std::filesystem::exists(result));
    ASSERT_TRUE(Input::Click(button(CFluoCombineDlg::IDC_COMBINE_ALL)));
    // The notice must be answered before the file is awaited, as the answer comes before the GIF
    // is written.
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
    ASSERT_TRUE(scenario::WaitForFile(result));

    Step(QStringLiteral("read combine.gif back: the sum of the two greys"));
    const QImage read = ReadBack(result);
    ASSERT_EQ(read.size(), kSmall) << result;
    // At (16, 24) the sum is 100 + 60 = 160, and at (48, 24) it is 30 + 60 = 90, as equal greys.
    EXPECT_EQ(read.pixel(kSmall.width() / 4, kSmall.height() / 2), qRgb(160, 160, 160));
    EXPECT_EQ(read.pixel(3 * kSmall.width() / 4, kSmall.height() / 2), qRgb(90, 90, 90));
    EXPECT_TRUE(CloseImageSection(section));
    EXPECT_TRUE(OpenImageSection(LoadString(IDS_SECTION_IMAGE_PROCESSING)));
}

TEST_F(ImageToolsScenario, NoToolThatOpensItsResultStartsWhileChannelsAreCombined)
{
    const std::filesystem::path folder = Folder();
    const QString fluorescence = LoadString(IDS_SECTION_FLUORESCENCE);
    const QString processing = LoadString(IDS_SECTION_IMAGE_PROCESSING);
    const QString hdr = LoadString(IDS_SECTION_HDR_IMAGE);
    const QString label = LoadString(IDS_SECTION_LABEL);
    QWidget* caption = Control(CThumbnailStripDlg::IDD, CThumbnailStripDlg::IDC_CAPTION);
    QWidget* panes = Input::Find(QString::number(CMultiViewDlg::IDD));
    ASSERT_TRUE(caption != nullptr && panes != nullptr);
    // Chooses the three exposures on the HDR panel; && stops at the first picker that fails and
    // returns false.
    const auto pickExposures = [] {
        const auto picker
            = [](int id) { return Input::Find<CSkinComboBox>(Input::Path(CHdrDlg::IDD, id)); };
        return Input::Choose(picker(CHdrDlg::IDC_LOW), QStringLiteral("hdr-low.png"))
            && Input::Choose(picker(CHdrDlg::IDC_HIGH), QStringLiteral("hdr-high.png"))
            && Input::Choose(picker(CHdrDlg::IDC_SUITABLE), QStringLiteral("hdr-suitable.png"));
    };

    Step(QStringLiteral("open fluo-a.png and press Start"));
    ASSERT_TRUE(CloseImageSection(processing));
    ASSERT_TRUE(OpenImageSection(fluorescence));
    ASSERT_TRUE(ClickThumbnail(QStringLiteral("fluo-a.png")));
    // The caption is a space, the current-picture label, then the file name; waiting for it shows
    // fluo-a.png is open before Start.
    const QString shown = QStringLiteral(" %1fluo-a.png").arg(LoadString(IDS_CURRENT_PICTURE));
    ASSERT_TRUE(scenario::WaitForText(caption, shown));
    ASSERT_TRUE(Input::Click(Control(CFluoCombineDlg::IDD, CFluoCombineDlg::IDC_START)));
    ASSERT_TRUE(WaitUntil(
        [panes] { return panes->isVisible(); }, QStringLiteral("the channel panes to show")));
    // Closing the section leaves the combination running: the panes stay up while the tools are
    // tried.
    ASSERT_TRUE(CloseImageSection(fluorescence));
    const std::set<std::filesystem::path> before = FilesIn(folder);
    // The view shows the channel panes: the strip frames and names no single picture.
    const QString framed = FramedName();
    // An empty framed name shows the strip frames no picture while the panes are shown.
    ASSERT_EQ(framed.toStdString(), "");
    // The caption's text as it is during the combination, which each refused press must leave
    // unchanged.
    const QString during = scenario::ShownText(caption);

    // Each press is answered by the refusal alone: no file dialog, no tool's dialog, no
    // file, and the strip still names what it named.
    const auto refused = [&](const QString& tool, int panel, int id) {
        Step(QStringLiteral("press %1: refused, the combination is not complete").arg(tool));
        // The refusal box is expected before each press; if none comes, the expectation is dropped
        // so it cannot answer a box meant for the next press.
        TheProgram().Answers().ExpectMessageBox(
            LoadString(IDS_FLUO_SYNTHESIS_INCOMPLETE), QMessageBox::Ok);
        EXPECT_TRUE(Input::Click(Control(panel, id)));
        if (!TheProgram().Answers().WaitAnswered())
            TheProgram().Answers().DropUnanswered();
        // Ten rounds give any late dialog, file or caption change time to show before the checks.
        for (int round = 0; round < 10; ++round)
            scenario::Round();
        EXPECT_EQ(FilesIn(folder), before) << tool.toStdString() << " wrote a file";
        EXPECT_EQ(scenario::ShownText(caption).toStdString(), during.toStdString())
            << "after " << tool.toStdString();
        EXPECT_EQ(FramedName().toStdString(), framed.toStdString())
            << "after " << tool.toStdString();
        EXPECT_TRUE(panes->isVisible()) << "after " << tool.toStdString();
    };
    ASSERT_TRUE(OpenImageSection(processing));
    refused(QStringLiteral("Stitching"), CImageAdjustDlg::IDD, CImageAdjustDlg::IDC_STITCHING);
    refused(QStringLiteral("Extend DoF"), CImageAdjustDlg::IDD, CImageAdjustDlg::IDC_EXTEND_DOF);
    ASSERT_TRUE(CloseImageSection(processing));
    ASSERT_TRUE(OpenImageSection(hdr));
    // The exposures are picked so HDR could run; the refusal then comes from the running
    // combination and not from empty pickers.
    ASSERT_TRUE(pickExposures());
    refused(QStringLiteral("HDR"), CHdrDlg::IDD, CHdrDlg::IDC_HDR);
    ASSERT_TRUE(CloseImageSection(hdr));
    ASSERT_TRUE(OpenImageSection(label));
    refused(QStringLiteral("the label's Save"), CImageLabelDlg::IDD, CImageLabelDlg::IDC_SAVE);
    ASSERT_TRUE(CloseImageSection(label));
    // Save As is on the browse toolbar, so no Image section needs to be open.
    refused(QStringLiteral("Save As"), CBrowseToolBarDlg::IDD, CBrowseToolBarDlg::IDC_SAVE_AS);

    Step(QStringLiteral("Close All ends the combination"));
    ASSERT_TRUE(OpenImageSection(fluorescence));
    // Close All ends the combination; the panes going is the sign.
    ASSERT_TRUE(Input::Click(Control(CFluoCombineDlg::IDD, CFluoCombineDlg::IDC_CLOSE_ALL)));
    ASSERT_TRUE(WaitUntil(
        [panes] { return !panes->isVisible(); }, QStringLiteral("the channel panes to go")));
    ASSERT_TRUE(CloseImageSection(fluorescence));

    Step(QStringLiteral("press HDR again: its result is written, shown and named"));
    ASSERT_TRUE(OpenImageSection(hdr));
    ASSERT_TRUE(pickExposures());
    // A fresh snapshot, so files from earlier in the scenario are not mistaken for this result.
    const std::set<std::filesystem::path> beforeHdr = FilesIn(folder);
    ASSERT_TRUE(Input::Click(Control(CHdrDlg::IDD, CHdrDlg::IDC_HDR)));
    std::filesystem::path result;
    ASSERT_TRUE(WaitUntil(
        [&] {
            // Matched by prefix, not by the exact name, as the folder may already hold an
            // hdr_image.png from the suite's other HDR presses.
            result = NewFileNamed(folder, beforeHdr, "hdr_image");
            return !result.empty();
        },
        QStringLiteral("the HDR result to be written")));
    ASSERT_TRUE(scenario::WaitForFile(result));
    const QString name = QString::fromStdString(result.filename().string());
    EXPECT_TRUE(scenario::WaitForText(
        caption, QStringLiteral(" %1%2").arg(LoadString(IDS_CURRENT_PICTURE), name)));
    const QImage read = ReadBack(result);
    ASSERT_FALSE(read.isNull()) << result;
    // The result's first pixel, over all 3 072 pixels, must show: the tool opens its result again
    // once the combination is over.
    EXPECT_TRUE(
        WaitForColourShown(PictureArea(), read.pixel(0, 0), kSmall.width() * kSmall.height(),
            QStringLiteral("the result to show in the picture area")));
    EXPECT_TRUE(CloseImageSection(hdr));
    EXPECT_TRUE(OpenImageSection(processing));
}

// A sharp scene and two pictures of it each sharp in one half only.
struct FocusStack
{
    // The whole 96 x 72 scene, in focus everywhere; the detail of the fused result is measured
    // against it.
    cv::Mat sharp;
    cv::Mat near; // sharp on the left
    cv::Mat far; // sharp on the right
};

// The scene is blurred with sigma 3; Size(0, 0) lets OpenCV size the kernel from sigma. Each
// half-picture is a separate clone of the blur, with the sharp columns 0 to 47 or 48 to 95 copied
// in. Without the clones, near and far would share one buffer and the second copy would overwrite
// the first.
FocusStack MakeFocusStack()
{
    FocusStack stack;
    stack.sharp = synthetic::MakeScene(synthetic::Scene::Shapes, cv::Size(96, 72), 7);
    cv::Mat blurred;
    cv::GaussianBlur(stack.sharp, blurred, cv::Size(0, 0), 3.0);
    const cv::Rect left(0, 0, 48, 72);
    const cv::Rect right(48, 0, 48, 72);
    stack.near = blurred.clone();
    stack.sharp(left).copyTo(stack.near(left));
    stack.far = blurred.clone();
    stack.sharp(right).copyTo(stack.far(right));
    return stack;
}

// How much fine detail a part of a picture holds: the mean magnitude of its grey Laplacian.
double Detail(const cv::Mat& picture, const cv::Rect& part)
{
    cv::Mat grey;
    cv::Mat laplacian;
    // The part is made grey as BGR, OpenCV's channel order. The Laplacian is taken in 32-bit float
    // so negative responses are kept until the abs.
    cv::cvtColor(picture(part), grey, cv::COLOR_BGR2GRAY);
    cv::Laplacian(grey, laplacian, CV_32F);
    return cv::mean(cv::abs(laplacian))[0];
}

TEST_F(ImageToolsScenario, DepthOfFieldFusesAFocusStackSharpEverywhere)
{
    const FocusStack stack = MakeFocusStack();
    const std::filesystem::path folder = Folder();
    // Written into the capture folder, so the depth-of-field dialog lists them.
    ASSERT_TRUE(cv::imwrite((folder / "dof-near.png").string(), stack.near));
    ASSERT_TRUE(cv::imwrite((folder / "dof-far.png").string(), stack.far));
    ASSERT_TRUE(OpenImageSection(LoadString(IDS_SECTION_IMAGE_PROCESSING)));
    const std::set<std::filesystem::path> before = FilesIn(folder);

    Step(QStringLiteral("Extend DoF: choose the two pictures and press Fusion"));
    // Runs inside the modal dialog. It returns true only when it chose both pictures, the fusion
    // wrote its file and Cancel closed the dialog; any false return leaves WaitAnswered to fail.
    TheProgram().Answers().Expect(
        QStringLiteral("the depth-of-field dialog"), [folder, &before](QWidget& dialog) {
            const auto control
                = [](int id) { return Input::Find(Input::Path(CExtendDofDlg::IDD, id)); };
            auto* list = dynamic_cast<QListWidget*>(control(CExtendDofDlg::IDC_FOLDER_LIST));
            auto* chosen = dynamic_cast<QListWidget*>(control(CExtendDofDlg::IDC_CHOSEN_LIST));
            // Any other modal, or a dialog without both lists, is not this one and is not touched.
            if (dialog.objectName() != QString::number(CExtendDofDlg::IDD) || list == nullptr
                || chosen == nullptr)
                return false;
            const auto itemAt = [list](const QString& name) {
                const auto found = list->findItems(name, Qt::MatchExactly);
                // (-1, -1) stands for a name the list does not hold; the check below reads it from
                // x.
                return found.isEmpty() ? QPoint(-1, -1)
                                       : list->visualItemRect(found.front()).center();
            };
            const QPoint near = itemAt(QStringLiteral("dof-near.png"));
            const QPoint far = itemAt(QStringLiteral("dof-far.png"));
            if (near.x() < 0 || far.x() < 0) {
                ADD_FAILURE() << "the dialog does not list the focus stack";
                return false;
            }
            // A plain click then a Ctrl-click selects both pictures before Add moves them to the
            // chosen list.
            if (!Input::Click(list->viewport(), near)
                || !Input::Click(list->viewport(), far, Qt::LeftButton, Qt::ControlModifier)
                || !Input::Click(control(CExtendDofDlg::IDC_ADD)))
                return false;
            if (!WaitUntil([chosen] { return chosen->count() == 2; },
                    QStringLiteral("both pictures to be chosen")))
                return false;
            QWidget* fusion = control(CExtendDofDlg::IDC_FUSION);
            if (!Input::Click(fusion))
                return false;
            const bool fused = WaitUntil(
                [&] {
                    // Fusion is enabled again and an EDoF_ file exists: the run has finished and
                    // written.
                    return fusion->isEnabled() && !NewFileNamed(folder, before, "EDoF_").empty();
                },
                QStringLiteral("the fusion to write its EDoF_ file"));
            // Cancel is pressed even when the fusion timed out, so the dialog is not left open;
            // the result still reports the timeout.
            return Input::Click(control(IDCANCEL)) && fused;
        });
    ASSERT_TRUE(Input::Click(Control(CImageAdjustDlg::IDD, CImageAdjustDlg::IDC_EXTEND_DOF)));
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());

    Step(QStringLiteral("read the EDoF_ file back: sharp in both halves"));
    const std::filesystem::path result = NewFileNamed(folder, before, "EDoF_");
    ASSERT_FALSE(result.empty());
    // The fused result is saved as JPEG; the detail margins below leave room for its compression.
    EXPECT_EQ(result.extension(), ".jpg");
    const cv::Mat fused = cv::imread(result.string(), cv::IMREAD_COLOR);
    ASSERT_EQ(fused.size(), stack.sharp.size()) << result;
    // Away from the seam, each half as detailed as the picture sharp there, far more than
    // the one blurred there.
    const cv::Rect left(4, 4, 36, 64);
    const cv::Rect right(56, 4, 36, 64);
    // For a 96-wide picture, these parts span columns 4 to 40 and 56 to 92, eight columns clear of
    // the seam at 48. In each, the fused detail must exceed twice the detail of the picture
    // blurred there.
    EXPECT_GT(Detail(fused, left), 2 * Detail(stack.far, left)) << result;
    EXPECT_GT(Detail(fused, right), 2 * Detail(stack.near, right)) << result;
}

// Where `part` lies in `picture` (the best match of its pixels), and how far the pixels there
// are from it: the mean difference of their samples.
struct PlaceFound
{
    // The top-left corner of the best match in the picture.
    cv::Point at;
    // 255 is the largest mean difference 8-bit samples can have, so a part that could not be
    // placed reads as not found.
    double difference = 255.0;
};

PlaceFound FindIn(const cv::Mat& picture, const cv::Mat& part)
{
    // A part larger than the picture cannot be matched; the default, 255, fails any closeness
    // check.
    if (picture.cols < part.cols || picture.rows < part.rows)
        return {};
    cv::Mat score;
    // With TM_SQDIFF the best match is the smallest score, so the minimum's location is taken.
    cv::matchTemplate(picture, part, score, cv::TM_SQDIFF);
    PlaceFound place;
    cv::minMaxLoc(score, nullptr, nullptr, &place.at, nullptr);
    cv::Mat difference;
    cv::absdiff(picture(cv::Rect(place.at, part.size())), part, difference);
    const cv::Scalar means = cv::mean(difference);
    // The three channel means are averaged, so this expects three-channel pictures, as both
    // callers pass.
    place.difference = (means[0] + means[1] + means[2]) / 3.0;
    return place;
}

TEST_F(ImageToolsScenario, StitchingJoinsTwoOverlappingTilesIntoOneWiderPicture)
{
    const std::filesystem::path folder = Folder();
    // A 400 x 200 scene split into two 260-wide tiles: columns 0 to 259 and 140 to 399,
    // overlapping in columns 140 to 259.
    const cv::Mat scene = synthetic::MakeScene(synthetic::Scene::Shapes, cv::Size(400, 200), 11);
    constexpr int kTileWidth = 260;
    ASSERT_TRUE(
        cv::imwrite((folder / "stitch-1.png").string(), scene(cv::Rect(0, 0, kTileWidth, 200))));
    ASSERT_TRUE(cv::imwrite(
        (folder / "stitch-2.png").string(), scene(cv::Rect(400 - kTileWidth, 0, kTileWidth, 200))));
    ASSERT_TRUE(OpenImageSection(LoadString(IDS_SECTION_IMAGE_PROCESSING)));

    Step(QStringLiteral("press Stitching and pick the two tiles"));
    TheProgram().Answers().ExpectFileDialogFiles(
        Text(folder), {QStringLiteral("stitch-1.png"), QStringLiteral("stitch-2.png")});
    ASSERT_TRUE(Input::Click(Control(CImageAdjustDlg::IDD, CImageAdjustDlg::IDC_STITCHING)));
    ASSERT_TRUE(TheProgram().Answers().WaitAnswered());

    Step(QStringLiteral("the progress window says it is done; press OK"));
    QWidget* state
        = Input::Find(Input::Path(CStitchProgressDlg::IDD, CStitchProgressDlg::IDC_STATE));
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(scenario::WaitForText(state, LoadString(IDS_STITCH_SUCCESS)));
    ASSERT_TRUE(Input::Click(Input::Find(Input::Path(CStitchProgressDlg::IDD, IDOK))));

    Step(QStringLiteral("read the result back: wider than a tile"));
    const std::filesystem::path result
        = folder / (LoadString(IDS_STITCH_IMAGE).toStdString() + ".png");
    ASSERT_TRUE(scenario::WaitForFile(result));
    // Converted to BGR888 so its channel order matches the OpenCV scene the parts are cut from.
    QImage read = QImage(Text(result)).convertToFormat(QImage::Format_BGR888);
    // Wider than 360 pixels: at least 100 columns more than one tile, so both tiles' columns are
    // in it.
    ASSERT_GT(read.width(), kTileWidth + 100) << result;
    ASSERT_GE(read.height(), 190) << result;

    Step(QStringLiteral("the scene's parts lie in it side by side, each with the tiles' pixels"));
    // What only the first tile holds, what both hold and what only the second holds, less a
    // margin the stitcher may crop.
    const cv::Mat joined(read.height(), read.width(), CV_8UC3, read.bits(), read.bytesPerLine());
    const int overlapStart = 400 - kTileWidth;
    // With overlapStart = 140: columns 4 to 136 from the first tile only, 144 to 256 from both,
    // and 264 to 396 from the second only. Each span keeps four columns from its edges, over rows
    // 10 to 190.
    const cv::Rect parts[] = {{4, 10, overlapStart - 8, 180},
        {overlapStart + 4, 10, kTileWidth - overlapStart - 8, 180},
        {kTileWidth + 4, 10, 400 - kTileWidth - 8, 180}};
    std::vector<cv::Point> found;
    for (const cv::Rect& part : parts) {
        const PlaceFound place = FindIn(joined, scene(part));
        EXPECT_LT(place.difference, 3.0)
            << "scene columns " << part.x << " to " << part.br().x << " are not in " << result;
        // Where the scene's origin would lie in the result, judging by this part; the three parts
        // agree only if they sit as they do in the scene.
        found.push_back(place.at - part.tl());
    }
    // Each part where the scene puts it beside the others.
    for (const cv::Point& origin : found)
        EXPECT_LE(cv::norm(origin - found.front()), 1.0)
            << "a part of the scene lies " << origin.x - found.front().x << ", "
            << origin.y - found.front().y << " pixels from where the others put it";
}

// ---------------------------------------------------------------- closing the main window

// Each scenario ends its program through the caption bar's close button, and then starts
// it anew.
class CloseScenario : public scenario::ScenarioSuite
{
protected:
    // The program is started before the base SetUp, once for each scenario, because each one
    // closes the program it used.
    void SetUp() override
    {
        StartProgram({.cameras = "colour"});
        ScenarioSuite::SetUp();
    }

    // Two overlapping tiles in a folder of the scenario's own, where the result goes.
    static std::filesystem::path TileFolder()
    {
        // A folder named after the running scenario under Home(), apart from the capture folder,
        // so the scenarios do not see each other's files.
        return Home() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }

    // The stitch result goes beside the tiles, named from the IDS_STITCH_IMAGE string plus .png.
    static std::filesystem::path Result()
    {
        return TileFolder() / (LoadString(IDS_STITCH_IMAGE).toStdString() + ".png");
    }

    // Writes the tiles, and on the Image tab presses Stitching and picks them.
    static void StartStitching()
    {
        // Same scene, seed and tile geometry as the stitching scenario above. Its ASSERTs return
        // only from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
        const std::filesystem::path folder = TileFolder();
        const cv::Mat scene
            = synthetic::MakeScene(synthetic::Scene::Shapes, cv::Size(400, 200), 11);
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(cv::imwrite((folder / "tile-1.png").string(), scene(cv::Rect(0, 0, 260, 200))));
        ASSERT_TRUE(
            cv::imwrite((folder / "tile-2.png").string(), scene(cv::Rect(140, 0, 260, 200))));
        Step(QStringLiteral("go to the Image tab"));
        ASSERT_TRUE(ClickTab(IManageView::kImageTab));
        ASSERT_TRUE(OpenImageSection(LoadString(IDS_SECTION_IMAGE_PROCESSING)));

        Step(QStringLiteral("press Stitching and pick the two tiles"));
        // The file dialog's answer is set before the click that opens it.
        TheProgram().Answers().ExpectFileDialogFiles(
            Text(folder), {QStringLiteral("tile-1.png"), QStringLiteral("tile-2.png")});
        ASSERT_TRUE(Input::Click(
            Input::Find(Input::Path(CImageAdjustDlg::IDD, CImageAdjustDlg::IDC_STITCHING))));
        ASSERT_TRUE(TheProgram().Answers().WaitAnswered());
    }

    static QWidget* ProgressState()
    {
        return Input::Find(Input::Path(CStitchProgressDlg::IDD, CStitchProgressDlg::IDC_STATE));
    }

    // What the tile folder holds besides the tiles, sorted: results, and any temporary file.
    static std::vector<std::string> BesideTheTiles()
    {
        std::vector<std::string> names;
        // Directory order is unspecified, so the names are sorted before they are compared.
        for (const auto& entry : std::filesystem::directory_iterator(TileFolder())) {
            const std::string name = entry.path().filename().string();
            if (name != "tile-1.png" && name != "tile-2.png")
                names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Keeps the stitcher before its first tile until released, or until its job's cancel
    // is raised; then it goes on, and its own work decides what the cancel stops.
    struct Held
    {
        // The hold is on from construction and off at destruction, so it is released even when a
        // scenario fails early.
        Held() { zqStitchHoldForTest(true); }
        ~Held() { zqStitchHoldForTest(false); }
    };

    [[nodiscard]] static bool WaitForTheStitcherHeld()
    {
        // Exactly one stitch call is held: the job has started and is waiting before its first
        // tile.
        return WaitUntil(
            [] { return zqStitchCallsHeldForTest() == 1; }, QStringLiteral("the stitcher at work"));
    }
};

// A crash in the middle of a long stitch leaves whatever carries the result's name by
// then: nothing may, before the whole result does.
TEST_F(CloseScenario, AStitchPutsNothingUnderTheResultsNameBeforeTheWholeResult)
{
    // Held in an optional so it is on before stitching starts and can be released mid-scenario
    // with reset().
    std::optional<Held> held(std::in_place);
    ASSERT_NO_FATAL_FAILURE(StartStitching());

    Step(QStringLiteral("while the stitcher works, no file carries the result's name"));
    ASSERT_TRUE(WaitForTheStitcherHeld());
    // While the stitch is held, nothing besides the tiles exists: no result and no temporary.
    EXPECT_EQ(BesideTheTiles(), std::vector<std::string> {});

    Step(QStringLiteral("let it finish: the result is whole, and alone"));
    // Releasing the hold lets the stitch go on to finish.
    held.reset();
    QWidget* state = ProgressState();
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(scenario::WaitForText(state, LoadString(IDS_STITCH_SUCCESS)));
    const QImage result(Text(Result()));
    EXPECT_GT(result.width(), 260) << Result();
    // After success, only the result lies beside the tiles; any temporary is gone.
    EXPECT_EQ(BesideTheTiles(), std::vector<std::string> {Result().filename().string()});
    ASSERT_TRUE(Input::Click(Input::Find(Input::Path(CStitchProgressDlg::IDD, IDOK))));
}

// A run killed at a stitch's final rename leaves the result's marked temporary beside the
// tiles, outside the capture folder. The next start clears it: the stitch noted its folder
// before it wrote there. Another program's file of the same shape stays.
TEST_F(CloseScenario, AStitchsTemporaryLeftBesideTheTilesIsClearedAtTheNextStart)
{
    ASSERT_NO_FATAL_FAILURE(StartStitching());
    Step(QStringLiteral("let the stitch finish, and press OK"));
    QWidget* state = ProgressState();
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(scenario::WaitForText(state, LoadString(IDS_STITCH_SUCCESS)));
    ASSERT_TRUE(Input::Click(Input::Find(Input::Path(CStitchProgressDlg::IDD, IDOK))));

    Step(QStringLiteral("leave an hour-old temporary of the result's, as a kill at its rename "
                        "would, and another program's file of the same shape"));
    const std::string result = Result().filename().string();
    // The program's temporary carries its marker between the result's name and the .tmp; the other
    // file has the same shape without it.
    const std::filesystem::path own
        = TileFolder() / ("." + result + ".quillmoor-0123456789abcdef.tmp");
    const std::filesystem::path other = TileFolder() / ("." + result + ".0123456789abcdef.tmp");
    for (const std::filesystem::path& file : {own, other}) {
        // The stream is a temporary, so the file is written and closed before its time is set.
        std::ofstream(file) << "half a stitch";
        // Backdated an hour, so both look left by an earlier run rather than just written.
        std::filesystem::last_write_time(
            file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    }

    // Closing and starting again runs the start-up pass that should remove the marked temporary.
    ASSERT_NO_FATAL_FAILURE(CloseAndStartAgain({.cameras = "colour"}));
    Step(QStringLiteral("the program's temporary is gone, the other program's file stays"));
    EXPECT_EQ(BesideTheTiles(), (std::vector<std::string> {other.filename().string(), result}));
}

// The stitch has finished and its result is on disk, but the progress window's OK is never
// pressed; the close must still end the program, which CloseAndStartAgain asserts.
TEST_F(CloseScenario, ClosingTheMainWindowWithAFinishedStitchUnansweredEndsTheProgram)
{
    ASSERT_NO_FATAL_FAILURE(StartStitching());

    Step(QStringLiteral("the progress window says it is done; leave its OK unpressed"));
    QWidget* state = ProgressState();
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(scenario::WaitForText(state, LoadString(IDS_STITCH_SUCCESS)));
    ASSERT_TRUE(scenario::WaitForFile(Result()));

    ASSERT_NO_FATAL_FAILURE(CloseAndStartAgain({.cameras = "colour"}));
}

TEST_F(CloseScenario, ClosingTheMainWindowWhileAStitchRunsEndsTheProgramAndTheJob)
{
    // The stitcher waits before its first tile until the close raises its job's cancel, and
    // then goes on into the tiles: only its own work can stop it there.
    const Held held;
    ASSERT_NO_FATAL_FAILURE(StartStitching());

    Step(QStringLiteral("the progress window shows the job running"));
    QWidget* state = ProgressState();
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(WaitUntil(
        [state] { return state->isVisible(); }, QStringLiteral("the progress window to show")));
    // While the stitcher is held, the progress window shows the waiting text.
    EXPECT_EQ(scenario::ShownText(state), LoadString(IDS_STITCH_WAITING));
    ASSERT_TRUE(WaitForTheStitcherHeld());

    // The hold is still on when the window closes: the close's cancel alone lets the stitcher move
    // on.
    ASSERT_NO_FATAL_FAILURE(CloseAndStartAgain({.cameras = "colour"}));
    Step(QStringLiteral("the cancelled job left no result, and no temporary file"));
    // The cancelled job left nothing beside the tiles: no result and no temporary.
    EXPECT_EQ(BesideTheTiles(), std::vector<std::string> {});
}

} // namespace
