// The recording settings dialog against the simulated camera manager and a small encoder
// catalogue: what it shows for the stored configuration, what OK stores, and that Cancel
// and Escape store nothing.
#include "camera/RecordConfigDlg.h"

#include "controls/SkinButton.h"
#include "controls/SkinComboBox.h"
#include "controls/SkinNumberEdit.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/cameramgr/VlxSimulation.h"
#include "support/FakeEncoderCatalogue.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace {

using RecordDlg = CRecordConfigDlg;

// Reads the manager's whole parameter record and keeps only its capture configuration.
CaptureConfig Stored()
{
    CameraMgrParameter record;
    VlxCameraGetMgrParameter(&record);
    return record.captureConfig;
}

// Takes the configuration by value so the setter receives the address of this local copy.
void Store(CaptureConfig config)
{
    VlxCameraSetCameraCaptureConfig(&config);
}

// Each test starts on a simulated colour camera; TearDown resets the simulation to "none" so the
// next test does not inherit it.
class RecordConfigDlgTest : public ::testing::Test
{
protected:
    void SetUp() override { VlxSimReset({"colour", false, true, {}}); }
    void TearDown() override { VlxSimReset({"none", false, true, {}}); }

    // Two listed encoders and one that is not recordable.
    FakeEncoderCatalogue catalogue {
        {{"MP42", "Encoder A"}, {"MJPG", "Not listed"}, {"XVID", "Encoder B"}}};
};

// The catalogue holds three encoders, but only MP42 and XVID appear, as entries 0 and 1, with "No
// Compressor" appended as entry 2; stored index 1 selects XVID, the catalogue's third item, so
// indices count list entries, not catalogue items.
TEST_F(RecordConfigDlgTest, ListsTheCataloguesEncodersAndSelectsTheStoredOne)
{
    const struct
    {
        int storedIndex;
        const char* storedFourcc;
        int entry;
        const char* fourcc;
    } cases[] = {
        {0, "MP42", 0, "MP42"},
        {1, "XVID", 1, "XVID"},
        {2, "DIB ", 2, "DIB "},
        {7, "DIB ", 2, "DIB "}, // beyond the list: "No Compressor"
        // A configuration never set records uncompressed, and shows it.
        {0, "DIB ", 2, "DIB "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.storedIndex);
        // Only the codec fields change from the stored record; a new dialog per case reads the
        // just-stored values when it is built.
        CaptureConfig config = Stored();
        config.codecIndex = std::uint8_t(c.storedIndex);
        config.codecFourcc = FourccOf(c.storedFourcc);
        Store(config);
        RecordDlg dlg(nullptr, &catalogue);
        ASSERT_EQ(dlg.CodecList().count(), 3);
        EXPECT_EQ(dlg.CodecList().itemText(0), "Encoder A");
        EXPECT_EQ(dlg.CodecList().itemText(1), "Encoder B");
        EXPECT_EQ(dlg.CodecList().itemText(2), "No Compressor");
        EXPECT_EQ(dlg.CodecList().currentIndex(), c.entry);
        EXPECT_EQ(dlg.GetSelectedFourcc(), FourccOf(c.fourcc));
        // The catalogue's encoders have no settings of their own.
        EXPECT_FALSE(dlg.Configurable());
        EXPECT_FALSE(dlg.Button(RecordDlg::IDC_CONFIG).isEnabled());
    }
}

