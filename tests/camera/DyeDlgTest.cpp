// The fluorescence dye panel against the simulated camera manager and the program's dye
// table: the seven swatches, combo picks with their emission fallback, the slider, the
// enabling rule, reloads, Apply and the tint of the live mono picture.
#include "camera/DyeDlg.h"
#include "CameraPanelsFixture.h"

#include "camera/DyeChoice.h"
#include "controls/SkinButton.h"
#include "controls/SkinComboBox.h"
#include "controls/SkinSlider.h"
#include "picture/DyeTable.h"

#include <memory>

namespace {

using DyeDlg = CDyeDlg;

// Each test picks its camera with UseCamera before calling Make, and the case loop below resets
// the old panel before it switches cameras. Sent reads what the simulated manager holds, not a
// copy kept by the panel.
class DyeDlgTest : public CameraPanelsTest
{
protected:
    void Make()
    {
        panel = std::make_unique<DyeDlg>(services, &host);
        Clear();
    }
    // The panel gets the fixture's services and host, so it is destroyed before the base fixture
    // tears down.
    void TearDown() override
    {
        panel.reset();
        CameraPanelsTest::TearDown();
    }
    // This presses at the centre of the swatch's geometry and requires OnSwatchPress to report a
    // hit. An ASSERT inside a void helper returns only from the helper, so the calling test goes
    // on after a miss.
    void Click(int swatchId)
    {
        const QRect place = panel->Control(swatchId)->geometry();
        ASSERT_TRUE(panel->OnSwatchPress(place.center()));
    }
    // The handler is called explicitly after setCurrentIndex. A name the combo lacks fails the
    // assert and names the dye in the message.
    void Pick(const std::string& name)
    {
        const int entry = panel->Dye().findText(QString::fromStdString(name));
        ASSERT_GE(entry, 0) << name;
        panel->Dye().setCurrentIndex(entry);
        panel->OnDyeSelected();
    }
    // A name missing from the hue list gives -1, which matches no slider position, so such a
    // comparison fails instead of passing by accident.
    static int Position(const std::string& name)
    {
        return camera::HuePosition(DyeNameList(), name).value_or(-1);
    }
    // This is the dye setting the simulated manager last received, whichever code path sent it.
    static FluoDyeSetting Sent() { return ManagerRecord().dyeSetting; }

