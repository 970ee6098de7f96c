// The histogram, levels and black-level panel against the simulated camera manager: the
// marker and typed levels with their scales, automatic levels on refresh, the channel
// list, enabling, black level, the capture mode, and the histogram drawing.
#include "camera/HistogramDlg.h"
#include "CameraPanelsFixture.h"

#include "controls/LevelsSliderWnd.h"
#include "controls/SkinButton.h"
#include "controls/SkinComboBox.h"
#include "controls/SkinSlider.h"

#include <QDir>

#include <memory>
#include <set>

namespace {

using HistogramDlg = CHistogramDlg;

// Fixture for the histogram panel. Start picks a camera with auto exposure off and the resolution
// locked, then selects the last resolution for preview. Make builds the panel and runs its enable,
// load and camera-state refreshes before clearing the log.
class HistogramDlgTest : public CameraPanelsTest
{
protected:
    void Start(const std::string& key)
    {
        UseCamera(key, true);
        VlxCameraSetAeState(0);
        VlxCameraSetResLockState(1);
        int count = 0;
        // The callback runs once for each name it is given, so count − 1 is the index of the last
        // one.
        VlxCameraRegisterpixel([&](const std::string&) { ++count; }, 1);
        VlxCameraSetResPreview(count - 1);
    }
    void Make()
    {
        panel = std::make_unique<HistogramDlg>(services, &host);
        // Enable state, values and camera state are loaded in the same order for every test, so
        // each one starts from a fully refreshed panel.
        panel->UpdateEnableState();
        panel->LoadValues();
        panel->UpdateCameraState();
        Clear();
    }
    void TearDown() override
    {
        // The panel goes first, while the services and camera it uses still exist.
        panel.reset();
        CameraPanelsTest::TearDown();
    }
    // The manager's levels of the channel it shows: low, high, gamma (mid + 50).
    std::tuple<int, int, int> Levels() const
    {
        const CameraMgrParameter record = ManagerRecord();
        // Mono cameras show channel 3, the entry listed as Gray.
        const int c = record.showChannel;
        return {record.levelsLow[c], record.levelsHigh[c], record.levelsGamma[c]};
    }
    bool Enabled(int id) const { return panel->Control(id)->isEnabled(); }

