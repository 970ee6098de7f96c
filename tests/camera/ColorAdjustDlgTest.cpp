// The colour and white-balance panel against the simulated camera manager: enabling per
// camera, gains on the live picture, white balance (whole and area) and its refusal, flat
// field and its refusal, the white-balance caption of gain family 3.
#include "camera/ColorAdjustDlg.h"
#include "CameraPanelsFixture.h"

#include "controls/SkinButton.h"
#include "controls/SkinSlider.h"

#include <memory>

namespace {

using Dlg = CColorAdjustDlg;

// Each test picks a simulated camera with Start and then builds the panel with Make. TearDown
// destroys the panel before the base fixture's own teardown runs, so the panel is gone before the
// camera setup it was built on is taken down.
class ColorAdjustDlgTest : public CameraPanelsTest
{
protected:
    // A small locked preview keeps the frames cheap.
    void Start(const std::string& key)
    {
        UseCamera(key, true);
        // Auto exposure is off so the fixed exposure set below holds while frames are pumped.
        VlxCameraSetAeState(0);
        VlxCameraSetResLockState(1);
        int count = 0;
        // The callback only counts the entries it is handed, so count - 1 is the index of the last
        // one reported.
        VlxCameraRegisterpixel([&](const std::string&) { ++count; }, 1);
        VlxCameraSetResPreview(count - 1);
        // Well below clipping, so balances and gains have room.
        VlxCameraSetExposureTimeMS(8000, 1);
    }
    // Clear runs after the panel has loaded, so later Has checks see only what the test itself
    // triggers and not the calls made while building the page.
    void Make()
    {
        panel = std::make_unique<Dlg>(services, &host);
        Reload();
        Clear();
    }
    // Ranges are set before the values are loaded, and the texts are written last from the loaded
    // positions; Make and the tests that reload use this same order.
    void Reload()
    {
        panel->UpdateControlRanges();
        panel->LoadFromCamera();
        panel->UpdateValueTexts();
    }
    void TearDown() override
    {
        panel.reset();
        CameraPanelsTest::TearDown();
    }
    // Imitates a user drag: the position is set first and the handler is then called with the
    // slider's id, and the handler passes that position on to the camera.
    void Move(int id, int position)
    {
        panel->Slider(id).SetPos(position);
        panel->OnSliderMoved(id);
    }
    bool Enabled(int id) const { return panel->Control(id)->isEnabled(); }
    QString Caption() const { return panel->Button(Dlg::IDC_WHITE_BALANCE).text(); }