    std::unique_ptr<DyeDlg> panel;
};

TEST_F(DyeDlgTest, EachSwatchSelectsItsDyeByName)
{
    UseCamera("mono", true);
    Make();
    struct Case
    {
        int swatch;
        const char* dye;
        // Only swatches 1399 and 1404 send a fixed colour, 255,0,0 and 255,0,255. The other five
        // send the colour stored in the dye table.
        int red, green, blue; // -1: the table's colour
    };
    const std::vector<Case> cases {
        {1399, "7-ADD(7-amino-actinomycin D)", 255, 0, 0},
        {1400, "Fluoro-Jade", -1, -1, -1},
        {1401, "Calcofluor White", -1, -1, -1},
        {1402, "POPO-3", -1, -1, -1},
        {1403, "Dibromobimane", -1, -1, -1},
        {1404, "FuraZin-1 Em375", 255, 0, 255},
        {1405, "Brightfield", -1, -1, -1},
    };
    // For each swatch the combo shows the dye, the slider sits on its hue position, and the name
    // at that position is the dye itself. The sent setting carries that position, the combo index,
    // and the table's excitation and emission.
    for (const Case& c : cases) {
        Click(c.swatch);
        const ChannelColor& table = DyeTable().at(c.dye);
        EXPECT_EQ(panel->Dye().currentText().toStdString(), c.dye);
        EXPECT_EQ(panel->Slider().GetPos(), Position(c.dye)) << c.dye;
        EXPECT_EQ(DyeNameList()[std::size_t(panel->Slider().GetPos())], c.dye);
        const FluoDyeSetting sent = Sent();
        EXPECT_EQ(sent.dyeIndex, Position(c.dye));
        EXPECT_EQ(sent.listIndex, panel->Dye().currentIndex());
        EXPECT_EQ(sent.excitationNm, table.excitation);
        EXPECT_EQ(sent.emissionNm, table.emission);
        // For example, 1399 expects red 255, green 0 and blue 0 whatever the table holds, while
        // 1400 expects all three channels from the table.
        EXPECT_EQ(sent.red, c.red < 0 ? table.red : c.red) << c.dye;
        EXPECT_EQ(sent.green, c.green < 0 ? table.green : c.green) << c.dye;
        EXPECT_EQ(sent.blue, c.blue < 0 ? table.blue : c.blue) << c.dye;
        // The panel's RGB text is built from the colour actually sent, so for 1404 it shows
        // 255,0,255, not the table's colour.
        EXPECT_EQ(panel->RgbText(),
            QString::fromStdString(camera::RgbText(sent.red, sent.green, sent.blue)));
    }
    // A press beside the swatches does nothing.
    EXPECT_FALSE(panel->OnSwatchPress({2, 2}));
}

TEST_F(DyeDlgTest, APickOutsideTheHueListFallsBackOnItsEmission)
{
    UseCamera("mono", true);
    Make();
    const std::vector<std::string>& hue = DyeNameList();
    const DyeTableMap& table = DyeTable();
    // A dye the hue list lacks but another of its emission is in it, and one with no
    // partner at all.
    std::string withPartner, alone;
    // Each inner loop also meets its own outer entry, but that entry is not in the hue list, so it
    // never counts as a partner. The break leaves partner holding the first matching position.
    // Each later emission match that is not in the list empties it again.
    for (const auto& [name, colour] : table) {
        if (camera::HuePosition(hue, name))
            continue;
        std::optional<int> partner;
        for (const auto& [other, c] : table)
            if (c.emission == colour.emission && (partner = camera::HuePosition(hue, other)))
                break;
        // Only the first dye of each kind in the map's key order is kept.
        if (partner && withPartner.empty())
            withPartner = name;
        if (!partner && alone.empty())
            alone = name;
    }
    ASSERT_FALSE(withPartner.empty());
    Pick(withPartner);
    const int expected
        = *camera::SliderPositionForDye(table, hue, withPartner); // the first in key order
    EXPECT_EQ(panel->Slider().GetPos(), expected);
    // The slider lands on a hue-list dye that shares the picked dye's emission. The sent emission
    // is still the picked dye's own.
    EXPECT_EQ(table.at(hue[std::size_t(expected)]).emission, table.at(withPartner).emission);
    EXPECT_EQ(Sent().emissionNm, table.at(withPartner).emission);
    EXPECT_EQ(Sent().dyeIndex, expected);

    // The table may have no dye without a partner, so this half runs only when one was found.
    if (!alone.empty()) {
        // The slider is parked on 17 first, so the test can show that a pick with no partner
        // leaves the slider there and sends 17 as the dye index.
        panel->Slider().SetPos(17);
        Pick(alone);
        EXPECT_EQ(panel->Slider().GetPos(), 17);
        EXPECT_EQ(Sent().dyeIndex, 17);
        EXPECT_EQ(Sent().emissionNm, table.at(alone).emission);
    }
}

TEST_F(DyeDlgTest, TheSliderSendsOnlyWhenItsNameChanges)
{
    UseCamera("mono", true);
    Make();
    panel->Slider().SetPos(Position("POPO-3"));
    panel->OnSliderChanged();
    EXPECT_EQ(panel->Dye().currentText(), QStringLiteral("POPO-3"));
    EXPECT_EQ(Sent().dyeIndex, Position("POPO-3"));

    // The camera's dye changes elsewhere; the slider staying on POPO-3 sends nothing.
    FluoDyeSetting other = Sent();
    other.red = 1;
    VlxCameraSetFluorescenceDye(&other);
    panel->OnSliderChanged();
    EXPECT_EQ(Sent().red, 1);

    // Moving to a different name sends again, so the table's red for Brightfield replaces the 1.
    panel->Slider().SetPos(Position("Brightfield"));
    panel->OnSliderChanged();
    EXPECT_EQ(panel->Dye().currentText(), QStringLiteral("Brightfield"));
    EXPECT_EQ(Sent().red, DyeTable().at("Brightfield").red);
}

TEST_F(DyeDlgTest, ControlsNeedARunningFluorescenceCameraButSwatchesAlwaysWork)
{
    struct Case
    {
        const char* camera;
        bool play, enabled;
    };
    const std::vector<Case> cases {
        {"mono", true, true},
        {"mono", false, false}, // stopped
        {"colour", true, false}, // gain family 3, exposure in milliseconds
        {"none", false, false},
    };
    // The panel is dropped before the simulation switches camera, and rebuilt against the new one.
    for (const Case& c : cases) {
        panel.reset();
        UseCamera(c.camera, c.play);
        Make();
        // These six controls follow the running-fluorescence rule. The swatches below stay enabled
        // in every case. A click on 1402 reaches the manager record even with the camera stopped,
        // colour or absent.
        for (int id : {DyeDlg::IDC_DYE, DyeDlg::IDC_SLIDER, DyeDlg::IDC_DEFAULT, DyeDlg::IDC_APPLY,
                 DyeDlg::IDC_RGB_TEXT, DyeDlg::IDC_DYE_TYPE_LABEL})
            EXPECT_EQ(panel->Control(id)->isEnabled(), c.enabled) << c.camera << " " << id;
        for (const camera::DyeSwatch& swatch : camera::DyeSwatches())
            EXPECT_TRUE(panel->Control(swatch.id)->isEnabled());
        Click(1402);
        EXPECT_EQ(Sent().emissionNm, DyeTable().at("POPO-3").emission) << c.camera;
    }
}

TEST_F(DyeDlgTest, AReloadSendsTheSelectedDyeAgainWithItsTableColour)
{
    UseCamera("mono", true);
    Make();
    // After the click the sent colour is 255,0,0. The asserts confirm this before the reload.
    Click(1399); // red, whatever the table says
    ASSERT_EQ(Sent().green, 0);
    ASSERT_EQ(Sent().blue, 0);
    panel->UpdateEnableState();
    // Reloading sends the dye at position 0 again, now with its table colour instead of the
    // swatch's fixed red.
    panel->LoadDyeSetting();
    const ChannelColor& table = DyeTable().at("7-ADD(7-amino-actinomycin D)");
    EXPECT_EQ(Sent().red, table.red);
    EXPECT_EQ(Sent().blue, table.blue);
    EXPECT_EQ(Sent().dyeIndex, 0);
    EXPECT_EQ(panel->Slider().GetPos(), 0);
}

TEST_F(DyeDlgTest, ApplyTintsTheLiveMonoPictureAndDefaultRestoresIt)
{
    UseCamera("mono", true);
    VlxCameraSetAeState(0);
    VlxCameraSetResLockState(1);
    VlxCameraSetResPreview(1);
    Make();
    Click(1399);
    VlxSimPumpFrames(2);
    // FrameMean returns per-channel means. With no tint, the grey mono picture has channels 0 and
    // 2 within 1 of each other.
    const cv::Scalar grey = FrameMean();
    EXPECT_NEAR(grey[0], grey[2], 1.0); // not applied yet

    // The check is set before OnApply. The handler then resends the last setting with apply 1, so
    // swatch 1399's 255,0,0 stays in it.
    panel->Button(DyeDlg::IDC_APPLY).SetCheck(1);
    panel->OnApply();
    EXPECT_EQ(Sent().apply, 1);
    EXPECT_EQ(Sent().red, 255); // the whole last setting, with the new flag
    EXPECT_EQ(Sent().green, 0);
    VlxSimPumpFrames(2);
    const cv::Scalar red = FrameMean();
    // With the tint applied, channels 0 and 1 fall below 1 and channel 2 keeps at least 90% of its
    // grey level.
    EXPECT_LT(red[0], 1.0);
    EXPECT_LT(red[1], 1.0);
    EXPECT_GT(red[2], grey[2] * 0.9);

    // The swatch click alone changes the tint without a second Apply: channel 2 drops to near 0
    // and channel 1 keeps its level.
    Click(1403); // cyan's dye: the tint follows at once
    VlxSimPumpFrames(2);
    const cv::Scalar cyan = FrameMean();
    EXPECT_LT(cyan[2], 1.0);
    EXPECT_GT(cyan[1], grey[1] * 0.9);

    // Default sends apply 0 and unticks the Apply button.
    panel->OnDefault();
    EXPECT_EQ(Sent().apply, 0);
    EXPECT_FALSE(panel->Button(DyeDlg::IDC_APPLY).GetCheck());
}

} // namespace