    std::unique_ptr<HistogramDlg> panel;
};

TEST_F(HistogramDlgTest, DraggedMarkersSendLevelsAndGammaOnTheManagersScale)
{
    Start("mono");
    Make();
    struct Case
    {
        int low, high, mid;
        int sentLow, sentHigh, sentGamma;
    };
    const std::vector<Case> cases {
        {0, 188, 94, 0, 255, 100}, {0, 188, 188, 0, 255, 150}, {0, 188, 0, 0, 255, 50},
        {47, 141, 94, 64, 191, 100},
        {60, 60, 94, 80, 81, 100}, // markers together: never an empty span
    };
    for (const Case& c : cases) {
        panel->Levels().SetLowHigh(c.low, c.high);
        panel->Levels().SetMid(c.mid);
        panel->OnLevelsChanged(HistogramDlg::IDC_LEVELS, 0);
        EXPECT_EQ(Levels(), std::make_tuple(c.sentLow, c.sentHigh, c.sentGamma))
            << c.low << " " << c.high << " " << c.mid;
        EXPECT_EQ(panel->Text(HistogramDlg::IDC_LOW), QString::number(c.sentLow));
        EXPECT_EQ(panel->Text(HistogramDlg::IDC_HIGH), QString::number(c.sentHigh));
        // The gamma field shows the sent gamma less 50, so a centred mid shows 50.
        EXPECT_EQ(panel->Text(HistogramDlg::IDC_GAMMA), QString::number(c.sentGamma - 50));
    }
}

// Typed levels move the markers and are sent as typed. Typed gamma 0 and 100 put the mid marker at
// 0 and 188 and send 50 and 150. A reversed pair ends with low one below high: 200 over 100 sends
// 99 and 100.
TEST_F(HistogramDlgTest, ApplyPlacesTypedLevelsAndSendsThem)
{
    Start("mono");
    Make();
    struct Case
    {
        const char *low, *high, *gamma;
        int lowMarker, highMarker, mid;
        int sentLow, sentHigh, sentGamma;
    };
    const std::vector<Case> cases {
        {"0", "255", "50", 0, 188, 94, 0, 255, 100}, {"0", "128", "50", 0, 94, 94, 0, 128, 100},
        {"100", "200", "0", 73, 148, 0, 100, 200, 50},
        {"200", "100", "100", 72, 73, 188, 99, 100, 150}, // reversed: low moves below high
    };
    for (const Case& c : cases) {
        panel->SetText(HistogramDlg::IDC_LOW, QString::fromLatin1(c.low));
        panel->SetText(HistogramDlg::IDC_HIGH, QString::fromLatin1(c.high));
        panel->SetText(HistogramDlg::IDC_GAMMA, QString::fromLatin1(c.gamma));
        panel->OnApply();
        EXPECT_EQ(panel->Levels().GetLow(), c.lowMarker) << c.low << "-" << c.high;
        EXPECT_EQ(panel->Levels().GetHigh(), c.highMarker) << c.low << "-" << c.high;
        EXPECT_EQ(panel->Levels().GetMid(), c.mid) << c.gamma;
        EXPECT_EQ(Levels(), std::make_tuple(c.sentLow, c.sentHigh, c.sentGamma));
    }
    // Default gives the full range back, the mid marker centred.
    panel->OnDefault();
    EXPECT_EQ(Levels(), std::make_tuple(0, 255, 100));
    // Default puts the high marker at 187, while typing 255 above put it at 188.
    EXPECT_EQ(panel->Levels().GetHigh(), 187);
    EXPECT_EQ(panel->Levels().GetMid(), 94);
    EXPECT_EQ(panel->Text(HistogramDlg::IDC_GAMMA), QStringLiteral("50"));
}

// Without auto levels, a refresh only repaints: the repaint count rises by one and the markers
// stay at 20 and 120.
TEST_F(HistogramDlgTest, ARefreshMovesTheMarkersOnlyWithAutoLevels)
{
    Start("mono");
    Make();
    panel->Levels().SetLowHigh(20, 120);
    const int repaints = panel->HistogramRepaints();
    panel->OnHistogramRefresh(0, 0);
    EXPECT_EQ(panel->Levels().GetLow(), 20);
    EXPECT_EQ(panel->Levels().GetHigh(), 120);
    EXPECT_EQ(panel->HistogramRepaints(), repaints + 1);

    // Auto levels: the camera's levels come back on the next refresh; a manager high of
    // 255 lands on marker 187.
    panel->Button(HistogramDlg::IDC_AUTO).SetCheck(1);
    panel->OnAuto();
    // Index 3 is the Gray channel that the mono camera shows.
    EXPECT_EQ(ManagerRecord().levelsAuto[3], 1);
    VlxCameraSetLevelsValues(0, 255);
    panel->OnHistogramRefresh(0, 0);
    // Traced: 255 × 0.73725 = 187.99875, and truncation gives marker 187.
    EXPECT_EQ(panel->Levels().GetHigh(), 187);
    VlxSimPumpFrames(3);
    panel->OnHistogramRefresh(0, 0);
    const auto [low, high, gamma] = Levels();
    EXPECT_EQ(panel->Text(HistogramDlg::IDC_LOW), QString::number(low));
    EXPECT_EQ(panel->Text(HistogramDlg::IDC_HIGH), QString::number(high));
    // After real frames, the high marker still follows the manager's high by the same truncated
    // factor.
    EXPECT_EQ(panel->Levels().GetHigh(), int(high * 0.73725));
    (void)gamma;
}

// List entries 1 to 3 map to channels 0 to 2, and entry 0 maps to channel 3. Loading with channel
// 1 shown therefore selects entry 2.
TEST_F(HistogramDlgTest, TheChannelListMapsToTheManagersChannels)
{
    Start("colour");
    Make();
    ASSERT_EQ(panel->Channel().count(), 4);
    struct Case
    {
        int entry, channel;
    };
    for (const Case& c : {Case {1, 0}, {2, 1}, {3, 2}, {0, 3}}) {
        panel->Channel().setCurrentIndex(c.entry);
        panel->OnChannelChanged();
        EXPECT_EQ(ManagerRecord().showChannel, c.channel) << c.entry;
    }
    // The levels shown are those of the chosen channel.
    VlxCameraSetShowChannel(2);
    // These levels are written to channel 2 only. Choosing entry 3 must show them, which proves
    // the fields read the chosen channel.
    VlxCameraSetLevelsValues(30, 200);
    VlxCameraSetShowChannel(3);
    panel->Channel().setCurrentIndex(3);
    panel->OnChannelChanged();
    EXPECT_EQ(panel->Text(HistogramDlg::IDC_LOW), QStringLiteral("30"));
    EXPECT_EQ(panel->Text(HistogramDlg::IDC_HIGH), QStringLiteral("200"));
    VlxCameraSetShowChannel(1);
    panel->LoadValues();
    EXPECT_EQ(panel->Channel().currentIndex(), 2);

    // A grey camera lists only Gray, which is all channels.
    panel.reset();
    Start("mono");
    Make();
    ASSERT_EQ(panel->Channel().count(), 1);
    EXPECT_EQ(panel->Channel().itemText(0), QStringLiteral("Gray"));
    panel->Channel().setCurrentIndex(0);
    panel->OnChannelChanged();
    EXPECT_EQ(ManagerRecord().showChannel, 3);
}

// No camera, or a mono camera that is not playing, disables everything. Playing colour enables
// levels and black balance only. Playing mono enables levels, area, fine and excellent modes and
// black level, but not black balance.
TEST_F(HistogramDlgTest, EnablingFollowsTheCameraAndItsTools)
{
    struct Case
    {
        const char* camera;
        bool play;
        bool levels, blackBalance, area, fine, blackLevel;
    };
    const std::vector<Case> cases {
        {"none", false, false, false, false, false, false},
        {"mono", false, false, false, false, false, false},
        {"colour", true, true, true, false, false, false},
        {"mono", true, true, false, true, true, true},
    };
    for (const Case& c : cases) {
        panel.reset();
        UseCamera(c.camera, c.play);
        Make();
        EXPECT_EQ(Enabled(HistogramDlg::IDC_LEVELS), c.levels) << c.camera;
        // Apply and manual mode follow the levels control, and excellent mode follows fine mode.
        EXPECT_EQ(Enabled(HistogramDlg::IDC_APPLY), c.levels) << c.camera;
        EXPECT_EQ(Enabled(HistogramDlg::IDC_MANUAL_MODE), c.levels) << c.camera;
        EXPECT_EQ(Enabled(HistogramDlg::IDC_BLACK_BALANCE), c.blackBalance) << c.camera;
        EXPECT_EQ(Enabled(HistogramDlg::IDC_AREA), c.area) << c.camera;
        EXPECT_EQ(Enabled(HistogramDlg::IDC_FINE_MODE), c.fine) << c.camera;
        EXPECT_EQ(Enabled(HistogramDlg::IDC_EXCELLENT_MODE), c.fine) << c.camera;
        EXPECT_EQ(Enabled(HistogramDlg::IDC_BLACK_LEVEL), c.blackLevel) << c.camera;
    }
}

TEST_F(HistogramDlgTest, BlackLevelAndCaptureModeReachTheCameraAtOnce)
{
    Start("mono");
    Make();
    panel->BlackLevel().SetPos(12);
    panel->OnBlackLevelSlider();
    EXPECT_EQ(CurrentValues().blackLevel, 12);
    EXPECT_EQ(panel->Text(HistogramDlg::IDC_BLACK_LEVEL_TEXT), QStringLiteral("12"));

    // Capture mode 2 corresponds to the excellent button: after the state refresh it is checked
    // and manual is not.
    panel->OnCaptureMode(1);
    EXPECT_EQ(ManagerRecord().captureConfig.captureMode, 1);
    panel->OnCaptureMode(2);
    EXPECT_EQ(ManagerRecord().captureConfig.captureMode, 2);
    panel->UpdateCameraState();
    EXPECT_TRUE(panel->Button(HistogramDlg::IDC_EXCELLENT_MODE).GetCheck());
    EXPECT_FALSE(panel->Button(HistogramDlg::IDC_MANUAL_MODE).GetCheck());
}

// After UnInit, a state refresh still posts one exposure notice and shows the black level set
// before. With long exposure on, it posts none.
TEST_F(HistogramDlgTest, AStoppedCameraStillHearsOfTheExposureAndShowsItsBlackLevel)
{
    Start("mono");
    Make();
    VlxCameraSetBlackLevel(9);
    VlxCameraUnInit();
    Clear();
    panel->UpdateCameraState();
    EXPECT_EQ(Posts(WM_EXPOSURE_CHANGED), 1);
    EXPECT_EQ(panel->Text(HistogramDlg::IDC_BLACK_LEVEL_TEXT), QStringLiteral("9"));
    // Not while a long exposure runs: the bar keeps its own progress.
    VlxCameraSetLongExposureState(1);
    Clear();
    panel->UpdateCameraState();
    EXPECT_EQ(Posts(WM_EXPOSURE_CHANGED), 0);
}

TEST_F(HistogramDlgTest, AreaLevelsComeFromTheChosenPartOfThePicture)
{
    Start("mono");
    // The picked rectangle 60,70 of size 80×60 lies inside this 340×255 shown rectangle.
    RECT dest {0, 0, 340, 255};
    VlxCameraSetShowRect(&dest);
    Make();
    // Two frames are delivered before the area is read.
    VlxSimPumpFrames(2);
    panel->SetAreaPicker(
        [](QWidget*, QRect) { return std::optional<QRect>(QRect(60, 70, 80, 60)); });
    panel->OnArea();
    const auto [low, high, gamma] = Levels();
    (void)gamma;
    EXPECT_LT(low, high);
    // Levels taken from part of the picture must not be the full 0 to 255 span.
    EXPECT_FALSE(low == 0 && high == 255);
    EXPECT_EQ(panel->Text(HistogramDlg::IDC_HIGH), QString::number(high));
    EXPECT_EQ(panel->Levels().GetHigh(), int(high * 0.73725));
}

// The grab is also saved as histogram.png in a panels-shots folder under the temp directory, where
// it can be looked at.
TEST_F(HistogramDlgTest, TheManagerDrawsTheHistogramIntoItsArea)
{
    Start("mono");
    Make();
    VlxSimPumpFrames(3);
    panel->resize(panel->size());
    const QImage shot = panel->grab().toImage();
    const QString folder = QDir::tempPath() + QStringLiteral("/panels-shots");
    QDir().mkpath(folder);
    shot.save(folder + QStringLiteral("/histogram.png"));
    // The area shows more than its grey fill: curves and a frame.
    std::set<QRgb> colours;
    // The area is shrunk by 2 pixels on each side and sampled at every second pixel. More than two
    // colours means more than the grey fill was drawn.
    const QRect area = panel->HistogramRect().adjusted(2, 2, -2, -2);
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 2u);
}

} // namespace