    std::unique_ptr<Dlg> panel;
};

// Camera "none" is not playing, so every listed control stays disabled and the sliders keep their
// default ranges: gains 0 to 255, gamma 20 to 150, contrast 0 to 100, saturation 0 to 255.
TEST_F(ColorAdjustDlgTest, WithoutACameraEveryControlIsDisabledWithDefaultRanges)
{
    UseCamera("none", false);
    Make();
    // Streaming the id into the failure message names the control that failed.
    for (int id : {Dlg::IDC_GAMMA, Dlg::IDC_CONTRAST, Dlg::IDC_SATURATION, Dlg::IDC_RED,
             Dlg::IDC_GREEN, Dlg::IDC_BLUE, Dlg::IDC_ENHANCE, Dlg::IDC_MONOCHROME,
             Dlg::IDC_WHITE_BALANCE, Dlg::IDC_BLACK_BALANCE, Dlg::IDC_AREA_WB,
             Dlg::IDC_FLAT_FIELDING, Dlg::IDC_FLAT_FIELD_ON, Dlg::IDC_DEFAULT, Dlg::IDC_RED_TEXT,
             Dlg::IDC_GAMMA_LABEL, Dlg::IDC_SMOOTH, Dlg::IDC_MONOCHROME_CHOICE})
        EXPECT_FALSE(Enabled(id)) << id;
    struct Range
    {
        int id, minimum, maximum;
    };
    for (const Range& r : {Range {Dlg::IDC_RED, 0, 255}, {Dlg::IDC_GREEN, 0, 255},
             {Dlg::IDC_BLUE, 0, 255}, {Dlg::IDC_GAMMA, 20, 150}, {Dlg::IDC_CONTRAST, 0, 100},
             {Dlg::IDC_SATURATION, 0, 255}}) {
        EXPECT_EQ(panel->Slider(r.id).GetRangeMin(), r.minimum) << r.id;
        EXPECT_EQ(panel->Slider(r.id).GetRangeMax(), r.maximum) << r.id;
    }
}

TEST_F(ColorAdjustDlgTest, EnablingFollowsEachCamerasCapabilities)
{
    // Each row holds a control id and whether it is expected enabled on the colour camera and on
    // the mono camera; every listed control is enabled on colour, but only gamma, the contrast
    // text, flat fielding and default are enabled on mono.
    struct Case
    {
        int id;
        bool colour, mono;
    };
    const std::vector<Case> cases {
        {Dlg::IDC_RED, true, false},
        {Dlg::IDC_WHITE_BALANCE, true, false},
        {Dlg::IDC_AREA_WB, true, false},
        {Dlg::IDC_BLACK_BALANCE, true, false},
        {Dlg::IDC_SATURATION, true, false},
        {Dlg::IDC_GAMMA, true, true},
        {Dlg::IDC_CONTRAST_TEXT, true, true},
        {Dlg::IDC_MONOCHROME, true, false},
        {Dlg::IDC_ENHANCE, true, false},
        {Dlg::IDC_FLAT_FIELDING, true, true},
        {Dlg::IDC_DEFAULT, true, true},
        {Dlg::IDC_FLAT_FIELD_ON, true, false},
        {Dlg::IDC_SHARP, true, false},
    };
    for (const char* key : {"colour", "mono"}) {
        // The old panel is dropped before the camera is switched; on the first pass the pointer is
        // empty and reset does nothing.
        panel.reset();
        Start(key);
        Make();
        const bool colour = std::string(key) == "colour";
        for (const Case& c : cases)
            EXPECT_EQ(Enabled(c.id), colour ? c.colour : c.mono) << key << " " << c.id;
    }
}

TEST_F(ColorAdjustDlgTest, MonochromeTurnsOffEnhancementAndSaturation)
{
    Start("colour");
    Make();
    ASSERT_TRUE(Enabled(Dlg::IDC_SATURATION));
    // Checking the box and then calling the handler reproduces a click.
    panel->Button(Dlg::IDC_MONOCHROME).SetCheck(1);
    panel->OnMonochrome();
    EXPECT_EQ(CurrentValues().monochrome, 1);
    EXPECT_FALSE(Enabled(Dlg::IDC_ENHANCE));
    EXPECT_FALSE(Enabled(Dlg::IDC_ENHANCE_LABEL));
    EXPECT_FALSE(Enabled(Dlg::IDC_SATURATION));
    // A reload keeps it so.
    Reload();
    EXPECT_FALSE(Enabled(Dlg::IDC_SATURATION));
    EXPECT_FALSE(Enabled(Dlg::IDC_ENHANCE));

    // Unchecking monochrome brings saturation back only because enhancement is still on; turning
    // enhancement off then disables saturation again, so saturation needs both monochrome off and
    // enhancement on.
    panel->Button(Dlg::IDC_MONOCHROME).SetCheck(0);
    panel->OnMonochrome();
    EXPECT_TRUE(Enabled(Dlg::IDC_ENHANCE));
    EXPECT_TRUE(Enabled(Dlg::IDC_SATURATION)); // enhancement is on for this camera
    panel->Button(Dlg::IDC_ENHANCE).SetCheck(0);
    panel->OnColorEnhancement();
    EXPECT_EQ(CurrentValues().colorEnhance, 0);
    EXPECT_FALSE(Enabled(Dlg::IDC_SATURATION));
}

TEST_F(ColorAdjustDlgTest, SlidersSetTheCameraAndTheLivePictureFollowsTheGains)
{
    Start("colour");
    Make();
    // The gain text is the gain divided by 64, with two decimals, padded to five characters: 128
    // gives " 2.00".
    EXPECT_EQ(panel->Text(Dlg::IDC_RED_TEXT),
        QString::number(CurrentValues().redGain / 64.0, 'f', 2).rightJustified(5));
    Move(Dlg::IDC_GAMMA, 12);
    Move(Dlg::IDC_CONTRAST, 5);
    EXPECT_EQ(CurrentValues().gamma, 12);
    EXPECT_EQ(CurrentValues().contrast, 5);
    EXPECT_EQ(panel->Text(Dlg::IDC_GAMMA_TEXT), QStringLiteral("12"));

    // All three gains are set equal at 64, and the frame mean taken after two pumped frames is the
    // reference for the ratios below.
    Move(Dlg::IDC_RED, 64);
    Move(Dlg::IDC_GREEN, 64);
    Move(Dlg::IDC_BLUE, 64);
    VlxSimPumpFrames(2);
    const cv::Scalar even = FrameMean();
    Move(Dlg::IDC_RED, 128);
    EXPECT_EQ(CurrentValues().redGain, 128);
    EXPECT_EQ(panel->Text(Dlg::IDC_RED_TEXT), QStringLiteral(" 2.00"));
    VlxSimPumpFrames(2);
    const cv::Scalar redder = FrameMean();
    // FrameMean indexes channels as 2 red, 1 green, 0 blue. Doubling red must raise red/green by
    // more than 30 %, while blue/green moves by less than 0.05.
    EXPECT_GT(redder[2] / redder[1], even[2] / even[1] * 1.3) << even[2] << " " << redder[2];
    EXPECT_NEAR(redder[0] / redder[1], even[0] / even[1], 0.05);
    Move(Dlg::IDC_BLUE, 32);
    VlxSimPumpFrames(2);
    const cv::Scalar lessBlue = FrameMean();
    // Halving blue from 64 to 32 must bring blue/green below 70 % of its even value.
    EXPECT_LT(lessBlue[0] / lessBlue[1], even[0] / even[1] * 0.7);
}

TEST_F(ColorAdjustDlgTest, FamilyThreeNamesWhiteBalanceAfterTheCamerasMode)
{
    Start("colour");
    ASSERT_EQ(ManagerRecord().gainFamily, 3);
    // Unequal gains of 70, 64, 64 put the camera in manual balance, so the caption loads as
    // "Manual WB".
    VlxCameraSetGain(70, 64, 64); // manual gains
    Make();
    EXPECT_EQ(Caption(), QStringLiteral("Manual WB"));

    // Frames are pumped first so the camera has a picture to balance on.
    VlxSimPumpFrames(2);
    panel->OnWhiteBalance();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(CurrentValues().wbMode, 0);
    EXPECT_EQ(Caption(), QStringLiteral("Auto WB"));
    EXPECT_EQ(panel->Slider(Dlg::IDC_RED).GetPos(), CurrentValues().redGain);
    EXPECT_TRUE(Has("main.RefreshValues"));

    // Clear empties the records so the next Has sees only the refresh caused by the green move;
    // moving any gain turns the caption back to "Manual WB".
    Clear();
    Move(Dlg::IDC_GREEN, 80);
    EXPECT_EQ(Caption(), QStringLiteral("Manual WB"));
    EXPECT_TRUE(Has("main.RefreshValues"));
    // Setting the camera's auto state and reloading shows that the caption is read from the camera
    // when the page loads.
    VlxCameraSetAWBState(1);
    Reload();
    EXPECT_EQ(Caption(), QStringLiteral("Auto WB"));
}

TEST_F(ColorAdjustDlgTest, ARefusedWhiteBalanceStillShowsTheCamerasGains)
{
    Start("colour");
    Make();
    VlxCameraSetGain(90, 64, 40);
    // An exposure of 60000 clips the field, so the camera refuses the balance.
    VlxCameraSetExposureTimeMS(60000, 1); // the field clips: the camera refuses
    VlxSimPumpFrames(2);
    panel->OnWhiteBalance();
    EXPECT_EQ(boxes,
        std::vector<QString> {QStringLiteral("No color temperature area or color temperature had "
                                             "exposed to the area!")});
    // Even after the refusal the sliders show the gains the camera already had, 90 and 40; 90 / 64
    // = 1.40625, which displays as " 1.41".
    EXPECT_EQ(panel->Slider(Dlg::IDC_RED).GetPos(), 90);
    EXPECT_EQ(panel->Slider(Dlg::IDC_BLUE).GetPos(), 40);
    EXPECT_EQ(panel->Text(Dlg::IDC_RED_TEXT), QStringLiteral(" 1.41"));
}

TEST_F(ColorAdjustDlgTest, ARefusedFlatFieldStopsAtItsMessage)
{
    Start("colour");
    Make();
    VlxCameraUnInit(); // a stopped camera cannot take a reference frame
    panel->Button(Dlg::IDC_FLAT_FIELD_ON).SetCheck(0);
    // The camera is then changed behind the panel, so a slider still at 100 afterwards shows that
    // the failure path re-reads nothing.
    Move(Dlg::IDC_RED, 100); // the panel now shows 100, the camera too
    VlxCameraSetGain(64, 64, 64); // the camera changes behind the panel
    panel->OnFlatFielding();
    EXPECT_EQ(boxes, std::vector<QString> {QStringLiteral("FlatFielding failed!")});
    EXPECT_EQ(panel->Slider(Dlg::IDC_RED).GetPos(), 100); // nothing re-read

    boxes.clear();
    // Re-initialising must succeed, returning 1, before the second attempt.
    ASSERT_EQ(VlxCameraInit(2, &sink, 0, 1), 1);
    VlxSimPumpFrames(2);
    panel->OnFlatFielding();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(CurrentValues().flatField, 1);
    EXPECT_TRUE(panel->Button(Dlg::IDC_FLAT_FIELD_ON).GetCheck());
    // After the successful run the slider shows 64, the value the camera had been set to behind
    // the panel, so success re-reads the gains.
    EXPECT_EQ(panel->Slider(Dlg::IDC_RED).GetPos(), 64);
    panel->Button(Dlg::IDC_FLAT_FIELD_ON).SetCheck(0);
    panel->OnFlatFieldToggle();
    EXPECT_EQ(CurrentValues().flatField, 0);
}

TEST_F(ColorAdjustDlgTest, AreaWhiteBalanceSendsTheAreaInTheDrawingChildsCoordinates)
{
    Start("colour");
    // The drawing child is 340 by 255 and is offered at (10, 20) inside the window.
    RECT dest {0, 0, 340, 255};
    VlxCameraSetShowRect(&dest);
    Make();
    VlxCameraSetGain(64, 64, 64);
    VlxSimPumpFrames(2);
    QRect offered;
    panel->SetAreaPicker([&](QWidget*, QRect bounds) -> std::optional<QRect> {
        offered = bounds;
        return QRect(60, 70, 120, 90); // window coordinates
    });
    panel->OnAreaWhiteBalance();
    // The picker returns (60, 70) with size 120 by 90 in window coordinates; subtracting the
    // offset (10, 20) gives the child rectangle 50, 50 to 170, 140 used below.
    EXPECT_EQ(offered, QRect(10, 20, 340, 255)); // the drawing child inside the window
    const CameraCurParameter byPanel = CurrentValues();
    EXPECT_EQ(panel->Slider(Dlg::IDC_RED).GetPos(), byPanel.redGain);
    EXPECT_NE(byPanel.redGain, 64);

    // The same area given directly in the child's coordinates balances the same way.
    VlxCameraSetGain(64, 64, 64);
    RECT inChild {50, 50, 170, 140};
    ASSERT_EQ(VlxCameraSetAreaWBState(&inChild), 1);
    EXPECT_EQ(CurrentValues().redGain, byPanel.redGain);
    EXPECT_EQ(CurrentValues().blueGain, byPanel.blueGain);

    // Cancelled: nothing changes.
    VlxCameraSetGain(64, 64, 64);
    // A picker that returns an empty optional acts as a cancel, and the red gain stays at 64.
    panel->SetAreaPicker([](QWidget*, QRect) { return std::optional<QRect>(); });
    panel->OnAreaWhiteBalance();
    EXPECT_EQ(CurrentValues().redGain, 64);
}

TEST_F(ColorAdjustDlgTest, DefaultResetsTheColourGroupAndReloadsThePage)
{
    Start("colour");
    Make();
    Move(Dlg::IDC_CONTRAST, 30);
    // Default returns contrast to 0 and asks the page to reload every camera panel.
    panel->OnDefault();
    EXPECT_EQ(CurrentValues().contrast, 0);
    EXPECT_TRUE(Has("page.ReloadCameraPanels"));
}

} // namespace