// Traced from the cases: a stored 0 is shown as 1; 20000 becomes 10000 in frames and 7200 in
// seconds; a stored -1 in seconds also shows 7200, and the maximum follows the unit.
TEST_F(RecordConfigDlgTest, ShowsTheStoredStopRuleWithinItsRange)
{
    const struct
    {
        std::int32_t value;
        int inSeconds;
        int manual;
        const char* shown;
    } cases[] = {
        {0, 0, 0, "1"},
        {20000, 0, 0, "10000"},
        {20000, 1, 0, "7200"},
        {-1, 1, 1, "7200"},
        {250, 1, 1, "250"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        CaptureConfig config = Stored();
        config.stopValue = c.value;
        config.stopInSeconds = c.inSeconds;
        config.manualStop = c.manual;
        Store(config);
        RecordDlg dlg(nullptr, &catalogue);
        EXPECT_EQ(dlg.StopValue().text(), c.shown);
        EXPECT_EQ(dlg.StopUnit().currentIndex(), c.inSeconds);
        EXPECT_EQ(dlg.StopUnit().itemText(0), "Frame");
        EXPECT_EQ(dlg.StopUnit().itemText(1), "Sec");
        EXPECT_EQ(dlg.StopValue().GetMaximum(), c.inSeconds ? 7200 : 10000);
        EXPECT_EQ(bool(dlg.Button(RecordDlg::IDC_MANUAL).GetCheck()), c.manual != 0);
        EXPECT_EQ(bool(dlg.Button(RecordDlg::IDC_AUTO).GetCheck()), c.manual == 0);
        // The label, value and unit controls are enabled only in automatic mode (manual == 0).
        for (int id :
            {RecordDlg::IDC_AUTO_STOP_LABEL, RecordDlg::IDC_STOP_VALUE, RecordDlg::IDC_STOP_UNIT})
            EXPECT_EQ(dlg.Control(id)->isEnabled(), c.manual == 0) << id;
    }
}

// Changing the unit or the mode redisplays the stored value clamped for the current unit and
// discards typed text: "55" and "56" are both replaced.
TEST_F(RecordConfigDlgTest, ChangingUnitOrModeShowsTheStoredValueAgain)
{
    CaptureConfig config = Stored();
    config.stopValue = 9000;
    config.stopInSeconds = 0;
    config.manualStop = 0;
    Store(config);
    RecordDlg dlg(nullptr, &catalogue);
    EXPECT_EQ(dlg.StopValue().text(), "9000");

    dlg.StopValue().setText("55");
    dlg.StopUnit().setCurrentIndex(1);
    dlg.OnStopUnitSelected();
    EXPECT_EQ(dlg.StopValue().text(), "7200"); // the stored 9000, clamped for seconds
    EXPECT_EQ(dlg.StopValue().GetMaximum(), 7200);

    dlg.StopValue().setText("56");
    dlg.OnManualStop();
    EXPECT_EQ(dlg.StopValue().text(), "7200");
    EXPECT_FALSE(dlg.Control(RecordDlg::IDC_STOP_VALUE)->isEnabled());
    EXPECT_TRUE(dlg.Button(RecordDlg::IDC_MANUAL).GetCheck());

    // Back in automatic mode with frames, the stored 9000 lies within the 10000 limit and is shown
    // unclamped.
    dlg.OnAutoStop();
    dlg.StopUnit().setCurrentIndex(0);
    dlg.OnStopUnitSelected();
    EXPECT_EQ(dlg.StopValue().text(), "9000");
    EXPECT_TRUE(dlg.Control(RecordDlg::IDC_STOP_VALUE)->isEnabled());
    EXPECT_EQ(Stored().stopInSeconds, 0); // nothing stored before OK
}

// The dialog copies the configuration when it opens, so OK overwrites the later folder and stop
// value; the stored codec index is the entry's position (1) and its code is the entry's own.
TEST_F(RecordConfigDlgTest, OkStoresTheDialogsOwnEditsAndTheCodeOfTheEntryShown)
{
    CaptureConfig config = Stored();
    config.folder = "/captures/at-open";
    config.codecIndex = 0;
    config.codecFourcc = FourccOf("MP42");
    config.stopValue = 10;
    config.stopInSeconds = 0;
    config.manualStop = 1;
    Store(config);
    RecordDlg dlg(nullptr, &catalogue);

    // The manager's record moves on while the dialog is open; OK stores the dialog's copy.
    CaptureConfig later = config;
    later.folder = "/captures/later";
    later.stopValue = 999;
    Store(later);
    // The machine's encoders change too; the entry shown keeps the code it was listed with.
    catalogue.entries = {{"HFYU", "Encoder A"}, {"XVID", "Encoder B"}};

    dlg.CodecList().setCurrentIndex(1);
    dlg.OnCodecSelected();
    dlg.OnAutoStop();
    dlg.StopUnit().setCurrentIndex(1);
    dlg.OnStopUnitSelected();
    dlg.StopValue().setText("120");
    // Return accepts the dialog in the same way as OK.
    SendKey(&dlg, Qt::Key_Return);

    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    const CaptureConfig stored = Stored();
    EXPECT_EQ(stored.folder, "/captures/at-open");
    EXPECT_EQ(stored.codecIndex, 1);
    EXPECT_EQ(stored.codecFourcc, FourccOf("XVID"));
    EXPECT_EQ(stored.stopValue, 120);
    EXPECT_EQ(stored.stopInSeconds, 1);
    EXPECT_EQ(stored.manualStop, 0);
    EXPECT_EQ(dlg.Config().codecFourcc, FourccOf("XVID"));
    EXPECT_EQ(dlg.Config().stopValue, 120);
    EXPECT_EQ(dlg.GetSelectedFourcc(), FourccOf("XVID"));
}

// Choosing the appended entry stores its position, 2, together with the uncompressed code.
TEST_F(RecordConfigDlgTest, OkWithNoCompressorStoresUncompressed)
{
    CaptureConfig config = Stored();
    config.codecIndex = 0;
    config.codecFourcc = FourccOf("MP42");
    Store(config);
    RecordDlg dlg(nullptr, &catalogue);
    dlg.CodecList().setCurrentIndex(2);
    dlg.OnCodecSelected();
    dlg.accept();
    EXPECT_EQ(Stored().codecIndex, 2);
    EXPECT_EQ(Stored().codecFourcc, video::kFourccDib);
}

// The same edits are made before Cancel and before Escape; both leave the result Rejected and the
// stored record as it was before the dialog.
TEST_F(RecordConfigDlgTest, CancelAndEscapeStoreNothing)
{
    CaptureConfig config = Stored();
    config.codecIndex = 0;
    config.stopValue = 10;
    config.manualStop = 1;
    Store(config);
    // Both runs start from the same stored record, so the second also confirms that the first
    // rejection wrote nothing.
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        RecordDlg dlg(nullptr, &catalogue);
        dlg.CodecList().setCurrentIndex(1);
        dlg.OnCodecSelected();
        dlg.OnAutoStop();
        dlg.StopValue().setText("77");
        if (escape)
            SendKey(&dlg, Qt::Key_Escape);
        else
            dlg.reject();
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        const CaptureConfig stored = Stored();
        EXPECT_EQ(stored.codecIndex, 0);
        EXPECT_EQ(stored.stopValue, 10);
        EXPECT_EQ(stored.manualStop, 1);
    }
}

// The shown dialog must draw something and keep the fixed size kWidth by kHeight.
TEST_F(RecordConfigDlgTest, DrawsItsSkin)
{
    RecordDlg dlg(nullptr, &catalogue);
    dlg.show();
    const QImage shot = Screenshot(&dlg, QStringLiteral("record_config"), QStringLiteral("dialog"));
    EXPECT_TRUE(HasContent(shot));
    EXPECT_EQ(shot.size(), QSize(RecordDlg::kWidth, RecordDlg::kHeight));
}

} // namespace
